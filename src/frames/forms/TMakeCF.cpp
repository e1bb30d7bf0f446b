/*
 * Connects the widgets of the complete-frame dialog to a MakeCF object, which holds the state and
 * takes the decisions. User actions go to m_logic, and the trees, labels, picture and continue
 * button are refreshed from its public fields. Tree items carry their index in the logic's node
 * lists, which is how a selection finds its way back to m_logic. While the trees are rebuilt,
 * m_filling keeps their change signals from being taken for choices by the operator.
 */
#include "TMakeCF.h"

#include "MessageBox.h"
#include "Translations.h"
#include "WidgetsWhenShown.h"
#include "ui_TMakeCF.h"

#include <QImageReader>
#include <QLineEdit>
#include <QPixmap>

using namespace Qt::StringLiterals;

namespace {

// Gives MakeCF its questions and messages as message boxes; an answer other than Yes counts as no.
MakeCF::Hooks dialogHooks()
{
    MakeCF::Hooks hooks;
    hooks.ask = [](const QString &text) {
        return MessageBox::show(MessageBox::Icon::Question, QString(), text, MessageBox::Yes | MessageBox::No)
               == MessageBox::Yes;
    };
    hooks.tell = [](const QString &text) {
        MessageBox::show(MessageBox::Icon::None, QString(), text, MessageBox::Ok);
    };
    return hooks;
}

} // namespace

TMakeCF::TMakeCF(CompleteFrameCatalogue catalogue, QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::TMakeCF>())
    , m_logic(std::move(catalogue), dialogHooks())
{
    setObjectName(u"MakeCF"_s);
    m_widgets = new WidgetsWhenShown(this, [this] {
        ui->setupUi(this);
        connect(ui->BitBtn1, &QToolButton::clicked, this, [this] { BitBtn1Click(); });
        // lineEdit() is null unless the combo box is editable, so the form must keep it editable.
        // editingFinished comes on Return and when the field loses focus.
        connect(ui->CBQuickSelect->lineEdit(), &QLineEdit::editingFinished, this, [this] { CBQuickSelectExit(); });
        connect(ui->TreeView1, &QTreeWidget::currentItemChanged, this, [this] { TreeView1Change(); });
        connect(ui->TreeView2, &QTreeWidget::currentItemChanged, this, [this] { TreeView2Change(); });
        connect(ui->BTFrameAvail, &QPushButton::clicked, this, [this] { BTFrameAvailClick(); });
        connect(ui->BTContinueCF, &QPushButton::clicked, this, [this] { BTContinueCFClick(); });
    });
}

TMakeCF::~TMakeCF() = default;

void TMakeCF::setVisible(bool visible)
{
    // before Qt's first showing, which keeps the designer form's size then
    if (visible)
        m_widgets->ensure();
    QDialog::setVisible(visible);
}

void TMakeCF::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_widgets->ensure())
        FormShow();
}

void TMakeCF::FormShow()
{
    GetTranslations();
    m_logic.FormShow();
    LoadCFList();
}

void TMakeCF::GetTranslations()
{
    if (!m_widgets->ensure())
        return;
    setWindowTitle(GetTranslation(u"MAKECF_CAPTION"_s));
    ui->Panel12->setText(GetTranslation(u"INPUT_LBL111"_s));
    ui->Panel15->setText(GetTranslation(u"INPUT_LBL112"_s));
    QLabel *captions[] = {ui->Label113, ui->Label114, ui->Label115, ui->Label116,
                          ui->Label117, ui->Label118, ui->Label119, ui->Label120};
    // The array order carries the numbering: k = 0 pairs Label113 with INPUT_LBL113, and k = 7
    // pairs Label120 with INPUT_LBL120.
    for (int k = 0; k < 8; ++k)
        captions[k]->setText(GetTranslation(u"INPUT_LBL%1"_s.arg(113 + k)));
    // Starting text for the values; showFrame() overwrites those that m_logic.labels names, so it
    // has to run after this.
    for (QLabel *value : {ui->LBKB_Name, ui->LBKB_Gender, ui->LBKB_Material, ui->LBKB_Color, ui->LBKB_Width,
                          ui->LBKB_Height, ui->LBKB_dbl, ui->LBKB_depth})
        value->setText(GetTranslation(u"LENSINFO_LBL003"_s));
    ui->BTContinueCF->setText(GetTranslation(u"INPUT_BT32"_s));
    ui->BTFrameAvail->setText(GetTranslation(u"INPUT_BT37"_s));
    ui->BitBtn1->setToolTip(GetTranslation(u"INPUT_HINT35"_s));
}

