/*
 * Lets the operator pick a shape file and turns it into a ShapeFileResult. ImportFile() chooses
 * the reader by file kind: some readers fill Result directly, which closes the dialog, and others
 * fill ShapeList, whose lines go into the list box. A double click on a line makes
 * ShapeListBoxDblClick() derive the shape from ShapeList, so that list must stay in step with the
 * lines shown. Import() wraps this in a modal run and returns what Result holds at the end.
 */
#include "TImportShapeFile.h"
#include "ui_TImportShapeFile.h"

#include "FormTexts.h"
#include "IoError.h"
#include "MessageBox.h"
#include "Translations.h"
#include "WidgetsWhenShown.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QShowEvent>

using namespace Qt::StringLiterals;

TImportShapeFile::TImportShapeFile(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::TImportShapeFile>())
{
    setObjectName(u"ImportShapeFile"_s);
    m_widgets = new WidgetsWhenShown(this, [this] { makeWidgets(); });
}

bool TImportShapeFile::ensureWidgets()
{
    return m_widgets->ensure();
}

void TImportShapeFile::setVisible(bool visible)
{
    // before Qt's first showing, which then lays the widgets out
    if (visible)
        m_widgets->ensure();
    QDialog::setVisible(visible);
}

void TImportShapeFile::makeWidgets()
{
    ui->setupUi(this);
    connect(ui->BtImportShape, &QPushButton::clicked, this, &TImportShapeFile::BtImportShapeClick);
    connect(ui->ShapeListBox, &QListWidget::itemDoubleClicked, this, &TImportShapeFile::ShapeListBoxDblClick);
}

TImportShapeFile::~TImportShapeFile() = default;

void TImportShapeFile::GetTranslations()
{
    if (!m_widgets->ensure())
        return;
    setWindowTitle(GetTranslation(u"SHAPEIMPORT_CAPTION"_s));
    SetTranslatedTexts(this, { { u"BtImportShape"_s, u"SHAPEIMPORT_BT01"_s } });
}

void TImportShapeFile::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // When the window system merely restores the window, the job list already loaded must stay, so
    // the reset is skipped.
    if (!event->spontaneous())
        FormShow();
}

void TImportShapeFile::FormShow()
{
    clearResults();
    GetTranslations();
}

void TImportShapeFile::clearResults()
{
    Result = {};
    ShapeList = {};
    // Uses made() rather than ensure(), so that clearing does not create the widgets; until
    // setupUi() has run, the list box pointer must not be used.
    if (m_widgets->made())
        ui->ShapeListBox->clear();
}

ShapeFileResult TImportShapeFile::Import()
{
    clearResults();
    exec();
    return Result;
}

// Made when first needed: a file dialog reads the folder it showed last,
// which may be slow to reach, and the form is made at every start.
QFileDialog *TImportShapeFile::FileOpenDialog1()
{
    // The same dialog object serves later calls, so it keeps the folder it was in; its parent
    // deletes it.
    if (!m_fileDialog) {
        m_fileDialog = new QFileDialog(this);
        m_fileDialog->setObjectName(u"FileOpenDialog1"_s);
        m_fileDialog->setOption(QFileDialog::DontUseNativeDialog);
        m_fileDialog->setFileMode(QFileDialog::ExistingFile);
        // A stored record (.RAW) is reached by typing its name.
        m_fileDialog->setNameFilters({ u"All supported files (*.dat *.oma *.dbf *.db3 *.DAT *.OMA *.DBF *.DB3)"_s,
            u"BSLAB file (*.dat *.DAT)"_s, u"OMA file (*.oma *.OMA)"_s, u"Pelmicor Clone DBF Database (*.DBF *.dbf)"_s,
            u"WinOnLine SQLite (*.db3 *.DB3)"_s });
    }
    return m_fileDialog;
}

void TImportShapeFile::BtImportShapeClick()
{
    clearResults();
    QFileDialog *dialog = FileOpenDialog1();
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return;
    ImportFile(dialog->selectedFiles().first());
}

void TImportShapeFile::failed(const QString &message)
{
    MessageBox::show(MessageBox::Icon::Warning, windowTitle(), message);
}

void TImportShapeFile::ImportFile(const QString &path)
{
    clearResults();
    try {
        switch (ShapeFileKindOf(path)) {
        case ShapeFileKind::Raw:
            Result = ImportRawShapeFile(path);
            break;
        case ShapeFileKind::Oma:
            Result = ImportOmaShapeFile(path);
            break;
        case ShapeFileKind::Dat:
            ShapeList = ReadShapeJobFile(path);
            break;
        case ShapeFileKind::Dbf:
            // This reader gets the folder, not the file: choosing /data/jobs.dbf passes /data.
            ShapeList = ReadDbfShapeJobs(QFileInfo(path).absolutePath());
            break;
        case ShapeFileKind::Db3:
            ShapeList = ReadSqliteShapeJobs(path);
            break;
        case ShapeFileKind::Unknown:
            failed(u"%1 is no shape file: its extension is none of .RAW, .OMA, .DAT, .DBF and .DB3"_s.arg(
                QDir::toNativeSeparators(path)));
            return;
        }
    } catch (const IoError &error) {
        clearResults();
        failed(error.message());
        return;
    }
    // Raw and OMA files arrive here with Result filled. If their shape data is empty the dialog
    // stays open, and since ShapeList is empty too, no line is added below.
    if (!Result.ShapeDataOMA.isEmpty()) {
        accept();
        return;
    }
    if (m_widgets->ensure())
        ui->ShapeListBox->addItems(ShapeList.lines);
}

void TImportShapeFile::ShapeListBoxDblClick()
{
    // Drops the result of an earlier double click but keeps ShapeList, so another line can be
    // tried after a failure.
    Result = {};
    if (!m_widgets->ensure())
        return;
    const QListWidgetItem *item = ui->ShapeListBox->currentItem();
    if (!item)
        return;
    try {
        // The job is looked up by a key taken from the line's text, not by its row number.
        Result = ShapeFromJob(ShapeList, ShapeJobKey(item->text()));
    } catch (const IoError &error) {
        Result = {};
        failed(error.message());
        return;
    }
    if (!Result.ShapeDataOMA.isEmpty())
        accept();
}
