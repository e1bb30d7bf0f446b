#pragma once

#include <QDialog>

#include <memory>

class QPlainTextEdit;
class WidgetsWhenShown;

namespace Ui {
class TVersionhistory;
}

// The program's release notes, shown modally. Its widgets are made when it
// is first shown or first needed; until then Memo1 is null.
class TVersionhistory : public QDialog
{
    Q_OBJECT

public:
    explicit TVersionhistory(QWidget *parent = nullptr);
    ~TVersionhistory() override;

    // Makes the widgets unless made; true when they are there.
    bool ensureWidgets();
    void setVisible(bool visible) override;

    QPlainTextEdit *Memo1 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void makeWidgets();

    std::unique_ptr<Ui::TVersionhistory> ui;
    WidgetsWhenShown *m_widgets;
};
