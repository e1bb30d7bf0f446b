#pragma once

#include <QDialog>

#include <memory>

class DbConnection;
namespace Ui {
class TClearCFCache;
}

// The clearing of the complete-spectacles cache: the frame list, the cached
// glazing configurations and pictures, and the complete-frame catalogue,
// each when checked, and says so when done. The dialog stays open until the
// operator closes it.
class TClearCFCache : public QDialog
{
    Q_OBJECT

public:
    explicit TClearCFCache(DbConnection &completeFrame, QWidget *parent = nullptr);
    ~TClearCFCache() override;

    void GetTranslations();
    void BTDoClearClick();
    // The width that shows the whole title in the window's title bar.
    int TitleWidth(const QString &title) const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::unique_ptr<Ui::TClearCFCache> ui;
    DbConnection &m_completeFrame;
};
