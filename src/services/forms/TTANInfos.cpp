/*
 * Shows Init::TanList and Init::TanActions as two trees. Each showing builds both with the article
 * names from the catalogue; the reload button calls LoadTanList and builds them with an empty name
 * table, without asking the catalogue. The catalogue is held by reference and must outlive the
 * dialog.
 */
#include "TTANInfos.h"

#include "TanList.h"
#include "TanTables.h"
#include "TanTrees.h"
#include "Translations.h"
#include "WidgetsWhenShown.h"
#include "ui_TTANInfos.h"

using namespace Qt::StringLiterals;

TTANInfos::TTANInfos(DbConnection &catalogue, QWidget *parent)
    : QDialog(parent),
      ui(std::make_unique<Ui::TTANInfos>()),
      m_catalogue(catalogue)
{
    setObjectName(u"TTANInfos"_s);
    m_widgets = new WidgetsWhenShown(this, [this] {
        ui->setupUi(this);
        connect(ui->ReloadTAN, &QPushButton::clicked, this, &TTANInfos::ReloadTANClick);
    });
}

TTANInfos::~TTANInfos() = default;

void TTANInfos::setVisible(bool visible)
{
    // before Qt's first showing, which keeps the designer form's size then
    if (visible)
        m_widgets->ensure();
    QDialog::setVisible(visible);
}

void TTANInfos::showEvent(QShowEvent *event)
{
    if (!m_widgets->ensure()) {
        QDialog::showEvent(event);
        return;
    }
    setWindowTitle(GetTranslation(u"TANINFO_CAPTION"_s));
    ui->PageControl1->setTabText(0, GetTranslation(u"TANINFO_TS01CAP"_s));
    ui->PageControl1->setTabText(1, GetTranslation(u"TANINFO_TS02CAP"_s));
    ui->ReloadTAN->setText(GetTranslation(u"TANINFO_BT01CAP"_s));
    showTrees(true);
    QDialog::showEvent(event);
}

void TTANInfos::ReloadTANClick()
{
    if (!m_widgets->ensure())
        return;
    // Has to come first, as showTrees takes the tables in Init as they are at that moment.
    LoadTanList();
    showTrees(false);
}

void TTANInfos::showTrees(bool withNames)
{
    const ArticleNames names = withNames ? CatalogueArticleNames(m_catalogue) : ArticleNames();
    fillTree(ui->TANTree, BuildTanTree(Init::TanList, Init::TanActions, names));
    fillTree(ui->AktionTree, BuildActionTree(Init::TanList, Init::TanActions, names));
}

// Replaces the whole content: clear deletes the old items, and each new item belongs to its
// parent. Only the top item is opened here.
void TTANInfos::fillTree(QTreeWidget *tree, const TanTreeNode &root)
{
    // The lambda receives itself as an argument because it has no name to call itself by. The
    // return type is written out since it could not yet be deduced at the inner call.
    const auto add = [](auto &self, QTreeWidgetItem *parent, const TanTreeNode &node) -> void {
        auto *item = new QTreeWidgetItem(parent, QStringList{node.text});
        for (const TanTreeNode &child : node.children)
            self(self, item, child);
    };
    tree->clear();
    auto *top = new QTreeWidgetItem(tree, QStringList{root.text});
    for (const TanTreeNode &child : root.children)
        add(add, top, child);
    top->setExpanded(true);
}
