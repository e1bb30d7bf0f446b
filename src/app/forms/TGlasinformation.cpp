/*
 * Shows the catalogue data of one lens product in a read-only dialog, with the prices for one
 * diameter of it on request. On showing, the configured name goes into ComboBox1 and
 * ComboBox1Change fills the product list. BitBtn1Click then reads the chosen product into the
 * fields, the range and coating lists and the diameter list, and BitBtn2Click looks up prices with
 * the code and diameter that step left behind. The widgets come into being through m_widgets, so
 * the slots call ensure() before they touch one. Database errors are caught where the catalogue is
 * read and shown as a message.
 */
#include "TGlasinformation.h"

#include "DbError.h"
#include "FontWhenShown.h"
#include "Init.h"
#include "MessageBox.h"
#include "Translations.h"
#include "WidgetsWhenShown.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Made without a parent: a label belongs to the dialog only once a layout in makeWidgets takes it
// in, so each label made here has to be added to one.
QLabel *label(const QString &name)
{
    auto *l = new QLabel;
    l->setObjectName(name);
    return l;
}

QLineEdit *field(const QString &name)
{
    auto *f = new QLineEdit;
    f->setObjectName(name);
    f->setReadOnly(true);
    return f;
}

QPlainTextEdit *memo(const QString &name, bool wrap)
{
    auto *m = new QPlainTextEdit;
    m->setObjectName(name);
    m->setReadOnly(true);
    // With a fixed-width font, characters at the same position of successive lines stand exactly
    // below each other.
    SetFontWhenShown(m, QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return m;
}

void showLines(QPlainTextEdit *memo, const QStringList &lines)
{
    memo->setPlainText(lines.join(u'\n'));
}

} // namespace

TGlasinformation::TGlasinformation(DbConnection &lensCatalogue, QWidget *parent)
    : QDialog(parent)
    , m_information(lensCatalogue, [](const QString &key) { return GetTranslation(key); })
{
    setObjectName(u"TGlasinformation"_s);
    setWindowTitle(u"Glasinformation"_s);
    resize(1040, 680);
    // The callback runs at the first ensure(), not here, so the constructor must not touch a
    // widget field.
    m_widgets = new WidgetsWhenShown(this, [this] { makeWidgets(); });
}

// Hiding does not make the widgets, so a dialog that is never shown never pays for them.
void TGlasinformation::setVisible(bool visible)
{
    // before Qt's first showing, which then lays the widgets out
    if (visible)
        m_widgets->ensure();
    QDialog::setVisible(visible);
}

