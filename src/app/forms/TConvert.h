#pragma once

#include <QDialog>

#include <memory>

class QTimer;

namespace Ui {
class TConvert;
}

// The dialog of the one-shot data conversion. The caller enables Timer1
// and shows the dialog modally; the first tick runs the conversion, which
// writes its log into Memo1 and its progress into the two bars. A run that
// reaches its end closes the dialog; after a failure (shown in a message
// box) it stays open with its log until the operator closes it.
class TConvert : public QDialog
{
    Q_OBJECT

public:
    explicit TConvert(QWidget *parent = nullptr);
    ~TConvert() override;

    // Disabled until the caller enables it; interval 1000 ms.
    QTimer *const Timer1;

    void GetTranslations();

public slots:
    // The whole run, started by Timer1 (or the invisible Button1).
    void Button1Click();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    std::unique_ptr<Ui::TConvert> ui;
    bool m_running = false;
};
