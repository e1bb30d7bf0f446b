/*
 * Runs the goods order dialog as a view on m_order: the tree picks a catalogue node, one grid
 * lists that node's goods with check boxes, the other lists the chosen rows with their pieces.
 * User actions are written into m_order first, then showGrids() redraws both grids from it, so the
 * widgets hold little state of their own. The m_filling flag keeps those redraws from being taken
 * for user input. NeuHWEingabemaske() and StartEditHW() both go through prepare(), which makes the
 * widgets if needed and fills them before the modal loop starts.
 */
#include "TEingabemaskeHW.h"

#include "LazyComboBox.h"
#include "WidgetsWhenShown.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QTableWidget *grid(const QString &name, int columns, QWidget *parent)
{
    auto *table = new QTableWidget(0, columns, parent);
    table->setObjectName(name);
    table->horizontalHeader()->hide();
    table->verticalHeader()->hide();
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    return table;
}

// A new table item is editable by default, so the flag is taken away here for every cell that
// isn't meant for typing.
QTableWidgetItem *cell(const QString &text, bool editable)
{
    auto *item = new QTableWidgetItem(text);
    if (!editable)
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

// A cell without a check state draws no box at all, which is why the state is set only when the
// row has one. Neither kind is selectable or editable; a box can only be toggled.
QTableWidgetItem *checkCell(bool hasCheckBox, bool checked)
{
    auto *item = new QTableWidgetItem;
    item->setFlags(hasCheckBox ? (Qt::ItemIsEnabled | Qt::ItemIsUserCheckable) : Qt::ItemIsEnabled);
    if (hasCheckBox)
        item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    return item;
}

} // namespace

