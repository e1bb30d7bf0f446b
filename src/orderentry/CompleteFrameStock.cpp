/*
 * Turns a stock query into a decision about the row being saved. check acts only on a stock of
 * exactly 0; the substitutes 99 and 1 from stock therefore pass like real stock and leave the row
 * untouched. After a 0 the operator's choice decides which further columns are rewritten.
 */
#include "CompleteFrameStock.h"

#include "CalcServiceFailover.h"
#include "CustomerPassword.h"
#include "Helpers.h"
#include "Init.h"
#include "InstallSettings.h"
#include "OrderEntry.h"
#include "OrderEntryDialogs.h"
#include "SafeXml.h"
#include "ServiceAccess.h"
#include "TIniFile.h"

#include <stdexcept>

using namespace Qt::StringLiterals;

CompleteFrameStock::CompleteFrameStock(OrderEntry &entry)
    : m_entry(entry)
{
}

int CompleteFrameStock::stock() const
{
    const TIniFile *ini = m_entry.context().ini;
    const QString config = Init::ConfigName;
    if (!ini || ini->ReadString(config, u"Kundengruppencode"_s, {}) != u"BrellinoKV")
        return 99;
    const QString frameCode = GetNodeText(FindNodeByName(m_entry.state().CFFrameNode, u"framecode"_s));
    if (frameCode.isEmpty())
        return 99;
    try {
        // A missing service, an unreadable answer and any std::exception on the way all end in the
        // catch below, so check needs no error handling.
        const auto service = GetCalcService(10 * Init::ServiceTimeout);
        if (!service)
            throw std::runtime_error("no calculation service answers");
        const QString password =
            CustomerPassword(ini, config, InstallSettings::value(u"DefaultCustomerPassword"_s));
        const int customer = StrToIntSafe(ini->ReadString(config, u"Kundennr"_s, u"9999999"_s));
        const QString answer = service->GetFrameStockValue(GetSupplierShortCode(Init::ActiveSupplier), customer,
                                                           password, frameCode);
        QDomDocument doc;
        QString error;
        if (!ParseXmlSafely(answer.toUtf8(), doc, &error))
            throw std::runtime_error(error.toStdString());
        // an answer without value reads as none in stock
        return StrToIntSafe(GetNodeText(FindNodeByName(doc, u"value"_s)));
    } catch (const std::exception &) {
        // an order is never held up by the stock query: unknown counts as in stock
        return 1;
    }
}

void CompleteFrameStock::addWorkshop(QVariantMap &row, const QString &side, const QVariantMap &stored)
{
    // With RZU1 holding another code and RZU2 empty, RZU2 and RZU2BEZ are filled and the loop
    // ends. Finding WorkshopCode counts as a match, so saving again takes no second slot.
    for (int slot = 1; slot <= 5; ++slot) {
        const QString code = side + u"ZU"_s + QString::number(slot);
        // a column the save does not write keeps what the stored row holds
        const QString held = (row.contains(code) ? row : stored).value(code).toString();
        if (held.isEmpty() || held == WorkshopCode) {
            row.insert(code + u"BEZ"_s, WorkshopName);
            row.insert(code, WorkshopCode);
            return;
        }
    }
}

void CompleteFrameStock::check(QVariantMap &row)
{
    if (stock() != 0)
        return;
    const int selection = m_entry.context().dialogs ? m_entry.context().dialogs->KBOutOfStock() : 0;
    // Runs for every choice, also 0 when there are no dialogs. The columns are set empty rather
    // than removed, because a column absent from the row would keep its stored value.
    for (const QString &column : {u"KBNUMMER"_s, u"KBFASSUNG"_s, u"SF6ID"_s})
        row.insert(column, QString());
    if (selection == 1) {
        const QVariantMap &stored = m_entry.state().QAuftrag.row;
        addWorkshop(row, u"R"_s, stored);
        addWorkshop(row, u"L"_s, stored);
    } else if (selection == 2) {
        row.insert(u"TRACERBIN"_s, QString());
        row.insert(u"TRACER128"_s, QString());
    }
}
