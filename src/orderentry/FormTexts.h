#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class ControlStore;
class OrderEntry;
struct OrderEntryState;

// The texts of the order-entry form in the current language: captions,
// pages, labels, boxes and buttons, the fixed choice lists, hints and the
// grey placeholders; the language of the three calculation controls; and
// which side's column stands left on the calculation page.
//
// Run by the showing of a new order and by the loading of a stored one
// (registered as "GetTranslations"); running it again gives the same texts
// and lists. A key without a text shows the lookup's fallback.
class FormTexts
{
public:
    explicit FormTexts(OrderEntry &entry);

    void GetTranslations();

    // What a key feeds.
    struct Target
    {
        enum class What { Text, Hint, Placeholder };
        QString key;
        QStringList controls;
        What what = What::Text;
    };
    static const QList<Target> &Targets();

    // A fixed list: its items from the keys in order ("" for an empty item).
    struct ListFill
    {
        QStringList lists;
        QStringList keys;
        bool textToFirstItem = false;
    };
    static const QList<ListFill> &Lists();

    // Every key the routine reads.
    static QStringList Keys();

private:
    void placeSides();

    OrderEntry &m_entry;
    OrderEntryState &m_state;
    ControlStore &m_c;
};
