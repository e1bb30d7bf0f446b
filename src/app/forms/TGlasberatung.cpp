/*
 * Finds lenses for a prescription in three steps, each feeding the next. BitBtn1Click() searches
 * the catalogue, keeps the ranges in RangeList and lists the products. ListBox1Click() takes the
 * chosen product's diameters from RangeList and reads its properties. ListBox2Click() prices the
 * chosen diameter for the eyes that are switched on, and a double click stores product and
 * diameter and accepts. The product code and the diameter are read back from the text of the list
 * lines, so the handlers depend on the line format of LensAdvisor. Database errors are shown to
 * the operator and leave the dialog open.
 */
#include "TGlasberatung.h"

#include "DbError.h"
#include "Init.h"
#include "MessageBox.h"
#include "TIniFile.h"
#include "Translations.h"
#include "WidgetsWhenShown.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// A plain function, so that it can also be handed to LensAdvisor::RangeLines() and PropertiesOf()
// as their translator.
QString tr_(const QString &key)
{
    return GetTranslation(key);
}

// Returns the widget with its own type, so that it can be created, named and stored in one
// expression.
template <typename W>
W *named(W *widget, const QString &name)
{
    widget->setObjectName(name);
    return widget;
}

} // namespace

TGlasberatung::TGlasberatung(DbConnection &lensCatalogue, QWidget *parent)
    : QDialog(parent)
    , m_catalogue(lensCatalogue)
{
    setObjectName(u"TGlasberatung"_s);
    resize(921, 523);
    setWindowTitle(u"Glasberater"_s);
    m_widgets = new WidgetsWhenShown(this, [this] { makeWidgets(); });
}

bool TGlasberatung::ensureWidgets()
{
    return m_widgets->ensure();
}

void TGlasberatung::setVisible(bool visible)
{
    // before Qt's first showing, which then lays the widgets out
    if (visible)
        m_widgets->ensure();
    QDialog::setVisible(visible);
}

