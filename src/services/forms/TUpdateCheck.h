#pragma once

#include "UpdateCheck.h"

#include <QDialog>
#include <QUrl>

#include <functional>
#include <memory>

class DbConnection;
class QTimer;
class TImport;
class TOUpdate;
class WidgetsWhenShown;

namespace Ui {
class TUpdateCheck;
}

// The daily update check's window: the software and the lens-catalogue row
// side by side with their update buttons, the supplier's banners on the
// left, progress below. Opened modally by the main window once a day and
// from its "Update Check" button; showing it starts the check.
class TUpdateCheck : public QDialog, private UpdateCheckView
{
    Q_OBJECT

public:
    // The lens-data connection stays the caller's (the main window's).
    explicit TUpdateCheck(DbConnection &lensCatalogue, QWidget *parent = nullptr);
    ~TUpdateCheck() override;

    // The windows the update buttons open (with Modus 1).
    void setUpdateWindows(TOUpdate *softwareUpdate, TImport *catalogueUpdate);
    // The main window's lock of its order buttons.
    void setLockOrderButtons(std::function<void()> lock) { m_check.lockOrderButtons = std::move(lock); }
    // Opens a banner's link or the information PDF (the desktop's handler
    // unless a test sets another).
    void setOpener(std::function<void(const QUrl &)> open) { m_open = std::move(open); }

    UpdateCheck &check() { return m_check; }
    QTimer *Timer1;
    QTimer *Timer2;

    void setVisible(bool visible) override;

public slots:
    void Timer1Timer();
    void Timer2Timer();
    void Btn01Click();
    void Btn02Click();
    void Btn03Click();
    void Image1Click();
    void BTInfoUpdateClick();
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormShow();

    void setChecking(bool checking) override;
    void setStatus(const QString &text) override;
    void addLine(const QString &text) override;
    void showRow(Row row, const UpdateRow &state) override;
    void showBanner(const TDisplayList &banner) override;
    void startBannerRotation() override;

    std::unique_ptr<Ui::TUpdateCheck> ui;
    UpdateCheck m_check;
    TOUpdate *m_softwareUpdate = nullptr;
    TImport *m_catalogueUpdate = nullptr;
    std::function<void(const QUrl &)> m_open;
    QString m_link;
    bool m_checking = false;
    WidgetsWhenShown *m_widgets;
};
