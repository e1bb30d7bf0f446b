// The texts of a stored order row and of the service that the order entry's
// loading reads: a DigiShape document into a shape table, and the answer
// naming a complete-frame data set.
#include "CompleteFrameDataCheck.h"
#include "FuzzSupport.h"
#include "StoredOrderLoader.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    Fuzz::init(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    ShapeTable table = MakeShapeTable(1001);
    StoredOrderLoader::ReadDigiShape(text, table);
    if (table.size() != 1001)
        std::abort();
    const QStringList pieces = CompleteFrameDataCheck::AnswerPieces(text);
    if (pieces.size() > 11)
        std::abort();
    for (const QString &piece : pieces) {
        if (CompleteFrameDataCheck::IsBareDataSetId(piece) && (piece.contains(u'/') || piece.contains(u"..")))
            std::abort();
        CompleteFrameDataCheck::IsWebAddress(piece);
    }
    return 0;
}
