#pragma once

#include <QDialog>

#include <memory>

class DbConnection;
namespace Ui {
class TLensSelector;
}

// The lens picker of the order entry: a lens type, a material and perhaps
// a refractive index narrow the catalogue to a list of product names; the
// chosen name is handed back in SelectedItem.
class TLensSelector : public QDialog
{
    Q_OBJECT

public:
    TLensSelector(DbConnection &lensCatalogue, DbConnection &completeFrame, QWidget *parent = nullptr);
    ~TLensSelector() override;

    QString CFSF6id;      // set by the caller
    QString SelectedItem; // the chosen name, empty when none

    void ListSelection();
    void BTSelectClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    DbConnection &connection() const;

    std::unique_ptr<Ui::TLensSelector> ui;
    DbConnection &m_lens;
    DbConnection &m_frame;
};
