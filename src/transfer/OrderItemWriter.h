#pragma once

#include "B2bRezod.h"
#include "OrderRowTerms.h"

#include <QString>

#include <functional>

class DbConnection;
class TIniFile;

// What the order item of a stored row depends on besides the row.
struct OrderItemContext
{
    QString supplier;   // the active supplier (manufacturer, drill x sign, relation texts, frame model)
    QString tracerType; // the workstation tracer's name in order documents
    // Whether the lens (code, complete-frame data-set id trimmed) offers
    // the order option of that number.
    std::function<bool(const QString &lensCode, const QString &sf6Id, int option)> hasOption;
    // The caption of a translation key as the order entry stored it.
    std::function<QString(const QString &key)> tr;
};

// The order options of the catalogues: the complete-frame catalogue for a
// row with a data-set id, else the standard lens catalogue.
std::function<bool(const QString &, const QString &, int)> CatalogueOrderOptions(DbConnection &lensCatalogue,
                                                                                 DbConnection &completeFrame);

// The name in order documents of the tracer numbered by TracerModell of the
// workstation's section (default 0): the last slot of the tracer table with
// that number, "Unknown" when none has it.
QString WorkstationTracerType(const TIniFile &ini, const QString &computerName);

// Appends the item of the row to the document's items. The counter goes up
// by one for each lens and for a stock-lens line; the sent list gains ","
// and the padded order number. A shape that does not give an upload record
// throws OrderItemError naming the order; nothing is appended then.
void WriteOrderItem(const OrderRowTerms &row, const OrderItemContext &context, B2bRezod::Document &document,
                    int &counter, QString &sentList);

class OrderItemError : public std::runtime_error
{
public:
    explicit OrderItemError(const QString &message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {
    }
    const QString &message() const { return m_message; }

private:
    QString m_message;
};
