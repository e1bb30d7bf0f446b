#pragma once

#include <QDialog>

class DbConnection;
class QListWidget;
class QPushButton;
class WidgetsWhenShown;

// The favourite lens products: every product of the catalogue on the left,
// the favourites in their order on the right. Saving writes FAVLIST.TXT of
// the active supplier and reloads the start-up lists, so that the next new
// order offers the new favourites first.
class TFavList : public QDialog
{
    Q_OBJECT

public:
    explicit TFavList(DbConnection &lensCatalogue, QWidget *parent = nullptr);

    // made when the dialog is first shown; null until then
    QListWidget *ListBox1 = nullptr, *ListBox2 = nullptr;
    QPushButton *FavAdd = nullptr, *FavRenove = nullptr, *FavUp = nullptr, *FavDown = nullptr, *FavSave = nullptr,
                *FavCancel = nullptr;

    void GetTranslations();
    void FavAddClick();
    void FavRenoveClick();
    void FavUpClick();
    void FavDownClick();
    // Saves, reloads and closes; a file that cannot be written is shown to
    // the operator and the dialog stays open with its list.
    void FavSaveClick();

    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void makeWidgets();
    void move(int delta);

    DbConnection &m_catalogue;
    WidgetsWhenShown *m_widgets;
};