// Sets the widget fields, nests the layouts and connects the signals last, when the pointers the
// slots use are all set.
void TGlasinformation::makeWidgets()
{
    Label001 = label(u"Label001"_s);
    Label002 = label(u"Label002"_s);
    Label003 = label(u"Label003"_s);
    Label004 = label(u"Label004"_s);
    Label005 = label(u"Label005"_s);
    Label006 = label(u"Label006"_s);
    Label007 = label(u"Label007"_s);
    Label008 = label(u"Label008"_s);
    Label009 = label(u"Label009"_s);
    Label010 = label(u"Label010"_s);
    Label011 = label(u"Label011"_s);
    Label012 = label(u"Label012"_s);
    Label013 = label(u"Label013"_s);
    Label014 = label(u"Label014"_s);
    Label015 = label(u"Label015"_s);
    ComboBox1 = new QComboBox;
    ComboBox1->setObjectName(u"ComboBox1"_s);
    ComboBox2 = new QComboBox;
    ComboBox2->setObjectName(u"ComboBox2"_s);
    // Keeps room for 30 characters even while the product list is still empty.
    ComboBox2->setMinimumContentsLength(30);
    ComboBox3 = new QComboBox;
    ComboBox3->setObjectName(u"ComboBox3"_s);
    ComboBox3->setMinimumContentsLength(5);
    BitBtn1 = new QPushButton;
    BitBtn1->setObjectName(u"BitBtn1"_s);
    BitBtn2 = new QPushButton;
    BitBtn2->setObjectName(u"BitBtn2"_s);
    // the configuration is fixed: its row is not shown
    Label001->hide();
    // Hidden but still needed: ComboBox1Change reads the configuration name from its current text.
    ComboBox1->hide();

    Code1 = field(u"Code1"_s);
    Code2 = field(u"Code2"_s);
    Code2->hide();
    Bezeichnun = field(u"Bezeichnun"_s);
    Typ1 = field(u"Typ1"_s);
    Typ2 = field(u"Typ2"_s);
    Material = field(u"Material"_s);
    Index = field(u"Index"_s);
    Gewicht = field(u"Gewicht"_s);
    Asph = field(u"Asph"_s);
    Faerbig = field(u"Faerbig"_s);
    GroupBox1 = new QGroupBox;
    GroupBox1->setObjectName(u"GroupBox1"_s);
    // Two blocks side by side: captions in column 0 with values in columns 1 and 2, and captions
    // in column 3 with values in column 4. Spare width goes 2 to 1 to columns 1 and 4, as the
    // other columns have no stretch.
    auto *master = new QGridLayout(GroupBox1);
    auto *types = new QHBoxLayout;
    types->addWidget(Typ1);
    types->addWidget(Typ2);
    master->addWidget(Label005, 0, 0);
    master->addWidget(Code1, 0, 1);
    master->addWidget(Code2, 0, 2);
    master->addWidget(Label006, 1, 0);
    master->addWidget(Bezeichnun, 1, 1, 1, 2);
    master->addWidget(Label007, 2, 0);
    master->addLayout(types, 2, 1, 1, 2);
    master->addWidget(Label008, 3, 0);
    master->addWidget(Material, 3, 1, 1, 2);
    master->addWidget(Label009, 0, 3);
    master->addWidget(Index, 0, 4);
    master->addWidget(Label010, 1, 3);
    master->addWidget(Gewicht, 1, 4);
    master->addWidget(Label011, 2, 3);
    master->addWidget(Asph, 2, 4);
    master->addWidget(Label012, 3, 3);
    master->addWidget(Faerbig, 3, 4);
    master->setColumnStretch(1, 2);
    master->setColumnStretch(4, 1);

    Memo1 = memo(u"Memo1"_s, false);
    Memo2 = memo(u"Memo2"_s, false);
    Memo3 = memo(u"Memo3"_s, false);
    Memo3->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    auto *configuration = new QHBoxLayout;
    configuration->addWidget(Label001);
    configuration->addWidget(ComboBox1);
    configuration->addWidget(Label002);
    configuration->addWidget(Label003, 1);
    auto *product = new QHBoxLayout;
    product->addWidget(Label004);
    product->addWidget(ComboBox2, 1);
    product->addWidget(BitBtn1);
    auto *diameter = new QHBoxLayout;
    diameter->addWidget(Label014);
    diameter->addWidget(ComboBox3);
    diameter->addWidget(BitBtn2);
    diameter->addStretch();
    // the range and coating lines are wide, the price lines narrow
    auto *left = new QVBoxLayout;
    left->addLayout(diameter);
    left->addWidget(Memo2, 1);
    auto *right = new QVBoxLayout;
    right->addWidget(Label015);
    right->addWidget(Memo3, 1);
    auto *lists = new QHBoxLayout;
    lists->addLayout(left, 1);
    lists->addLayout(right, 3);
    // Setting this layout on the dialog makes the dialog the parent of the widgets in the nested
    // layouts. Spare height is split 1 to 2 between Memo1 and the pair of lists below it.
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(configuration);
    layout->addLayout(product);
    layout->addWidget(GroupBox1);
    layout->addWidget(Label013);
    layout->addWidget(Memo1, 1);
    layout->addLayout(lists, 2);

    connect(ComboBox1, &QComboBox::currentTextChanged, this, &TGlasinformation::ComboBox1Change);
    connect(BitBtn1, &QPushButton::clicked, this, &TGlasinformation::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TGlasinformation::BitBtn2Click);
}

