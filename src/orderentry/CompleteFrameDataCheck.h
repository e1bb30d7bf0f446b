#pragma once

#include "CompleteFrameCatalogue.h"

#include <QString>
#include <QStringList>

class OrderEntry;
struct OrderEntryContext;
class TIniFile;
struct TransferResult;

// The shared complete-frame catalogue as the order entry uses it: its
// INI, complete-frame connection, texts, wait window and cursor, and the
// service login of the configuration.
CompleteFrameCatalogue OrderEntryCFCatalogue(const OrderEntry &entry);
// The service login of the complete-frame calls: the configuration's
// supplier code, its customer number (Kundennr, default 9999999) and
// password (KundenID, else the installation's default password).
CompleteFrameCatalogue::Login CompleteFrameLogin(const TIniFile *ini);

// The mouse cursor of the order entry through its context (the
// application's override cursor when the context brings none).
Qt::CursorShape OrderEntryCursor(const OrderEntryContext &context);
void SetOrderEntryCursor(const OrderEntryContext &context, Qt::CursorShape shape);

// A slow step of the order entry: remembers the cursor and shows the
// hourglass and the wait window with its two lines; puts both back when it
// ends, however it ends.
class OrderEntryWaitStep
{
public:
    OrderEntryWaitStep(const OrderEntryContext &context, const QString &line1, const QString &line2);
    ~OrderEntryWaitStep();
    OrderEntryWaitStep(const OrderEntryWaitStep &) = delete;
    OrderEntryWaitStep &operator=(const OrderEntryWaitStep &) = delete;

private:
    const OrderEntryContext &m_context;
    Qt::CursorShape m_cursor;
};

// The check of a stored complete-spectacles order's lens-data set when the
// order is loaded: the order's right lens code must be in a data set the
// complete-frame catalogue holds. When the stored set lacks it, the
// calculation service names the set that is current for the glazing
// offer; a set missing locally is downloaded as a ZIP into CFCache and
// imported. Every failure is silent (logged): the order keeps its own set
// and the loading goes on.
//
// A data-set id from the service is taken only when it is a bare file
// name, and its address only when it is an http or https address; without
// one nothing is downloaded.
class CompleteFrameDataCheck
{
public:
    explicit CompleteFrameDataCheck(OrderEntry &entry);

    // lensCode and rowSF6ID are the row's RGLASCODE and SF6ID; the state's
    // CFSF6id and CFGlasingCode are set. Leaves the data set to use in
    // CFSF6id.
    void run(const QString &lensCode, const QString &rowSF6ID);

    // The answer of the service split at ";" into at most eleven trimmed
    // pieces (the rest stays in the eleventh).
    static QStringList AnswerPieces(const QString &answer);
    // Whether a data-set id can name a file in CFCache.
    static bool IsBareDataSetId(const QString &id);
    // Whether an address is an http or https address with a host.
    static bool IsWebAddress(const QString &address);

private:
    bool lensPresent(const QString &lensCode) const;
    QString askService(const QString &rowSF6ID, QString &baseAddress);
    void fetchAndImport(const QString &baseAddress);

    OrderEntry &m_entry;
};