// The window hints leave a title bar without a close button. The widget pointers are not set here
// but in makeWidgets(), so code that may run earlier has to call m_widgets->ensure() before
// touching them.
TEingabemaskeHW::TEingabemaskeHW(GoodsOrder::Context context, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_order(std::move(context))
{
    setObjectName(u"TEingabemaskeHW"_s);
    setWindowTitle(u"Eingabemaske Handelswaren"_s);
    setModal(true);
    resize(900, 600);
    m_widgets = new WidgetsWhenShown(this, [this] { makeWidgets(); });
}

// Must run once per dialog: it installs the dialog's layout and makes the connections, which a
// second run would double. The German captions hold until GetTranslations() replaces them.
void TEingabemaskeHW::makeWidgets()
{
    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName(u"TreeView1"_s);
    TreeView1->setHeaderHidden(true);
    Label95 = new QLabel(u"Schnellsuche:"_s, this);
    Label95->setObjectName(u"Label95"_s);
    CBQuickSelect = new LazyComboBox(this);
    CBQuickSelect->setObjectName(u"CBQuickSelect"_s);
    CBQuickSelect->setInsertPolicy(QComboBox::NoInsert);
    Label95->setBuddy(CBQuickSelect);
    BitBtn1 = new QPushButton(u"\u21bb"_s, this);
    BitBtn1->setObjectName(u"BitBtn1"_s);
    AdvStringGrid1 = grid(u"AdvStringGrid1"_s, 3, this);
    AdvStringGrid2 = grid(u"AdvStringGrid2"_s, 4, this);
    // Returns the line edit and hands its label back through the reference, so one call sets both
    // members.
    const auto edit = [this](const QString &name, const QString &caption, QLabel *&label) {
        auto *line = new QLineEdit(this);
        line->setObjectName(name);
        label = new QLabel(caption, this);
        label->setBuddy(line);
        return line;
    };
    Auftnr = edit(u"Auftnr"_s, u"Auftragsnr.:"_s, LabelAuftnr);
    // The user can't type the number; it is shown from m_order by prepare() and again after
    // saving.
    Auftnr->setEnabled(false);
    Auftnr->setText(u"0"_s);
    Kommnr = edit(u"Kommnr"_s, u"Kommission:"_s, LabelKommnr);
    Kommnr->setMaxLength(GoodsOrder::kCommissionWidth);
    Bemerkung = edit(u"Bemerkung"_s, u"Bemerkung:"_s, LabelBemerkung);
    Bemerkung->setMaxLength(GoodsOrder::kRemarkLength);
    // The doubled ampersand shows as a single one; alone it would mark a shortcut key.
    OK = new QPushButton(u"OK && Ende"_s, this);
    OK->setObjectName(u"OK"_s);
    Abbruch = new QPushButton(u"Abbrechen"_s, this);
    Abbruch->setObjectName(u"Abbruch"_s);
    CopyOrder = new QPushButton(u"Kopieren"_s, this);
    CopyOrder->setObjectName(u"CopyOrder"_s);

    // Enter belongs to the quick selection: no button of the form takes it
    for (QPushButton *button : {BitBtn1, OK, Abbruch, CopyOrder})
        button->setAutoDefault(false);

    auto *quick = new QHBoxLayout;
    quick->addWidget(Label95);
    quick->addWidget(CBQuickSelect, 1);
    quick->addWidget(BitBtn1);
    auto *left = new QVBoxLayout;
    left->addLayout(quick);
    left->addWidget(TreeView1, 1);
    auto *right = new QVBoxLayout;
    right->addWidget(AdvStringGrid1, 1);
    right->addWidget(AdvStringGrid2, 1);
    auto *fields = new QGridLayout;
    fields->addWidget(LabelAuftnr, 0, 0);
    fields->addWidget(Auftnr, 0, 1);
    fields->addWidget(LabelKommnr, 0, 2);
    fields->addWidget(Kommnr, 0, 3);
    fields->addWidget(LabelBemerkung, 1, 0);
    // Row 1, column 1, one row high and three columns wide, so the remark reaches under the
    // commission field, up to the stretching column 3.
    fields->addWidget(Bemerkung, 1, 1, 1, 3);
    fields->setColumnStretch(3, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(CopyOrder);
    buttons->addStretch(1);
    buttons->addWidget(OK);
    buttons->addWidget(Abbruch);
    auto *top = new QHBoxLayout;
    // Stretch 2 to 3: of 900 pixels the tree side gets about 360 and the grids about 540, less
    // margins and spacing.
    top->addLayout(left, 2);
    top->addLayout(right, 3);
    auto *all = new QVBoxLayout(this);
    all->addLayout(top, 1);
    all->addLayout(fields);
    all->addLayout(buttons);

    // The item carries its index in the tree's node list; no current item is passed on as -1.
    connect(TreeView1, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        if (m_filling)
            return;
        m_order.selectNode(item ? item->data(0, Qt::UserRole).toInt() : -1);
        showGrids();
    });
    connect(AdvStringGrid1, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (m_filling || item->column() != 0)
            return;
        m_order.setCatalogueChecked(item->row(), item->checkState() == Qt::Checked);
        // the grids are rebuilt once the item that signalled is done with
        QTimer::singleShot(0, this, &TEingabemaskeHW::showGrids);
    });
    // Typed pieces go straight into the order row and need no redraw, as the cell already shows
    // them. A toggled box can change the rows, so it redraws, but deferred, because clearing the
    // grid deletes the item still being signalled.
    connect(AdvStringGrid2, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (m_filling || item->row() >= m_order.orderRows().size())
            return;
        if (item->column() == 1) {
            m_order.orderRows()[item->row()].pieces = item->text();
        } else if (item->column() == 0) {
            m_order.setOrderChecked(item->row(), item->checkState() == Qt::Checked);
            QTimer::singleShot(0, this, &TEingabemaskeHW::showGrids);
        }
    });
    // The catalogue grid keeps one blank row when there are no goods, so the row is checked
    // against the list before it is used.
    connect(AdvStringGrid1, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        if (row < m_order.catalogueRows().size())
            m_order.showStock(m_order.catalogueRows()[row].item.code);
    });
    connect(AdvStringGrid2, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        if (row < m_order.orderRows().size())
            m_order.showStock(m_order.orderRows()[row].code);
    });
    connect(CBQuickSelect->lineEdit(), &QLineEdit::editingFinished, this, &TEingabemaskeHW::CBQuickSelectExit);
    // The selection is applied before the focus moves, since showGrids() decides whether the order
    // grid is visible and enabled, and a disabled grid can't take the focus.
    connect(CBQuickSelect->lineEdit(), &QLineEdit::returnPressed, this, [this] {
        CBQuickSelectExit();
        AdvStringGrid2->setFocus();
    });
    // The tree is rebuilt before the grids because showGrids() finds the selected node by the
    // indexes that showTree() stores in the items.
    connect(BitBtn1, &QPushButton::clicked, this, [this] {
        m_order.loadCatalogue(true);
        showTree();
        showGrids();
    });
    // The typed texts are handed to m_order first; prepare() fills both fields from there and
    // would otherwise overwrite what was entered.
    connect(CopyOrder, &QPushButton::clicked, this, [this] {
        m_order.Kommnr = Kommnr->text();
        m_order.Bemerkung = Bemerkung->text();
        m_order.copyOrder();
        prepare();
    });
    connect(OK, &QPushButton::clicked, this, &TEingabemaskeHW::OKClick);
    connect(Abbruch, &QPushButton::clicked, this, &QDialog::reject);
}