void TGlasberatung::makeWidgets()
{
    // Registers the label in m_labels, where GetTranslations() finds it by its object name. Price
    // and property labels are made by the other helpers and are not in that list.
    auto label = [this](const QString &name, const QString &text) {
        QLabel *l = named(new QLabel(text), name);
        m_labels.append(l);
        return l;
    };
    auto edit = [](const QString &name) {
        QLineEdit *e = named(new QLineEdit(u"0.0"_s), name);
        e->setMaximumWidth(70);
        return e;
    };
    auto *top = new QGridLayout;
    CheckBox1 = named(new QCheckBox(u"rechts"_s), u"CheckBox1"_s);
    CheckBox2 = named(new QCheckBox(u"links"_s), u"CheckBox2"_s);
    RSphaere = edit(u"RSphaere"_s), RZylinder = edit(u"RZylinder"_s), RAddition = edit(u"RAddition"_s);
    LSphaere = edit(u"LSphaere"_s), LZylinder = edit(u"LZylinder"_s), LAddition = edit(u"LAddition"_s);
    auto price = [](const QString &name) {
        QLabel *l = named(new QLabel(u"0.0"_s), name);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QFont bold = l->font();
        bold.setBold(true);
        l->setFont(bold);
        l->setMinimumWidth(70);
        return l;
    };
    REK = price(u"REK"_s), RVK = price(u"RVK"_s), LEK = price(u"LEK"_s), LVK = price(u"LVK"_s);
    LabelEKR = label(u"LabelEKR"_s, u"EK"_s), LabelVKR = label(u"LabelVKR"_s, u"VK"_s);
    LabelEKL = label(u"LabelEKL"_s, u"EK"_s), LabelVKL = label(u"LabelVKL"_s, u"VK"_s);
    const QList<std::pair<QCheckBox *, QList<QWidget *>>> rows = {
        {CheckBox1, {label(u"Label001R"_s, u"Sphäre"_s), RSphaere, label(u"Label002R"_s, u"Zylinder"_s), RZylinder,
                     label(u"Label003R"_s, u"Addition"_s), RAddition, LabelEKR, REK, LabelVKR, RVK}},
        {CheckBox2, {label(u"Label001L"_s, u"Sphäre"_s), LSphaere, label(u"Label002L"_s, u"Zylinder"_s), LZylinder,
                     label(u"Label003L"_s, u"Addition"_s), LAddition, LabelEKL, LEK, LabelVKL, LVK}},
    };
    // Column 0 holds the check box, so the widget at index 0 of a row goes to column 1.
    for (int row = 0; row < rows.size(); ++row) {
        top->addWidget(rows[row].first, row, 0);
        for (int col = 0; col < rows[row].second.size(); ++col)
            top->addWidget(rows[row].second[col], row, col + 1);
    }
    Material = named(new QComboBox, u"Material"_s);
    Glastyp = named(new QComboBox, u"Glastyp"_s);
    Glasindex = named(new QComboBox, u"Glasindex"_s);
    Durchmesser = named(new QLineEdit, u"Durchmesser"_s);
    Durchmesser->setMaximumWidth(60);
    BitBtn1 = named(new QPushButton(u"Suchen"_s), u"BitBtn1"_s);
    BitBtn1->setAutoDefault(false);
    auto *filters = new QHBoxLayout;
    for (QWidget *w : QList<QWidget *>{label(u"Label004"_s, u"Material"_s), Material, label(u"Label005"_s, u"Glastyp"_s),
                                       Glastyp, label(u"Label015"_s, u"Index:"_s), Glasindex,
                                       label(u"Label006"_s, u"Durchmesser"_s), Durchmesser, BitBtn1})
        filters->addWidget(w);
    filters->addStretch(1);

    const QFont fixedFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    ListBox1 = named(new QListWidget, u"ListBox1"_s);
    ListBox2 = named(new QListWidget, u"ListBox2"_s);
    ListBox1->setFont(fixedFont);
    ListBox2->setFont(fixedFont);
    auto property = [](const QString &name) { return named(new QLabel, name); };
    IGlastyp = property(u"IGlastyp"_s), IMaterial = property(u"IMaterial"_s);
    IBrechungsindex = property(u"IBrechungsindex"_s), IspezGewicht = property(u"IspezGewicht"_s);
    IOberflaeche = property(u"IOberflaeche"_s), IFarbe = property(u"IFarbe"_s);
    auto *properties = new QGridLayout;
    const QList<QLabel *> values = {IGlastyp, IMaterial, IBrechungsindex, IspezGewicht, IOberflaeche, IFarbe};
    for (int i = 0; i < values.size(); ++i) {
        // The names run on from Label008: i = 0 gives 8, padded to 008, and i = 5 gives 013. The
        // text is empty here because GetTranslations() fills it in by name.
        properties->addWidget(label(u"Label%1"_s.arg(8 + i, 3, 10, QLatin1Char('0')), {}), i, 0);
        properties->addWidget(values[i], i, 1);
    }
    auto *right = new QVBoxLayout;
    right->addLayout(properties);
    right->addWidget(label(u"Label014"_s, u"Durchmesser"_s));
    right->addWidget(ListBox2, 1);
    auto *lists = new QHBoxLayout;
    lists->addWidget(ListBox1, 1);
    lists->addLayout(right, 1);
    auto *main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addLayout(filters);
    main->addWidget(label(u"Label007"_s, u"Es werden nur Standardlieferbereiche berücksichtigt."_s));
    main->addLayout(lists, 1);

    connect(CheckBox1, &QCheckBox::toggled, this, [this](bool on) {
        for (QLineEdit *e : {RSphaere, RZylinder, RAddition})
            e->setEnabled(on);
    });
    connect(CheckBox2, &QCheckBox::toggled, this, [this](bool on) {
        for (QLineEdit *e : {LSphaere, LZylinder, LAddition})
            e->setEnabled(on);
    });
    // Brings a typed power into the common format on leaving the field. Qt does not emit
    // editingFinished for setText(), so BitBtn1Click() formats the fields once more.
    for (QLineEdit *e : {RSphaere, RZylinder, RAddition, LSphaere, LZylinder, LAddition})
        connect(e, &QLineEdit::editingFinished, this, [e] { e->setText(LensAdvisor::FormatPower(e->text())); });
    connect(Material, &QComboBox::currentTextChanged, this, &TGlasberatung::MaterialChange);
    connect(BitBtn1, &QPushButton::clicked, this, &TGlasberatung::BitBtn1Click);
    connect(ListBox1, &QListWidget::itemClicked, this, &TGlasberatung::ListBox1Click);
    connect(ListBox2, &QListWidget::itemClicked, this, &TGlasberatung::ListBox2Click);
    connect(ListBox2, &QListWidget::itemDoubleClicked, this, &TGlasberatung::ListBox2DblClick);
}

