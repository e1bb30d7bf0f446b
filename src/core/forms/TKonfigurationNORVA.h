#pragma once

#include <QDialog>

#include <functional>
#include <memory>

class MainDatabases;
class QRadioButton;
class TClearCFCache;
class TDataReorg;
class WidgetsWhenShown;
struct KonfigurationValues;
namespace Ui {
class TKonfigurationNORVA;
}

// What the configuration dialog uses of the main window.
struct KonfigurationMainWindow
{
    std::function<void()> GetTranslations; // after OK, so that a new language shows at once
    std::function<void(bool)> ReCalc; // after OK
    std::function<bool()> CompleteSpectaclesVisible; // its complete-spectacles button is shown
};

// The configuration dialog: the program-wide settings and those of the
// brand configuration. The controls are filled from ZK4.INI each time the
// dialog is shown and after one of the dialogs it opens has closed, and
// written only by OK, all at once; Cancel writes nothing. Only the
// price-view password is stored at once, by its own button. Its designer
// form is set up when the dialog is first shown or first used.
class TKonfigurationNORVA : public QDialog
{
    Q_OBJECT

public:
    explicit TKonfigurationNORVA(MainDatabases &databases, QWidget *parent = nullptr);
    ~TKonfigurationNORVA() override;

    void setMainWindow(KonfigurationMainWindow mainWindow);
    TDataReorg *dataReorg() const { return m_dataReorg; }
    TClearCFCache *clearCFCache() const { return m_clearCFCache; }

    void GetTranslations();
    void FormShow();
    void FormActivate();
    void OKClick();
    void OEKClick();
    void OVKClick();
    void SetPasswordClick();
    void AddCustClick();
    void LieferListeDblClick();
    void BTModemClick();
    void CB_ConnectionViaChange();
    void BTClearCFCacheClick();
    void BTDataReorgClick();

    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void makeWidgets();
    void priceModeClicked(QRadioButton *clicked, QRadioButton *other);
    // A masked input box; false when it was cancelled.
    bool askPassword(const QString &promptKey, QString *answer);
    bool askText(const QString &key, const QString &defaultText, bool masked, QString *answer);
    void showInvalidInput(const QString &control, const QString &messageKey);
    void showSettingsError(const QString &message);
    void fill(const KonfigurationValues &values);
    KonfigurationValues collect() const;

    std::unique_ptr<Ui::TKonfigurationNORVA> ui;
    WidgetsWhenShown *m_widgets;
    TDataReorg *m_dataReorg;
    TClearCFCache *m_clearCFCache;
    KonfigurationMainWindow m_mainWindow;
    bool m_loading = false;
};
