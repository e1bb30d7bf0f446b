#pragma once

#include <QDialog>

#include <memory>

class QPlainTextEdit;

namespace Ui {
class TVersionhistory;
}

// The program's release notes, shown modally.
class TVersionhistory : public QDialog
{
    Q_OBJECT

public:
    explicit TVersionhistory(QWidget *parent = nullptr);
    ~TVersionhistory() override;

    QPlainTextEdit *Memo1 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::unique_ptr<Ui::TVersionhistory> ui;
};
