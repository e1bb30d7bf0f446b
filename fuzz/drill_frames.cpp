// drillholes.xml of the drill-hole frame search: the frame table read from
// it and a search over every filter value it offers.
#include "DrillFrameTable.h"
#include "FuzzSupport.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    Fuzz::init(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    DrillFrameTable table;
    table.load(Fuzz::bytes(data, size));
    if (table.entries().size() > std::size_t(DrillFrameTable::Capacity))
        std::abort();
    const auto values = table.allValues();
    for (std::size_t f = 0; f < values.size(); ++f) {
        DrillFrameFilters filters;
        filters[f] = values[f].value(0);
        for (const QString &name : table.search(filters).names) {
            if (name.isEmpty())
                std::abort();
        }
    }
    return 0;
}
