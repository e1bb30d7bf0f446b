#pragma once

#include <QDialog>

class DbConnection;
class QListWidget;
class QPushButton;

// The favourite lens products: every product of the catalogue on the left,
// the favourites in their order on the right. Saving writes FAVLIST.TXT of
// the active supplier and reloads the start-up lists, so that the next new
// order offers the new favourites first.
class TFavList : public QDialog
{
    Q_OBJECT

public:
    explicit TFavList(DbConnection &lensCatalogue, QWidget *parent = nullptr);

    QListWidget *ListBox1, *ListBox2;
    QPushButton *FavAdd, *FavRenove, *FavUp, *FavDown, *FavSave, *FavCancel;

    void GetTranslations();
    void FavAddClick();
    void FavRenoveClick();
    void FavUpClick();
    void FavDownClick();
    // Saves, reloads and closes; a file that cannot be written is shown to
    // the operator and the dialog stays open with its list.
    void FavSaveClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void move(int delta);

    DbConnection &m_catalogue;
};
