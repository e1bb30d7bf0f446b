#pragma once

#include "WebConnection.h"

#include <QDialog>

#include <memory>

class WidgetsWhenShown;
namespace Ui {
class TWebConfig;
}

// The internet-connection dialog: direct connection or dial-up entry, and
// passive FTP for the updates; "Testen" stores the settings and tries them.
// Opened modally by the main window's "WebUpdate Zugang" button.
class TWebConfig : public QDialog
{
    Q_OBJECT

public:
    explicit TWebConfig(QWidget *parent = nullptr);
    ~TWebConfig() override;

    WebConnectionTest &connectionTest() { return m_test; }

public slots:
    void RadioButtonClick();
    void Button1Click();
    void OKClick();
    void TestenClick();
    void reject() override;

    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void GetTranslations();
    void LoadSettings();
    bool StoreSettings();
    void setFieldsEnabled(bool direct);
    WebConnectionSettings fromFields() const;

    std::unique_ptr<Ui::TWebConfig> ui;
    WebConnectionTest m_test;
    bool m_testing = false;
    WidgetsWhenShown *m_widgets;
};
