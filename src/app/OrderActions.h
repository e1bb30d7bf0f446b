#pragma once

#include <QSqlRecord>
#include <QString>

#include <functional>
#include <optional>

class DbConnection;
class TIniFile;

// What the order list's popup menu does to one order: delete, park or
// activate, archive, copy and export its shape. Every action first reads
// the order again by its number in the table of the view (AUFTRAEGE, or
// ARCHIV in the archive view): another workstation may have deleted or
// archived it since the list was read. An order that is gone gives a
// message naming it, and nothing changes.
//
// Questions go through MessageBox; the count of copies through the hook.
// The actions that change rows write their always-on log lines.
class OrderActions
{
public:
    enum class Outcome {
        Done,          // the rows were changed (or the file written)
        Cancelled,     // the operator said no
        NotApplicable, // not for this view or status: nothing done, no message
        Gone,          // the order is no longer there: message shown
        Refused,       // a check failed: message shown
    };

    struct Hooks
    {
        // The multi-copy box: its answer, or nothing when cancelled.
        std::function<std::optional<QString>()> askCopyCount;
        // The text of a translation key.
        std::function<QString(const QString &key)> translate;
    };

    // The most copies one multi-copy makes.
    static constexpr int kMaxCopies = 99;

    OrderActions(DbConnection &orders, Hooks hooks);

    // "ARCHIV" in the archive view, else "AUFTRAEGE".
    static QString tableOf(bool archiveView);

    // Whether the order is still in the view's table and not marked
    // deleted; when not, the message is shown.
    bool stillThere(bool archiveView, int auftnr);

    // Where the edit action opens the order: the table and number, and
    // whether it is a goods order. Nothing when the order is gone, or when
    // it is a goods order whose goods list is no XML (the message names
    // the order; the goods form would show an empty order).
    struct EditTarget
    {
        QString table;
        int auftnr = 0;
        bool goods = false;
    };
    std::optional<EditTarget> editTarget(bool archiveView, int auftnr);

    // Marks the order deleted in the table shown, after the operator said
    // yes.
    Outcome deleteOrder(bool archiveView, int auftnr);
    // Open "O" becomes parked "P" and parked becomes open; other statuses
    // and the archive view are left alone.
    Outcome toggleParking(bool archiveView, int auftnr);
    // A sent "S" order is copied into ARCHIV and marked deleted in
    // AUFTRAEGE, in one transaction. An order number already in ARCHIV is
    // refused, so an order is never archived twice.
    Outcome archive(bool archiveView, int auftnr);

    // A copy of the order as a new order in AUFTRAEGE: open (a draft stays
    // a draft), dated today, without delivery status and send data. The
    // number is drawn when the copy is stored. Returns the new number, or
    // nothing when the source is gone.
    std::optional<int> copy(bool archiveView, int auftnr);
    // Asks for the count and makes that many copies of the same source
    // (none for a cancelled box, a count below 1 or a text; at most
    // kMaxCopies). Returns the count made, or nothing when none was made.
    std::optional<int> multiCopy(bool archiveView, int auftnr);

    // The order's frame shape for the edger's program: WecoFormTracer.txt in
    // the folder, one OMA record of the right side with its drill holes and
    // the bridge width. An empty folder setting or an order without a
    // shape writes nothing and shows nothing; a missing or unwritable
    // folder or a shape that cannot be read gives a message and leaves any
    // earlier file alone.
    Outcome exportShape(bool archiveView, int auftnr, const QString &folderSetting);

    static QString exportFileName() { return QStringLiteral("WecoFormTracer.txt"); }

private:
    QString tr(const QString &key) const;
    void showGone(int auftnr);
    // The whole row by its number in the view's table; nothing (and the
    // message) when it is gone.
    std::optional<QSqlRecord> readRow(bool archiveView, int auftnr);
    int insertCopy(const QString &logTag, int auftnr, const QSqlRecord &source);

    DbConnection &m_orders;
    Hooks m_hooks;
};
