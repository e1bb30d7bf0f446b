#pragma once

#include "OnlineValidation.h"

#include <QDialog>

#include <functional>
#include <memory>

class QTimer;
class WidgetsWhenShown;

namespace Ui {
class TOnlineVali;
}

// The online-validation window: each showing runs the validation of the
// order entry's order once, shortly after the window is painted, through
// its three steps with their marks and the answer's error list.
class TOnlineVali : public QDialog, private OnlineValidationView
{
    Q_OBJECT

public:
    explicit TOnlineVali(QWidget *parent = nullptr);
    ~TOnlineVali() override;

    // The builder of the request of the next showings.
    void setRequestBuilder(std::function<QString()> build) { m_build = std::move(build); }

    QTimer *Timer1;

    void setVisible(bool visible) override;

public slots:
    void Timer1Timer();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void reset() override;
    void stepEnded(int step, bool ok) override;
    void addLine(const QString &line) override;
    void processEvents() override;

    std::unique_ptr<Ui::TOnlineVali> ui;
    std::function<QString()> m_build;
    WidgetsWhenShown *m_widgets;
};
