#pragma once

#include "OrderStatusImport.h"

class DbConnection;

// What the status import after a sending run shows on the transmission
// form: its memo, its step bar (maximum = the number of entries, one step
// each) and its OK button, disabled while the import runs.
class StatusAfterSendingView : public OrderStatusImportView
{
public:
    virtual void setOkEnabled(bool enabled) { (void)enabled; }
};

enum class StatusAfterSendingResult {
    NotConfigured, // no customer password in the brand section: nothing asked
    NoService,     // no address of the calculation service answered
    NoData,        // the request failed, or the answer was empty or had no items; not confirmed
    NotXml,        // the answer could not be read (no XML, a DTD); not confirmed
    Failed,        // a database error: every update rolled back, not confirmed
    Confirmed,     // all entries processed and committed, confirmation sent (its failure only logged)
};

// Asks the calculation service for the order-status changes of the brand
// configuration's customer, writes each into its sent order (LIEFERDATUM,
// LIEFSTATUS of a row of that supplier in STATUS "S") and confirms the
// batch. An entry is matched by referenceNo (an equal AUFTNR, KOMMNR or
// KOMMTEXT first, else one that contains it, wildcards taken literally);
// when that names more than one order, by referenceNo2 the same way; an
// entry still ambiguous, or ambiguous without a referenceNo2, is skipped
// with a log line that is always written. All updates of one answer run in
// one transaction on either engine; a failed statement or commit rolls them
// back and the batch stays unconfirmed, so the service delivers it again.
// Any other error ends the import with a memo line and a log line. The OK
// button is enabled again on every path.
StatusAfterSendingResult ImportOrderStatus(DbConnection &orders, StatusAfterSendingView &view);
