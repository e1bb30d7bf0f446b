#pragma once

#include <QString>

class ControlStore;
class QDomElement;
class OrderEntry;
struct OrderEntryState;

// The complete-frame page's frame choice: the chosen frame's stock, shown
// as the colour of the availability button and asked for by the operator.
class FrameChoice
{
public:
    explicit FrameChoice(OrderEntry &entry);

    // The stock query of the chosen frame: the number in stock, or that it
    // could not be asked. Nothing without a frame code.
    void BTFrameAvailClick();
    // The frame's stock from the service, 0 on any failure; the button lime
    // for a stock other than 0, light red for none, and the low-stock
    // message when MAIN/CFLOWLIMIT is set and the stock is below it.
    void showStock(const QString &frameCode);

    // The frame tree's choice and the continue step: filled by the frame choice.
    void TreeView1Change();
    void BTContinueCFClick();
    // The frame tree from the catalogue comes with the catalogue list; until
    // then both trees are emptied.
    void LoadCFList();
    // Choosing a tree's node by its catalogue item comes with the list too.
    void SelectTreeNode(const QString &tree, const QDomElement &item);

private:
    struct Login
    {
        QString manufacturer;
        int customer = 0;
        QString password;
    };
    Login login() const;
    // The answer's value of GetFrameStockValue; raises on every failure
    // (also for an installation without the customer password).
    QString stockValue(const QString &frameCode) const;

    OrderEntry &m_entry;
    OrderEntryState &m_state;
    ControlStore &m_c;
};
