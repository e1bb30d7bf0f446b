/*
 * Sets up a working OrderEntry on the scratch catalogue and opens orders in it. The constructor
 * clears the Init lists, sets a few Init values, creates the INI file object and only then the
 * entry, because makeContext hands on the bare ini pointer. The methods that open or load an order
 * prepare the state first and call FormShow last.
 */
#include "OrderEntryHarness.h"

#include "FormSetup.h"
#include "Init.h"
#include "NewOrder.h"
#include "StartupLists.h"
#include "StoredOrderLoader.h"
#include "TanTables.h"
#include "TracerModels.h"

#include <QDir>
#include <QDirIterator>

using namespace Qt::StringLiterals;

namespace {

// Init is shared by the whole process, so lists left by one test would reach the next; hence the
// call at both ends of a harness.
void clearProgramLists()
{
    Init::FavList.clear();
    Init::StockLensCodes.clear();
    Init::DeliveryCustomerList.clear();
    Init::TanList.clear();
    Init::TanActions.clear();
    Init::ArchiveMode = false;
    Init::UseOrderOptionsTable = false;
}

} // namespace

OrderEntryHarness::OrderEntryHarness(DbEngine engine, OrderEntryCatalogue::Kind kind, const QString &languageId)
    : catalogue(engine, kind)
    , translations(languageId)
{
    clearProgramLists();
    Init::StockLensCodes = OrderEntryCatalogue::stockCodes();
    Init::ComputerName = u"WS1"_s;
    Init::ConfigName = u"NORVA"_s;
    Init::ActiveSupplier = u"NORVA"_s;
    FillTracerTable();
    ini = std::make_unique<TIniFile>(dir.filePath(u"ZK4.INI"_s));
    entry = std::make_unique<OrderEntry>(makeContext());
}

// The pointers are not owned and the hooks capture this, so an entry made with the context must
// not outlive the harness.
OrderEntryContext OrderEntryHarness::makeContext()
{
    OrderEntryContext context;
    context.orders = catalogue.orders.get();
    context.lensCatalogue = catalogue.lens.get();
    context.completeFrame = catalogue.frame.get();
    context.ini = ini.get();
    context.closeForm = [this] { ++closeRequests; };
    context.ReCalc = [this](bool) { ++reCalcs; };
    context.ArchiveMode = [this] { return archive; };
    return context;
}

OrderEntryHarness::~OrderEntryHarness()
{
    // The entry goes first, while the lists it works with are still filled.
    entry.reset();
    clearProgramLists();
}

void OrderEntryHarness::openNew(bool completeSpectacles, bool stock)
{
    entry->newOrder().prepare(completeSpectacles, stock);
    entry->setup().FormShow();
}

void OrderEntryHarness::openStored(quint8 mode)
{
    state().Modus = mode;
    entry->setup().FormShow();
}

void OrderEntryHarness::loadStored(const QVariantMap &row)
{
    catalogue.addOrder(row);
    state().QAuftrag.table = u"AUFTRAEGE"_s;
    state().QAuftrag.auftnr = row.value(u"AUFTNR"_s).toInt();
    state().QAuftrag.open(*catalogue.orders);
    StoredOrderLoader(*entry).load();
    entry->setup().FormShow();
}

QStringList ProgramFilesButIniAndLog()
{
    QStringList names;
    QDirIterator it(Init::ProgramDir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString name = QDir(Init::ProgramDir).relativeFilePath(it.next());
        // Names are relative to the program folder, so ZK4.INI is skipped only at the top; one in
        // a subfolder stays listed.
        if (name != u"ZK4.INI" && name != Init::LogFileName.mid(1))
            names.append(name);
    }
    names.sort();
    return names;
}