// The array's order gives the key: index 0 reads LENSINFO_LBL001 and index 14 LENSINFO_LBL015, so
// a label must keep its place. Label003 gets its plain caption back here; ComboBox1Change puts the
// version text over it.
void TGlasinformation::GetTranslations()
{
    if (!m_widgets->ensure())
        return;
    setWindowTitle(GetTranslation(u"LENSINFO_CAPTION"_s));
    QLabel *labels[] = {Label001, Label002, Label003, Label004, Label005, Label006, Label007, Label008,
                        Label009, Label010, Label011, Label012, Label013, Label014, Label015};
    for (int i = 0; i < 15; ++i)
        labels[i]->setText(GetTranslation(u"LENSINFO_LBL"_s + QString::number(i + 1).rightJustified(3, u'0')));
    BitBtn1->setText(GetTranslation(u"LENSINFO_BT01"_s));
    BitBtn2->setText(GetTranslation(u"LENSINFO_BT02"_s));
}

void TGlasinformation::showEvent(QShowEvent *event)
{
    if (!m_widgets->ensure()) {
        QDialog::showEvent(event);
        return;
    }
    GetTranslations();
    // clear() and addItem() both change the current text and would each run ComboBox1Change; with
    // the signals held back it runs once, by the call below.
    const QSignalBlocker blocker(ComboBox1);
    ComboBox1->clear();
    ComboBox1->addItem(Init::ConfigName);
    ComboBox1->setCurrentIndex(0);
    ComboBox1Change();
    QDialog::showEvent(event);
}

void TGlasinformation::ComboBox1Change()
{
    if (!m_widgets->ensure())
        return;
    // For other configurations the product list and the version text stay as they are.
    if (!LensInformation::IsBrandConfiguration(ComboBox1->currentText()))
        return;
    // The plain caption goes in first, so that after a database error no earlier version text is
    // left standing.
    Label003->setText(GetTranslation(u"LENSINFO_LBL003"_s));
    try {
        ComboBox2->clear();
        ComboBox2->addItems(m_information.ProductNames());
        Label003->setText(m_information.VersionText());
    } catch (const DbError &error) {
        MessageBox::error(GetTranslation(u"LENSINFO_CAPTION"_s), error.message());
    }
}

void TGlasinformation::BitBtn1Click()
{
    if (!m_widgets->ensure())
        return;
    // The price lines go too, since they belonged to the product shown before; BitBtn2Click fills
    // them again.
    Memo1->clear();
    Memo2->clear();
    try {
        const LensInformation::Product product =
            m_information.Read(ComboBox2->currentText(), LensInformation::ReadPriceSettings(Init::ConfigName));
        const LensInformation::MasterData &m = product.master;
        Code1->setText(m.Code1);
        Bezeichnun->setText(m.Bezeichnun);
        Typ1->setText(m.Typ1);
        Typ2->setText(m.Typ2);
        Material->setText(m.Material);
        Index->setText(m.Index);
        Gewicht->setText(m.Gewicht);
        Asph->setText(m.Asph);
        Faerbig->setText(m.Faerbig);
        showLines(Memo1, product.ranges);
        ComboBox3->clear();
        ComboBox3->addItems(product.diameters);
        // Without a product found the coating list is emptied rather than filled.
        showLines(Memo3, product.found ? product.coatings : QStringList());
    } catch (const DbError &error) {
        MessageBox::error(GetTranslation(u"LENSINFO_CAPTION"_s), error.message());
    }
    showBeginning();
}

// Prices go by the code in Code1, not by the choice in ComboBox2: another product picked there
// counts only after BitBtn1Click has read it.
void TGlasinformation::BitBtn2Click()
{
    if (!m_widgets->ensure())
        return;
    Memo2->clear();
    try {
        showLines(Memo2, m_information.Prices(Code1->text(), ComboBox3->currentText(),
                                              LensInformation::ReadPriceSettings(Init::ConfigName)));
    } catch (const DbError &error) {
        MessageBox::error(GetTranslation(u"LENSINFO_CAPTION"_s), error.message());
    }
    showBeginning();
}

// Puts cursor and scroll bars of the three lists at the top left. Both button slots call it last,
// also after a caught error.
void TGlasinformation::showBeginning()
{
    for (QPlainTextEdit *m : {Memo1, Memo2, Memo3}) {
        m->moveCursor(QTextCursor::Start);
        m->verticalScrollBar()->setValue(0);
        m->horizontalScrollBar()->setValue(0);
    }
}