void TGlasberatung::GetTranslations()
{
    setWindowTitle(tr_(u"ADVISOR_CAPTION"_s));
    if (!m_widgets->ensure())
        return;
    for (QLabel *l : std::as_const(m_labels)) {
        const QString name = l->objectName();
        // The digits of the name choose the key: Label001R has nine characters, and mid(5, 3)
        // gives 001, so the right and left labels share ADVISOR_LBL001. Label004 has eight and
        // takes the second branch. Label015 is left out and keeps the text it was made with.
        if (name.startsWith(u"Label00") && name.size() == 9) // Label001R .. Label003L
            l->setText(tr_(u"ADVISOR_LBL"_s + name.mid(5, 3)));
        else if (name.size() == 8 && name != u"Label015") // Label004 .. Label014
            l->setText(tr_(u"ADVISOR_LBL"_s + name.mid(5, 3)));
    }
    // LabelEKR and its three siblings also have eight-character names, so the loop above has set
    // them already. These two loops must come after it to give them their proper texts.
    for (QLabel *l : {LabelEKR, LabelEKL})
        l->setText(tr_(u"ADVISOR_EK"_s));
    for (QLabel *l : {LabelVKR, LabelVKL})
        l->setText(tr_(u"ADVISOR_VK"_s));
    for (QLabel *l : {IGlastyp, IMaterial, IBrechungsindex, IspezGewicht, IOberflaeche, IFarbe})
        l->setText(tr_(u"ADVISOR_LABEL015"_s));
    BitBtn1->setText(tr_(u"ADVISOR_BT01"_s));
    CheckBox1->setText(tr_(u"ADVISOR_CHK01"_s));
    CheckBox2->setText(tr_(u"ADVISOR_CHK02"_s));
    // Refilling the box changes its current text, which would run MaterialChange() and query the
    // catalogue.
    const QSignalBlocker blockMaterial(Material);
    Material->clear();
    // The order matters: BitBtn1Click() turns the position into the material number, and
    // MaterialChange() recognises material 2 by the second text.
    Material->addItems({tr_(u"ADVISOR_CB0101"_s), tr_(u"ADVISOR_CB0102"_s)});
    Glastyp->clear();
    // The position in this box is the kind that BitBtn1Click() filters by, so the four texts must
    // keep their order.
    Glastyp->addItems({tr_(u"ADVISOR_CB0201"_s), tr_(u"ADVISOR_CB0202"_s), tr_(u"ADVISOR_CB0203"_s),
                       tr_(u"ADVISOR_CB0204"_s)});
}

void TGlasberatung::showEvent(QShowEvent *event)
{
    if (!m_widgets->ensure()) {
        QDialog::showEvent(event);
        return;
    }
    GetTranslations();
    SelectedProdukt.clear();
    SelectedDurchmesser.clear();
    ListBox1->clear();
    ListBox2->clear();
    // With another Modus the check boxes and powers stay as they are. A caller sets them before
    // the showing, after ensureWidgets().
    if (Modus == 0) {
        for (QLineEdit *e : {RSphaere, RZylinder, RAddition, LSphaere, LZylinder, LAddition})
            e->setText(u"0.0"_s);
        CheckBox1->setChecked(true);
        CheckBox2->setChecked(false);
    }
    const QString price =
        Init::IniFile ? Init::IniFile->ReadString(Init::ConfigName, u"Preis"_s, u"EKPREIS"_s) : u"EKPREIS"_s;
    // EKPREIS shows the EK labels alone and VKPREIS the VK labels alone; another value passes both
    // tests and shows both. Without an ini file EKPREIS applies.
    const bool ek = price != u"VKPREIS", vk = price != u"EKPREIS";
    for (QLabel *l : {LabelEKR, LabelEKL, REK, LEK})
        l->setVisible(ek);
    for (QLabel *l : {LabelVKR, LabelVKL, RVK, LVK})
        l->setVisible(vk);
    {
        // Without the blocker, clearing the choice would run MaterialChange(), which takes an
        // empty text for material 1 and queries its indices.
        const QSignalBlocker block(Material);
        Material->setCurrentIndex(-1);
    }
    Glastyp->setCurrentIndex(-1);
    Glasindex->clear();
    Durchmesser->clear();
    for (QLabel *l : {IGlastyp, IMaterial, IBrechungsindex, IspezGewicht, IOberflaeche, IFarbe})
        l->clear();
    QDialog::showEvent(event);
}

void TGlasberatung::showError(const QString &message)
{
    MessageBox::error(windowTitle(), message);
}

// Collects one side's switch and powers as they stand in the fields. It does not call ensure()
// itself, so callers must have done so.
LensAdvisor::Eye TGlasberatung::eye(bool right) const
{
    if (right)
        return {CheckBox1->isChecked(), RSphaere->text(), RZylinder->text(), RAddition->text()};
    return {CheckBox2->isChecked(), LSphaere->text(), LZylinder->text(), LAddition->text()};
}

void TGlasberatung::MaterialChange()
{
    if (!m_widgets->ensure())
        return;
    const int material = Material->currentText() == tr_(u"ADVISOR_CB0102"_s) ? 2 : 1;
    Glasindex->clear();
    try {
        Glasindex->addItems(LensAdvisor::Indices(m_catalogue, material));
    } catch (const DbError &error) {
        showError(error.message());
    }
    // Filling an empty combo box makes its first entry current. Resetting it leaves the text
    // empty, so a search does not filter by an index nobody chose.
    Glasindex->setCurrentIndex(-1);
}

