// The calculation service's answer of base curves for the order entry's
// lists CBBaseR and CBBaseL.
#include "BaseCurves.h"
#include "ControlStore.h"
#include "FuzzSupport.h"
#include "OrderEntry.h"

#include <cstdlib>
#include <memory>

namespace {

std::unique_ptr<OrderEntry> entry;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    Fuzz::init(argc, argv);
    OrderEntryContext context;
    context.translate = [](const QString &key) { return key; };
    context.translationsOfKey = [](const QString &) { return QStringList(); };
    entry = std::make_unique<OrderEntry>(context);
    std::atexit([] { entry.reset(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString answer = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    ControlStore &c = entry->controls();
    c.setItems(QStringLiteral("CBBaseR"), {});
    c.setItems(QStringLiteral("CBBaseL"), {});
    const bool read = entry->baseCurves().ReadAnswer(answer);
    // three curves a side (minimal, current, maximal) or none
    for (const QString &list : {QStringLiteral("CBBaseR"), QStringLiteral("CBBaseL")}) {
        const qsizetype n = c.items(list).size();
        if (n != 0 && (n != 3 || !read))
            std::abort();
    }
    return 0;
}
