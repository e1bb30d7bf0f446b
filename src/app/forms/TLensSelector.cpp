/*
 * Narrows a lens catalogue by kind, material and refractive index and hands back one product name.
 * Showing the dialog makes the widgets if needed, clears the earlier choices and reads the
 * indices; after that each change of a combo box runs ListSelection, which queries the names
 * again. The button or a double click stores the name in SelectedItem and accepts. CFSF6id decides
 * which database is asked, so it has to be set before the dialog is shown.
 */
#include "TLensSelector.h"
#include "ui_TLensSelector.h"

#include "LensSelection.h"
#include "Translations.h"
#include "WidgetsWhenShown.h"

using namespace Qt::StringLiterals;

namespace {

// The list items and the catalogue codes they stand for.
const char16_t *const kKindKeys[] = {u"LENSFILTER_CHB03", u"LENSFILTER_CHB04", u"LENSFILTER_CHB05",
                                     u"LENSFILTER_CHB06", u"LENSFILTER_CHB07"};
// Paired with kKindKeys by position: the combo box index picks the code, so both arrays must keep
// the same length and order.
const char16_t *const kKindCodes[] = {u"0", u"1", u"2", u"3", u"4"};
const char16_t *const kMaterialKeys[] = {u"LENSFILTER_CHB01", u"LENSFILTER_CHB02", u"LENSFILTER_CHB08",
                                         u"LENSFILTER_CHB09"};
// The codes do not follow the list order: the first item stands for "2" and the second for "1".
const char16_t *const kMaterialCodes[] = {u"2", u"1", u"3", u"4"};

} // namespace

TLensSelector::TLensSelector(DbConnection &lensCatalogue, DbConnection &completeFrame, QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::TLensSelector>())
    , m_lens(lensCatalogue)
    , m_frame(completeFrame)
{
    setObjectName(u"TLensSelector"_s);
    setWindowTitle(GetTranslation(u"LENSFILTER_CAPTION"_s));
    m_widgets = new WidgetsWhenShown(this, [this] { makeWidgets(); });
}

bool TLensSelector::ensureWidgets()
{
    return m_widgets->ensure();
}

void TLensSelector::setVisible(bool visible)
{
    // before Qt's first showing, which then lays the widgets out
    if (visible)
        m_widgets->ensure();
    QDialog::setVisible(visible);
}

void TLensSelector::makeWidgets()
{
    // The title set in the constructor is kept across setupUi, which may put the form's own title
    // in its place.
    const QString caption = windowTitle();
    ui->setupUi(this);
    setWindowTitle(caption);
    for (const char16_t *key : kKindKeys)
        ui->ComboBox1->addItem(GetTranslation(QString::fromUtf16(key)));
    for (const char16_t *key : kMaterialKeys)
        ui->ComboBox2->addItem(GetTranslation(QString::fromUtf16(key)));
    ui->ComboBox3->setEditable(true);
    ui->Label1->setText(GetTranslation(u"LENSFILTER_GB02"_s));
    ui->Label2->setText(GetTranslation(u"LENSFILTER_GB01"_s));
    ui->Label3->setText(GetTranslation(u"LENSFILTER_GB03"_s));
    ui->BTSelect->setText(GetTranslation(u"LENSFILTER_BT03"_s));
    // Connected only after the lists are filled, since adding the first item can change the
    // current text and would start a query.
    for (QComboBox *list : std::initializer_list<QComboBox *>{ui->ComboBox1, ui->ComboBox2, ui->ComboBox3})
        connect(list, &QComboBox::currentTextChanged, this, &TLensSelector::ListSelection);
    connect(ui->ListBox1, &QListWidget::itemDoubleClicked, this, [this] {
        BTSelectClick();
        accept();
    });
    connect(ui->BTSelect, &QPushButton::clicked, this, [this] {
        BTSelectClick();
        accept();
    });
}

TLensSelector::~TLensSelector() = default;

DbConnection &TLensSelector::connection() const
{
    // An empty CFSF6id selects the lens catalogue, any other value the complete-frame database.
    return CFSF6id.isEmpty() ? m_lens : m_frame;
}

void TLensSelector::showEvent(QShowEvent *event)
{
    if (!m_widgets->ensure()) {
        QDialog::showEvent(event);
        return;
    }
    for (QComboBox *list : std::initializer_list<QComboBox *>{ui->ComboBox1, ui->ComboBox2, ui->ComboBox3}) {
        // Without the blocker each reset would run ListSelection and query the database.
        const QSignalBlocker block(list);
        list->setCurrentIndex(-1);
    }
    ui->ListBox1->clear();
    SelectedItem.clear();
    {
        const QSignalBlocker block(ui->ComboBox3);
        ui->ComboBox3->clear();
        // Read on every showing, because CFSF6id and with it the connection may have changed since
        // the last one.
        ui->ComboBox3->addItems(LensSelection::RefractiveIndices(connection(), CFSF6id));
        ui->ComboBox3->setCurrentIndex(-1);
        ui->ComboBox3->setEditText({});
    }
    QDialog::showEvent(event);
}

void TLensSelector::ListSelection()
{
    if (!m_widgets->ensure())
        return;
    const int kind = ui->ComboBox1->currentIndex();
    const int material = ui->ComboBox2->currentIndex();
    ui->ListBox1->clear();
    // A list without a choice passes an empty string as its code. Kind index 2 with material index
    // 0, for example, passes "2" and "2". The index is passed as text, so a typed value counts
    // too.
    ui->ListBox1->addItems(LensSelection::LensNames(
        connection(), CFSF6id, kind >= 0 ? QString::fromUtf16(kKindCodes[kind]) : QString(),
        material >= 0 ? QString::fromUtf16(kMaterialCodes[material]) : QString(), ui->ComboBox3->currentText()));
}

void TLensSelector::BTSelectClick()
{
    if (!m_widgets->ensure()) {
        SelectedItem.clear();
        return;
    }
    const QListWidgetItem *item = ui->ListBox1->currentItem();
    // An item can be current without being selected; only a selected one counts as chosen.
    SelectedItem = item && item->isSelected() ? item->text() : QString();
}