void TMakeCF::LoadCFList()
{
    if (!m_widgets->ensure())
        return;
    // the logic has loaded the list already when the dialog is shown
    m_filling = true;
    ui->TreeView1->setVisible(false);
    fillTree(ui->TreeView1, m_logic.frameNodes);
    ui->CBQuickSelect->clear();
    ui->CBQuickSelect->addItems(m_logic.quickSelect);
    // Adding items to the empty box can select the first one; the text is emptied so that no frame
    // appears chosen.
    ui->CBQuickSelect->setCurrentText(QString());
    ui->TreeView1->setVisible(true);
    ui->TreeView2->clear();
    m_filling = false;
    ui->BTContinueCF->setEnabled(m_logic.continueEnabled);
    showFrame();
}

// Rebuilds a tree from a flat list in which a parent must come before its children, since
// items[node.parent] has to exist already. For nodes A (parent -1), B (parent 0) and C (parent 1),
// B hangs under A and C under B. The tree owns the items, and the local list just indexes them.
void TMakeCF::fillTree(QTreeWidget *tree, const CatalogueNodes &nodes)
{
    tree->clear();
    QList<QTreeWidgetItem *> items;
    for (qsizetype at = 0; at < nodes.size(); ++at) {
        const CatalogueNode &node = nodes[at];
        QTreeWidgetItem *item = node.parent < 0 ? new QTreeWidgetItem(tree) : new QTreeWidgetItem(items[node.parent]);
        item->setText(0, node.text);
        item->setData(0, Qt::UserRole, int(at));
        items.append(item);
    }
    for (qsizetype at = 0; at < nodes.size(); ++at)
        items[at]->setExpanded(nodes[at].expanded);
}

int TMakeCF::selectedNode(QTreeWidget *tree)
{
    const QTreeWidgetItem *item = tree->currentItem();
    return item ? item->data(0, Qt::UserRole).toInt() : -1;
}

void TMakeCF::showFrame()
{
    // The keys are object names of labels; a key with no matching label is skipped.
    for (auto it = m_logic.labels.cbegin(); it != m_logic.labels.cend(); ++it) {
        if (QLabel *label = findChild<QLabel *>(it.key()))
            label->setText(it.value().toString());
    }
    // the picture is only ever shown as an image
    QPixmap pixmap;
    if (m_logic.picture != u"about:blank") {
        QImageReader reader(m_logic.picture);
        const QImage image = reader.read();
        // An image that cannot be read leaves the pixmap empty, which removes the previous
        // picture. Scaling keeps the proportions: for a minimum size of 200 by 100, a 400 by 400
        // image becomes 100 by 100.
        if (!image.isNull())
            pixmap = QPixmap::fromImage(image.scaled(ui->WebBrowser1->minimumSize(), Qt::KeepAspectRatio,
                                                     Qt::SmoothTransformation));
    }
    ui->WebBrowser1->setPixmap(pixmap);
}

void TMakeCF::BitBtn1Click()
{
    m_logic.BitBtn1Click();
    LoadCFList();
}

void TMakeCF::CBQuickSelectExit()
{
    // A negative result leaves the trees as they are; otherwise it is the index stored in an item
    // of TreeView1.
    const int at = m_logic.CBQuickSelectExit(ui->CBQuickSelect->currentText());
    if (at < 0)
        return;
    m_filling = true;
    std::function<QTreeWidgetItem *(QTreeWidgetItem *)> find = [&](QTreeWidgetItem *item) -> QTreeWidgetItem * {
        if (item->data(0, Qt::UserRole).toInt() == at)
            return item;
        for (int k = 0; k < item->childCount(); ++k) {
            if (QTreeWidgetItem *found = find(item->child(k)))
                return found;
        }
        return nullptr;
    };
    for (int k = 0; k < ui->TreeView1->topLevelItemCount(); ++k) {
        // Selecting the item emits currentItemChanged; m_filling stops TreeView1Change() from
        // passing the choice to the logic a second time.
        if (QTreeWidgetItem *found = find(ui->TreeView1->topLevelItem(k)))
            ui->TreeView1->setCurrentItem(found);
    }
    fillTree(ui->TreeView2, m_logic.offerNodes);
    m_filling = false;
    ui->BTContinueCF->setEnabled(m_logic.continueEnabled);
    showFrame();
}

void TMakeCF::TreeView1Change()
{
    if (m_filling)
        return;
    m_logic.TreeView1Change(selectedNode(ui->TreeView1));
    m_filling = true;
    fillTree(ui->TreeView2, m_logic.offerNodes);
    m_filling = false;
    ui->BTContinueCF->setEnabled(m_logic.continueEnabled);
    showFrame();
}

void TMakeCF::TreeView2Change()
{
    if (m_filling)
        return;
    m_logic.TreeView2Change(selectedNode(ui->TreeView2));
    ui->BTContinueCF->setEnabled(m_logic.continueEnabled);
}

void TMakeCF::BTFrameAvailClick()
{
    m_logic.BTFrameAvailClick();
}

void TMakeCF::BTContinueCFClick()
{
    // The logic has to finish before accept(), because the caller reads its fields once the dialog
    // has closed.
    m_logic.BTContinueCFClick();
    accept();
}