void TGlasberatung::BitBtn1Click()
{
    if (!m_widgets->ensure())
        return;
    for (QLineEdit *e : {RSphaere, RZylinder, RAddition, LSphaere, LZylinder, LAddition})
        e->setText(LensAdvisor::FormatPower(e->text()));
    ListBox1->clear();
    ListBox2->clear();
    LensAdvisor::Filters filters;
    // Materials count from 1 and kinds from 0: the second entry gives material 2 but kind 1. With
    // nothing chosen the filter keeps its default.
    if (!Material->currentText().isEmpty())
        filters.material = Material->currentIndex() + 1;
    if (!Glastyp->currentText().isEmpty())
        filters.kind = Glastyp->currentIndex();
    filters.index = Glasindex->currentText();
    try {
        // The ranges stay in RangeList for ListBox1Click(). If a query throws, ListBox1 remains
        // empty, so there is no product to click on.
        RangeList = LensAdvisor::FindRanges(m_catalogue, eye(true), eye(false), Durchmesser->text());
        ListBox1->addItems(LensAdvisor::ProductLines(m_catalogue, RangeList, filters));
        fitToLines(ListBox1);
    } catch (const DbError &error) {
        showError(error.message());
    }
}

// A product or range line is read whole: the list is as wide as its longest
// line, and the window grows with it.
void TGlasberatung::fitToLines(QListWidget *list)
{
    // An empty list gives no positive width and keeps its former minimum. Otherwise room is added
    // for both frame edges, a scroll bar and 4 pixels: a line of 300 with a frame of 1 and a
    // scroll bar of 16 gives 322.
    const int lines = list->sizeHintForColumn(0);
    if (lines > 0)
        list->setMinimumWidth(lines + 2 * list->frameWidth() + list->style()->pixelMetric(QStyle::PM_ScrollBarExtent)
                              + 4);
    // the window grows with the list at once: its layout is activated here,
    // not left to a later pass of the event loop, which does not widen a
    // window whose widgets were made with its first showing
    if (QLayout *l = layout())
        l->activate();
}

void TGlasberatung::ListBox1Click()
{
    if (!m_widgets->ensure())
        return;
    const QListWidgetItem *item = ListBox1->currentItem();
    if (!item)
        return;
    const QString code = LensAdvisor::CodeOfLine(item->text());
    // The diameters come from the last search without a new query, so later changes to the
    // prescription fields do not affect them until the next search.
    ListBox2->clear();
    ListBox2->addItems(LensAdvisor::RangeLines(RangeList, code, tr_));
    fitToLines(ListBox2);
    try {
        const LensAdvisor::Properties p = LensAdvisor::PropertiesOf(m_catalogue, code, tr_);
        IGlastyp->setText(p.glastyp);
        IMaterial->setText(p.material);
        IBrechungsindex->setText(p.brechungsindex);
        IspezGewicht->setText(p.spezGewicht);
        IOberflaeche->setText(p.oberflaeche);
        IFarbe->setText(p.farbe);
    } catch (const DbError &error) {
        showError(error.message());
    }
    // The prices belonged to a diameter of the product chosen before. They go back to 0.0 until
    // ListBox2Click() sets them, even if the properties could not be read.
    for (QLabel *l : {REK, LEK, RVK, LVK})
        l->setText(u"0.0"_s);
}

void TGlasberatung::ListBox2Click()
{
    if (!m_widgets->ensure())
        return;
    const QListWidgetItem *product = ListBox1->currentItem();
    const QListWidgetItem *line = ListBox2->currentItem();
    if (!product || !line)
        return;
    const QString code = LensAdvisor::CodeOfLine(product->text());
    // The diameter is what the first four characters hold without blanks, so a line beginning with
    // " 65 " gives "65". ListBox2DblClick() cuts it the same way.
    const QString diameter = line->text().left(4).trimmed();
    try {
        // An eye that is switched off is skipped and its labels keep what they show. An error on
        // the right eye ends the loop, so the left one is not priced either.
        for (bool right : {true, false}) {
            const LensAdvisor::Eye e = eye(right);
            if (!e.on)
                continue;
            const LensAdvisor::Prices prices = LensAdvisor::PricesOf(m_catalogue, code, diameter, e);
            (right ? REK : LEK)->setText(prices.ek);
            (right ? RVK : LVK)->setText(prices.vk);
        }
    } catch (const DbError &error) {
        showError(error.message());
    }
}

void TGlasberatung::ListBox2DblClick()
{
    if (!m_widgets->ensure())
        return;
    const QListWidgetItem *product = ListBox1->currentItem();
    const QListWidgetItem *line = ListBox2->currentItem();
    if (!product || !line)
        return;
    // Set here alone and emptied by showEvent(), so both are still empty after a showing that
    // ended in another way.
    SelectedProdukt = LensAdvisor::CodeOfLine(product->text());
    SelectedDurchmesser = line->text().left(4).trimmed();
    accept();
}
