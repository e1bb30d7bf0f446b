#pragma once

#include <QDialog>

#include <memory>

class DbConnection;
class WidgetsWhenShown;
namespace Ui {
class TLensSelector;
}

// The lens picker of the order entry: a lens type, a material and perhaps
// a refractive index narrow the catalogue to a list of product names; the
// chosen name is handed back in SelectedItem. Its widgets are made when it
// is first shown or first needed (ensureWidgets()).
class TLensSelector : public QDialog
{
    Q_OBJECT

public:
    TLensSelector(DbConnection &lensCatalogue, DbConnection &completeFrame, QWidget *parent = nullptr);
    ~TLensSelector() override;

    QString CFSF6id;      // set by the caller
    QString SelectedItem; // the chosen name, empty when none

    // Makes the widgets unless made; true when they are there.
    bool ensureWidgets();
    void setVisible(bool visible) override;

    void ListSelection();
    void BTSelectClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void makeWidgets();
    DbConnection &connection() const;

    std::unique_ptr<Ui::TLensSelector> ui;
    DbConnection &m_lens;
    DbConnection &m_frame;
    WidgetsWhenShown *m_widgets;
};
