/*
 * Lets the user narrow the drilled frames down by four linked filters and pick one from the
 * matching names. FormShow() loads the table once and fills the filters; a choice in a filter then
 * runs Fassungssuche(), which searches the table and rebuilds the result list and the filters
 * still open. The four boxes, the filter values and the value lists are matched by index, in the
 * order filterBoxes() gives. OKClick() and AbbruchClick() leave the outcome in Selected.
 */
#include "TFassungssuche.h"
#include "ui_TFassungssuche.h"

#include "FormTexts.h"
#include "Init.h"
#include "StartupLists.h"
#include "Translations.h"
#include "WidgetsWhenShown.h"

#include <QShowEvent>

using namespace Qt::StringLiterals;

namespace {

// The items of a filter are kept sorted (letter case not counting); the
// empty item comes first.
void addSorted(QComboBox *box, const QString &value)
{
    // Only an exact match counts as a duplicate, so "Alpha" and "ALPHA" both get an entry.
    if (box->findText(value, Qt::MatchFixedString | Qt::MatchCaseSensitive) >= 0)
        return;
    int at = 0;
    // Stops at the first larger item: with "", "Alpha" and "gamma" in the box, "Beta" passes two
    // items and goes in at 2.
    while (at < box->count() && QString::compare(box->itemText(at), value, Qt::CaseInsensitive) <= 0)
        ++at;
    box->insertItem(at, value);
}

void showText(QComboBox *box, const QString &text)
{
    // A text not in the list gives -1, which leaves no item chosen.
    box->setCurrentIndex(box->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive));
}

} // namespace

TFassungssuche::TFassungssuche(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::TFassungssuche>())
{
    setObjectName(u"Fassungssuche"_s);
    // The connections belong in here because the ui pointers are set only by setupUi().
    // textActivated reports choices by the user alone, so refilling the boxes in code does not
    // start another search.
    m_widgets = new WidgetsWhenShown(this, [this] {
        ui->setupUi(this);
        connect(ui->FassungslieferantCB, &QComboBox::textActivated, this, &TFassungssuche::FassungslieferantCBChange);
        connect(ui->FassungsmodellCB, &QComboBox::textActivated, this, &TFassungssuche::FassungsmodellCBChange);
        connect(ui->FassungsgroesseCB, &QComboBox::textActivated, this, &TFassungssuche::FassungsgroesseCBChange);
        connect(ui->FassungszusatzCB, &QComboBox::textActivated, this, &TFassungssuche::FassungsgroesseCBChange);
        connect(ui->OK, &QPushButton::clicked, this, &TFassungssuche::OKClick);
        connect(ui->Abbruch, &QPushButton::clicked, this, &TFassungssuche::AbbruchClick);
        connect(ui->Ergebnisse, &QListWidget::itemDoubleClicked, this, &TFassungssuche::ErgebnisseDblClick);
    });
}

// Defined here, where Ui::TFassungssuche is a complete type; the unique_ptr cannot delete it from
// the header.
TFassungssuche::~TFassungssuche() = default;

void TFassungssuche::setVisible(bool visible)
{
    // before Qt's first showing, which keeps the designer form's size then
    if (visible)
        m_widgets->ensure();
    QDialog::setVisible(visible);
}

std::array<QComboBox *, 4> TFassungssuche::filterBoxes() const
{
    return {ui->FassungslieferantCB, ui->FassungsmodellCB, ui->FassungsgroesseCB, ui->FassungszusatzCB};
}

void TFassungssuche::GetTranslations()
{
    if (!m_widgets->ensure())
        return;
    setWindowTitle(GetTranslation(u"DRILLSEARCH_CAPTION"_s));
    SetTranslatedTexts(this, {{u"Label1"_s, u"DRILLSEARCH_LBL001"_s},
                              {u"Label2"_s, u"DRILLSEARCH_LBL002"_s},
                              {u"Label3"_s, u"DRILLSEARCH_LBL003"_s},
                              {u"Label4"_s, u"DRILLSEARCH_LBL004"_s},
                              {u"OK"_s, u"DRILLSEARCH_BT01"_s},
                              {u"Abbruch"_s, u"DRILLSEARCH_BT02"_s}});
}

void TFassungssuche::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous events come from the window system, for example on restoring a minimized window,
    // and are no new opening.
    if (!event->spontaneous())
        FormShow();
}

void TFassungssuche::FormShow()
{
    if (!m_widgets->ensure())
        return;
    if (m_loaded)
        return;
    GetTranslations();
    m_table.clear();
    for (QComboBox *box : filterBoxes()) {
        box->clear();
        box->addItem(QString());
    }
    ui->Ergebnisse->clear();
    // a missing or unreadable file leaves the search empty; the next show tries again
    if (!FindDataFile(u"drillholes.xml"_s) || !m_table.loadFile(Init::DataFilePath))
        return;
    // Set only after a successful load, so that a failed one does not block later attempts.
    m_loaded = true;
    const auto values = m_table.allValues();
    const auto boxes = filterBoxes();
    for (std::size_t f = 0; f < boxes.size(); ++f) {
        for (const QString &value : values[f])
            addSorted(boxes[f], value);
        showText(boxes[f], QString());
    }
}

void TFassungssuche::Fassungssuche()
{
    if (!m_widgets->ensure())
        return;
    const auto boxes = filterBoxes();
    DrillFrameFilters filters;
    for (std::size_t f = 0; f < boxes.size(); ++f) {
        filters[f] = boxes[f]->currentText();
        // An open filter is emptied and later offers only the values found. A set filter keeps its
        // items, so the user can still switch to another value: with only the supplier set, the
        // other three boxes shrink to that supplier's frames. The text is read first because
        // clear() would lose it.
        if (filters[f].isEmpty()) {
            boxes[f]->clear();
            boxes[f]->addItem(QString());
        }
    }
    ui->Ergebnisse->clear();
    const DrillFrameSearchResult found = m_table.search(filters);
    ui->Ergebnisse->addItems(found.names);
    for (std::size_t f = 0; f < boxes.size(); ++f) {
        for (const QString &value : found.values[f])
            addSorted(boxes[f], value);
        // Refilling may have moved the current item, so the filter's text is chosen again.
        showText(boxes[f], filters[f]);
    }
}

void TFassungssuche::FassungslieferantCBChange()
{
    if (!m_widgets->ensure())
        return;
    // Model and size chosen under the previous supplier would restrict the new search; the
    // additional information stays as a filter. showText() triggers no search, so just one runs.
    showText(ui->FassungsmodellCB, QString());
    showText(ui->FassungsgroesseCB, QString());
    Fassungssuche();
}

void TFassungssuche::FassungsmodellCBChange()
{
    Fassungssuche();
}

void TFassungssuche::FassungsgroesseCBChange()
{
    Fassungssuche();
}

void TFassungssuche::OKClick()
{
    if (!m_widgets->ensure()) {
        reject();
        return;
    }
    // The current item can be unselected. Without a selection the dialog still accepts and
    // Selected keeps its earlier value.
    if (const QListWidgetItem *item = ui->Ergebnisse->currentItem(); item && item->isSelected())
        Selected = item->text();
    accept();
}

void TFassungssuche::ErgebnisseDblClick()
{
    OKClick();
}

void TFassungssuche::AbbruchClick()
{
    Selected = u"CANCEL"_s;
    reject();
}
