#pragma once

#include <QDialog>

#include <memory>

class MainDatabases;
class WidgetsWhenShown;
namespace Ui {
class TDataReorg;
}

// The data reorganisation: removes the copies of sent order files,
// compacts the catalogue databases and thins out the order archive, each
// when checked, and says so when done. The options that need SQLite are
// disabled on MySQL, where they would do nothing. The dialog stays open
// until the operator closes it; the check boxes and edits keep what was set.
// Its widgets are made when it is first shown or first needed.
class TDataReorg : public QDialog
{
    Q_OBJECT

public:
    explicit TDataReorg(MainDatabases &databases, QWidget *parent = nullptr);
    ~TDataReorg() override;

    // Makes the widgets unless made; true when they are there.
    bool ensureWidgets();
    void setVisible(bool visible) override;

    void GetTranslations();
    void BTDoReorgClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void makeWidgets();
    void FormShow();

    std::unique_ptr<Ui::TDataReorg> ui;
    WidgetsWhenShown *m_widgets;
    MainDatabases &m_databases;
};
