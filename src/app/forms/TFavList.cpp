/*
 * Edits the ordered list of favourite products in memory and writes it out on saving. Each showing
 * refills both lists, the left from the catalogue and the right from the favourites file, so
 * changes of a cancelled session are dropped. The buttons and double clicks then work on ListBox2
 * alone, whose line order is the order that is saved. FavSaveClick() writes the file first and
 * reloads the start-up lists from it afterwards. The slots are public and can run before the first
 * showing, so they call ensure() before touching a widget.
 */
#include "TFavList.h"

#include "DbError.h"
#include "FavouritesFile.h"
#include "IoError.h"
#include "MessageBox.h"
#include "StartupLists.h"
#include "Translations.h"
#include "WidgetsWhenShown.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TFavList::TFavList(DbConnection &lensCatalogue, QWidget *parent)
    : QDialog(parent)
    , m_catalogue(lensCatalogue)
{
    setObjectName(u"TFavList"_s);
    setWindowTitle(u"Favoriten"_s);
    resize(948, 466);
    m_widgets = new WidgetsWhenShown(this, [this] { makeWidgets(); });
}

void TFavList::setVisible(bool visible)
{
    // before Qt's first showing, which then lays the widgets out
    if (visible)
        m_widgets->ensure();
    QDialog::setVisible(visible);
}

void TFavList::makeWidgets()
{
    ListBox1 = new QListWidget;
    ListBox1->setObjectName(u"ListBox1"_s);
    ListBox2 = new QListWidget;
    ListBox2->setObjectName(u"ListBox2"_s);
    // Lets FavRenoveClick() take out several favourites at once; ListBox1 keeps Qt's single
    // selection, which is why FavAddClick() looks at the first chosen item.
    ListBox2->setSelectionMode(QAbstractItemView::ExtendedSelection);
    const auto button = [](const QString &name, const QString &text) {
        auto *b = new QPushButton(text);
        b->setObjectName(name);
        b->setAutoDefault(false);
        return b;
    };
    FavAdd = button(u"FavAdd"_s, u">>"_s);
    FavRenove = button(u"FavRenove"_s, u"<<"_s);
    FavUp = button(u"FavUp"_s, QString());
    FavDown = button(u"FavDown"_s, QString());
    FavSave = button(u"FavSave"_s, QString());
    FavCancel = button(u"FavCancel"_s, QString());
    auto *across = new QVBoxLayout;
    across->addStretch();
    across->addWidget(FavAdd);
    across->addWidget(FavRenove);
    across->addStretch();
    auto *order = new QVBoxLayout;
    order->addWidget(FavUp);
    order->addWidget(FavDown);
    order->addStretch();
    order->addWidget(FavSave);
    order->addWidget(FavCancel);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(ListBox1, 1);
    layout->addLayout(across);
    layout->addWidget(ListBox2, 1);
    layout->addLayout(order);

    connect(FavAdd, &QPushButton::clicked, this, &TFavList::FavAddClick);
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, &TFavList::FavAddClick);
    connect(FavRenove, &QPushButton::clicked, this, &TFavList::FavRenoveClick);
    connect(ListBox2, &QListWidget::itemDoubleClicked, this, &TFavList::FavRenoveClick);
    connect(FavUp, &QPushButton::clicked, this, &TFavList::FavUpClick);
    connect(FavDown, &QPushButton::clicked, this, &TFavList::FavDownClick);
    connect(FavSave, &QPushButton::clicked, this, &TFavList::FavSaveClick);
    connect(FavCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFavList::GetTranslations()
{
    if (!m_widgets->ensure())
        return;
    setWindowTitle(GetTranslation(u"FAVLIST_CAPTION"_s));
    FavSave->setText(GetTranslation(u"FAVLIST_BT01"_s));
    FavCancel->setText(GetTranslation(u"FAVLIST_BT02"_s));
    FavUp->setText(GetTranslation(u"FAVLIST_BT03"_s));
    FavDown->setText(GetTranslation(u"FAVLIST_BT04"_s));
}

void TFavList::showEvent(QShowEvent *event)
{
    if (!m_widgets->ensure()) {
        QDialog::showEvent(event);
        return;
    }
    GetTranslations();
    ListBox1->clear();
    ListBox2->clear();
    // A catalogue that cannot be read leaves the left list empty; the favourites are still loaded
    // below and the dialog still opens.
    try {
        ListBox1->addItems(FavouritesFile::CatalogueItems(m_catalogue));
    } catch (const DbError &error) {
        MessageBox::error(GetTranslation(u"MAIN_MSGCAP"_s), error.message());
    }
    ListBox2->addItems(FavouritesFile::FavouriteItems());
    QDialog::showEvent(event);
}

void TFavList::FavAddClick()
{
    if (!m_widgets->ensure())
        return;
    // What the operator chose is the highlighted item: the list's focus
    // alone gives it a current item without choosing one.
    const QList<QListWidgetItem *> chosen = ListBox1->selectedItems();
    if (chosen.isEmpty())
        return;
    // Copies the text to the end of the favourites. The product stays on the left, and adding it
    // again gives a second line.
    ListBox2->addItem(chosen.first()->text());
}

void TFavList::FavRenoveClick()
{
    if (!m_widgets->ensure())
        return;
    // Deleting a QListWidgetItem also takes it out of its list. selectedItems() returns a list of
    // its own, so it does not change during the deletion.
    qDeleteAll(ListBox2->selectedItems());
}

// Shifts the selected favourite by delta places and does nothing at either end. Of three lines,
// row 2 with delta +1 gives target 3, which equals count() and is refused. Without a selection row
// is -1, and delta +1 would give the valid-looking target 0, so row is tested as well.
void TFavList::move(int delta)
{
    if (!m_widgets->ensure())
        return;
    const QListWidgetItem *current = ListBox2->currentItem();
    const int row = current && current->isSelected() ? ListBox2->currentRow() : -1;
    const int target = row + delta;
    if (row < 0 || target < 0 || target >= ListBox2->count())
        return;
    // takeItem() passes ownership to this method and insertItem() gives it back. The target counts
    // in the shortened list: moving B down in A, B, C leaves A, C, and inserting at 2 gives A, C,
    // B.
    QListWidgetItem *item = ListBox2->takeItem(row);
    ListBox2->insertItem(target, item);
    // Keeps the moved line as the one selected line, so that repeated clicks carry the same
    // favourite further.
    ListBox2->setCurrentRow(target, QItemSelectionModel::ClearAndSelect);
}

void TFavList::FavUpClick()
{
    move(-1);
}

void TFavList::FavDownClick()
{
    move(+1);
}

void TFavList::FavSaveClick()
{
    if (!m_widgets->ensure())
        return;
    QStringList items;
    for (int i = 0; i < ListBox2->count(); ++i)
        items.append(ListBox2->item(i)->text());
    const QString path = FavouritesFile::SupplierFilePath();
    try {
        FavouritesFile::Save(path, items);
    } catch (const IoError &error) {
        // the old file is kept; the list stays in the dialog
        MessageBox::error(GetTranslation(u"FAVLIST_CAPTION"_s),
                          GetTranslation(u"FAVLIST_MSGWRITE"_s) + u'\n' + error.message());
        return;
    }
    // The file is already written at this point, so a failed reload is reported but does not keep
    // the dialog open.
    try {
        LoadStartupLists();
    } catch (const IoError &error) {
        MessageBox::error(GetTranslation(u"FAVLIST_CAPTION"_s), error.message());
    } catch (const DbError &error) {
        MessageBox::error(GetTranslation(u"FAVLIST_CAPTION"_s), error.message());
    }
    accept();
}