// Hides QObject::tr within this class, so the keys are looked up by the order and not in Qt's
// translation files.
QString TEingabemaskeHW::tr(const QString &key) const
{
    return m_order.translate(key);
}

void TEingabemaskeHW::GetTranslations()
{
    if (!m_widgets->ensure())
        return;
    setWindowTitle(tr(u"INPUTHW_CAPTION"_s));
    OK->setText(tr(u"INPUTHW_BT01"_s));
    Abbruch->setText(tr(u"INPUTHW_BT02"_s));
    CopyOrder->setText(tr(u"INPUTHW_BT03"_s));
    Kommnr->setToolTip(tr(u"INPUTHW_HINT01"_s));
    Bemerkung->setToolTip(tr(u"INPUTHW_HINT02"_s));
    AdvStringGrid1->setToolTip(tr(u"INPUTHW_HINT03"_s));
    AdvStringGrid2->setToolTip(tr(u"INPUTHW_HINT03"_s));
    Label95->setText(tr(u"INPUTHW_LBL01"_s));
    BitBtn1->setToolTip(tr(u"INPUTHW_HINT04"_s));
    LabelAuftnr->setText(tr(u"INPUTHW_LBL02"_s));
    LabelKommnr->setText(tr(u"INPUTHW_LBL03"_s));
    LabelBemerkung->setText(tr(u"INPUTHW_LBL04"_s));
}

// m_order.show() has to come before the fields, tree and grids are filled, as they display what
// the order holds after it. When the widgets can't be made, nothing is touched.
void TEingabemaskeHW::prepare()
{
    if (!m_widgets->ensure())
        return;
    GetTranslations();
    m_order.show();
    Auftnr->setText(m_order.Auftnr);
    Kommnr->setText(m_order.Kommnr);
    Bemerkung->setText(m_order.Bemerkung);
    CopyOrder->setVisible(m_order.copyVisible());
    showTree();
    showGrids();
}

// The mode is set before prepare(), which calls m_order.show(). Returns when the dialog is closed.
void TEingabemaskeHW::NeuHWEingabemaske()
{
    m_order.Modus = 0;
    prepare();
    exec();
}

// If the stored order can't be opened, the dialog doesn't appear and the widgets stay as they
// were.
void TEingabemaskeHW::StartEditHW(const QString &table, int auftnr)
{
    if (!m_order.openStored(table, auftnr))
        return;
    prepare();
    exec();
}

// Rebuilds the tree and the quick selection list, without selecting a node; callers follow with
// showGrids(), which does that.
void TEingabemaskeHW::showTree()
{
    m_filling = true;
    TreeView1->clear();
    CBQuickSelect->clear();
    CBQuickSelect->addItems(m_order.tree().quickCodes);
    // Adding items to an empty list makes the first one current. Clearing the text keeps that code
    // from being selected when the user merely leaves the field.
    CBQuickSelect->setCurrentText(QString());
    QList<QTreeWidgetItem *> items;
    const auto &nodes = m_order.tree().nodes;
    for (int i = 0; i < nodes.size(); ++i) {
        // A parent must stand before its children in the node list: node 2 with parent 0 takes
        // items[0], made two rounds earlier. A negative parent makes a top-level item.
        auto *item = nodes[i].parent < 0 ? new QTreeWidgetItem(TreeView1) : new QTreeWidgetItem(items[nodes[i].parent]);
        item->setText(0, nodes[i].label);
        item->setData(0, Qt::UserRole, i);
        items.append(item);
    }
    if (!items.isEmpty())
        items.first()->setExpanded(true);
    m_filling = false;
}

