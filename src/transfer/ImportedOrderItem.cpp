#include "ImportedOrderItem.h"

#include "DbConnection.h"
#include "TIniFile.h"

ImportedDocumentHeader ReadImportedDocumentHeader(const QDomElement &header)
{
    (void)header;
    return {};
}

ImportedItemRows ImportOrderItemRows(const QDomElement &item, int position, const ImportedDocumentHeader &header,
                                     DbConnection &catalogue, const CompleteFrameResult &completeFrame,
                                     const ImportedItemSettings &settings)
{
    (void)item;
    (void)position;
    (void)header;
    (void)catalogue;
    (void)completeFrame;
    (void)settings;
    return {};
}

std::vector<int> StoreImportedOrderRows(DbConnection &orders, const ImportedItemRows &rows, TIniFile &ini,
                                        const ImportedItemSink &sink)
{
    (void)orders;
    (void)rows;
    (void)ini;
    (void)sink;
    return {};
}
