#pragma once

#include "ControlNames.h"

#include <QString>
#include <QVariantMap>

#include <functional>
#include <stdexcept>

class ControlStore;
class OrderEntry;
struct OrderEntryState;

// The order row could not be made from the form: the message names the
// field and the text it holds.
class OrderSaveError : public std::runtime_error
{
public:
    explicit OrderSaveError(const QString &message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {
    }
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

// The customer number of a deviating-delivery entry "number | name"; the
// empty text for an entry without "|".
QString DeliveryCustomerOf(const QString &entry);
// The colour code of a colour entry "name [code]"; the empty text without "[".
QString ColourCodeOf(const QString &entry);

// Saving the order on the form as one row of the order table, in two
// halves: the row is gathered from the form first (texts as the controls
// hold them, numbers as the numbers their texts denote, with two decimals;
// an emptied number column as NULL), then stored in one transaction. A new
// order or a copy is inserted under the next order number (the number is
// drawn and the row inserted under one lock); an edited order is updated by
// its number, in the table it was read from, in the columns the save writes
// and no others. Only a stored row moves the number into the form, writes
// MAIN/AUFTRAGSNR and the new order's log line and refreshes the list.
class OrderSaving
{
public:
    explicit OrderSaving(OrderEntry &entry);

    enum class Result {
        Saved,
        NoLensCode, // neither lens has a code: the operator is told, nothing is stored
        Failed,     // the row could not be made or stored: the operator is told, nothing is stored
    };

    // The row of the form, keyed by column; AUFTNR only for an edit. Runs
    // the lens-choice handlers first and may put the thickness-optimisation
    // code into a free option slot. Throws OrderSaveError.
    QVariantMap GatherRow(bool Draft);
    // Gathers and stores; the form stays as it is (its callers close it).
    Result SaveOrder(bool Draft);
    // "Als Entwurf speichern": nothing in the archive view or the stock
    // grid; otherwise the lens handlers of both sides, the save as a draft,
    // and the form closes once the row is stored.
    void BTSaveAsDraftClick();

    // The individual fitting-parameter columns of one side for the page
    // IndivTyp into the row (an emptied column as NULL; the columns the
    // page leaves alone not set).
    void IndividualColumns(Side side, QVariantMap &row) const;

    // The complete-frame stock check of a complete-spectacles order; runs
    // while the row is gathered, before any lock is taken. False stops the
    // save with nothing stored. Unset: the order counts as in stock.
    std::function<bool(QVariantMap &row)> completeFrameStockCheck;

    // The text written for a date column: dd.MM.yyyy.
    static QString DateText();

    // The thickness optimisation's code of the side into the first free
    // option slot (when it is ticked and shown and no slot holds it yet).
    void thicknessOptimisation(Side side);

private:
    void runLensHandlers();
    void header(QVariantMap &row) const;
    void lens(Side side, QVariantMap &row) const;
    void thickness(Side side, int pieces, QVariantMap &row) const;
    void orderColumns(bool Draft, QVariantMap &row) const;
    void shape(QVariantMap &row);
    void calculation(QVariantMap &row) const;
    void fitTexts(QVariantMap &row) const;
    int store(const QVariantMap &row);
    void afterStore(int number);

    OrderEntry &m_entry;
    OrderEntryState &m_state;
    ControlStore &m_c;
};