// Redraws both grids in full from m_order and brings the tree's current item in line with it.
// Without m_filling, setting that item would call back into this method, and each filled cell
// would count as an edit.
void TEingabemaskeHW::showGrids()
{
    m_filling = true;
    const int selected = m_order.selectedNode();
    for (QTreeWidgetItemIterator it(TreeView1); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toInt() == selected && TreeView1->currentItem() != *it)
            TreeView1->setCurrentItem(*it);

    const auto &catalogue = m_order.catalogueRows();
    AdvStringGrid1->clearContents();
    // An empty catalogue still gets one blank row, five goods get five; the order grid below may
    // have none.
    AdvStringGrid1->setRowCount(int(std::max<qsizetype>(1, catalogue.size())));
    for (int r = 0; r < catalogue.size(); ++r) {
        const auto &row = catalogue[r];
        AdvStringGrid1->setItem(r, 0, checkCell(row.hasCheckBox, row.checked));
        if (row.item.isDownload()) {
            auto *link = new QLabel(GoodsLinkHtml(row.item));
            link->setTextFormat(Qt::RichText);
            // the text where the plain cells of the column start theirs
            const int margin
                = AdvStringGrid1->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, AdvStringGrid1) + 1;
            link->setContentsMargins(margin, 0, margin, 0);
            // The label is the connection's context, so the handler goes when the label is
            // deleted. Links that IsOpenableLink() refuses do nothing when clicked.
            connect(link, &QLabel::linkActivated, link, [](const QString &url) {
                if (IsOpenableLink(url))
                    QDesktopServices::openUrl(QUrl(url));
            });
            AdvStringGrid1->setCellWidget(r, 1, link);
            // The empty item under the label keeps the cell from being edited; a cell without an
            // item would accept typing.
            AdvStringGrid1->setItem(r, 1, cell(QString(), false));
        } else {
            // Makes sure no link label from an earlier fill covers the plain text.
            AdvStringGrid1->removeCellWidget(r, 1);
            AdvStringGrid1->setItem(r, 1, cell(row.item.description, false));
        }
        AdvStringGrid1->setItem(r, 2, cell(row.item.code, false));
    }
    AdvStringGrid1->setColumnWidth(0, 24);
    AdvStringGrid1->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    AdvStringGrid1->setColumnHidden(2, true);
    AdvStringGrid1->setVisible(m_order.catalogueVisible());

    const auto &order = m_order.orderRows();
    AdvStringGrid2->clearContents();
    AdvStringGrid2->setRowCount(int(order.size()));
    for (int r = 0; r < order.size(); ++r) {
        AdvStringGrid2->setItem(r, 0, checkCell(order[r].hasCheckBox, order[r].checked));
        // The pieces are the one column of this grid that takes typed text.
        AdvStringGrid2->setItem(r, 1, cell(order[r].pieces, true));
        AdvStringGrid2->setItem(r, 2, cell(order[r].description, false));
        AdvStringGrid2->setItem(r, 3, cell(order[r].code, false));
    }
    AdvStringGrid2->setColumnWidth(0, 24);
    AdvStringGrid2->setColumnWidth(1, 60);
    AdvStringGrid2->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    AdvStringGrid2->setColumnHidden(3, true);
    AdvStringGrid2->setVisible(m_order.orderVisible());
    AdvStringGrid1->setEnabled(m_order.gridsEnabled());
    AdvStringGrid2->setEnabled(m_order.gridsEnabled());
    m_filling = false;
}

// Runs when the field is left and on Enter. Surrounding blanks are dropped, so " A1 " is looked up
// as "A1".
void TEingabemaskeHW::CBQuickSelectExit()
{
    m_order.quickSelect(CBQuickSelect->currentText().trimmed());
    showGrids();
}

// The fields are copied into the order before saving. The number is shown again whatever the
// result, because the dialog stays open unless the order was saved or only shown.
void TEingabemaskeHW::OKClick()
{
    m_order.Kommnr = Kommnr->text();
    m_order.Bemerkung = Bemerkung->text();
    const auto result = m_order.save();
    Auftnr->setText(m_order.Auftnr);
    if (result == GoodsOrder::SaveResult::Saved || result == GoodsOrder::SaveResult::ShownOnly)
        accept();
}
