#pragma once

#include <QDialog>

#include <memory>

class DbConnection;
class WidgetsWhenShown;
namespace Ui {
class TClearCFCache;
}

// The clearing of the complete-spectacles cache: the frame list, the cached
// glazing configurations and pictures, and the complete-frame catalogue,
// each when checked, and says so when done. The dialog stays open until the
// operator closes it. Its widgets are made when it is first shown or first
// needed.
class TClearCFCache : public QDialog
{
    Q_OBJECT

public:
    explicit TClearCFCache(DbConnection &completeFrame, QWidget *parent = nullptr);
    ~TClearCFCache() override;

    // Makes the widgets unless made; true when they are there.
    bool ensureWidgets();
    void setVisible(bool visible) override;

    void GetTranslations();
    void BTDoClearClick();
    // The width that shows the whole title in the window's title bar.
    int TitleWidth(const QString &title) const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void makeWidgets();

    std::unique_ptr<Ui::TClearCFCache> ui;
    WidgetsWhenShown *m_widgets;
    DbConnection &m_completeFrame;
};
