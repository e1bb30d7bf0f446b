#pragma once

#include <QDialog>

#include <memory>

class DbConnection;
class QTreeWidget;
struct TanTreeNode;
class WidgetsWhenShown;

namespace Ui {
class TTANInfos;
}

// The TAN tables as two trees: TANs with the articles of their action, and
// actions with their TANs. Reloading asks the calculation service for the
// tables again. Its designer form is set up when it is first shown.
class TTANInfos : public QDialog
{
    Q_OBJECT

public:
    // The lens-catalogue connection stays the caller's (the main window's).
    explicit TTANInfos(DbConnection &catalogue, QWidget *parent = nullptr);
    ~TTANInfos() override;

    void setVisible(bool visible) override;

public slots:
    void ReloadTANClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showTrees(bool withNames);
    static void fillTree(QTreeWidget *tree, const TanTreeNode &root);

    std::unique_ptr<Ui::TTANInfos> ui;
    DbConnection &m_catalogue;
    WidgetsWhenShown *m_widgets;
};
