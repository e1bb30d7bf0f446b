/*
 * Collects the operator's choices for thinning out and compacting the databases, checks the day
 * counts and runs the work in one blocking call. Showing the dialog makes the widgets, translates
 * them and enables the controls by database engine; the button handler later reads those enabled
 * states along with the check marks. The methods that read or change widgets ask m_widgets first,
 * because the ui pointers are set only by makeWidgets.
 */
#include "TDataReorg.h"
#include "ui_TDataReorg.h"

#include "DataReorganisation.h"
#include "DbError.h"
#include "FormTexts.h"
#include "MainDatabases.h"
#include "MessageBox.h"
#include "Translations.h"
#include "WaitCursor.h"
#include "WidgetsWhenShown.h"

using namespace Qt::StringLiterals;

TDataReorg::TDataReorg(MainDatabases &databases, QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::TDataReorg>())
    , m_databases(databases)
{
    // The name is set here and not left to setupUi, because WidgetsWhenShown logs it when making
    // the widgets fails.
    setObjectName(u"TDataReorg"_s);
    m_widgets = new WidgetsWhenShown(this, [this] { makeWidgets(); });
}

bool TDataReorg::ensureWidgets()
{
    return m_widgets->ensure();
}

void TDataReorg::setVisible(bool visible)
{
    // before Qt's first showing, which then lays the widgets out
    if (visible)
        m_widgets->ensure();
    QDialog::setVisible(visible);
}

void TDataReorg::makeWidgets()
{
    ui->setupUi(this);
    connect(ui->BTDoReorg, &QPushButton::clicked, this, &TDataReorg::BTDoReorgClick);
}

TDataReorg::~TDataReorg() = default;

void TDataReorg::showEvent(QShowEvent *event)
{
    FormShow();
    QDialog::showEvent(event);
}

void TDataReorg::FormShow()
{
    GetTranslations();
    if (!m_widgets->ensure())
        return;
    ui->CBCompactSF6->setEnabled(ReorgDatabaseStepsAvailable(m_databases.lensData6.engine()));
    ui->CBCompactCFSF6->setEnabled(ReorgDatabaseStepsAvailable(m_databases.completeFrame.engine()));
    const bool archive = ReorgDatabaseStepsAvailable(m_databases.orders.engine());
    for (QWidget *control :
        std::initializer_list<QWidget *> { ui->CBDelCalcArch, ui->EDDaysCalc, ui->CBDelArch, ui->EDDaysAll })
        control->setEnabled(archive);
}

void TDataReorg::GetTranslations()
{
    // Set ahead of the check so that a dialog whose widgets could not be made still has its
    // caption, which the warning about that failure also takes as its title.
    setWindowTitle(GetTranslation(u"DATAREORG_CAPTION"_s));
    if (!m_widgets->ensure())
        return;
    SetTranslatedTexts(this,
        {
            { u"CBDeleteXML"_s, u"DATAREORG_CB01"_s },
            { u"CBCompactSF6"_s, u"DATAREORG_CB02"_s },
            { u"CBCompactCFSF6"_s, u"DATAREORG_CB03"_s },
            { u"CBDelCalcArch"_s, u"DATAREORG_CB06"_s },
            { u"CBDelArch"_s, u"DATAREORG_CB07"_s },
            { u"LBDaysCalc"_s, u"DATAREORG_CB08"_s },
            { u"LBDaysAll"_s, u"DATAREORG_CB08"_s },
            { u"BTDoReorg"_s, u"DATAREORG_BT01"_s },
        });
}

void TDataReorg::BTDoReorgClick()
{
    if (!m_widgets->ensure())
        return;
    DataReorgOptions options;
    options.deleteSentOrderFiles = ui->CBDeleteXML->isChecked();
    // A box that FormShow disabled can still carry a check mark, so a step is requested only when
    // the box is both enabled and checked.
    options.compactCatalogue = ui->CBCompactSF6->isEnabled() && ui->CBCompactSF6->isChecked();
    options.compactCompleteFrame = ui->CBCompactCFSF6->isEnabled() && ui->CBCompactCFSF6->isChecked();
    options.dropOldCalculations = ui->CBDelCalcArch->isEnabled() && ui->CBDelCalcArch->isChecked();
    options.calculationDays = ui->EDDaysCalc->text();
    options.deleteOldArchive = ui->CBDelArch->isEnabled() && ui->CBDelArch->isChecked();
    options.archiveDays = ui->EDDaysAll->text();

    // Zero means that the day counts can be used; 1 points to EDDaysCalc and any other value to
    // EDDaysAll. Nothing has been run yet when the dialog returns from here.
    if (const int invalid = InvalidReorgDayCount(options, m_databases.orders.engine())) {
        QLineEdit *edit = invalid == 1 ? ui->EDDaysCalc : ui->EDDaysAll;
        MessageBox::warning(
            GetTranslation(u"DATAREORG_CAPTION"_s), GetTranslation(u"DATAREORG_MSG02"_s).arg(edit->text()));
        edit->setFocus();
        edit->selectAll();
        return;
    }
    try {
        // The cursor is restored when the try block is left, also by an exception, so the error
        // box appears with the normal cursor.
        const WaitCursor busy;
        RunDataReorganisation(options, m_databases.orders, m_databases.lensData6, m_databases.completeFrame);
    } catch (const DbError &error) {
        MessageBox::error(GetTranslation(u"DATAREORG_CAPTION"_s), error.message());
        return;
    }
    MessageBox::show(MessageBox::Icon::Information, QString(), GetTranslation(u"DATAREORG_MSG01"_s));
}
