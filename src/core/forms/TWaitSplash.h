#pragma once

#include <QDialog>

#include <memory>

class QLabel;

namespace Ui {
class TWaitSplash;
}

// The wait window of long steps: two lines of text, borderless and on top.
// A caller sets Panel1 and Panel2, shows it, works and hides it again;
// showing it lets it paint before the caller goes on.
class TWaitSplash : public QDialog
{
    Q_OBJECT

public:
    explicit TWaitSplash(QWidget *parent = nullptr);
    ~TWaitSplash() override;

    QLabel *Panel1 = nullptr;
    QLabel *Panel2 = nullptr;

    void setVisible(bool visible) override;

private:
    std::unique_ptr<Ui::TWaitSplash> ui;
};
