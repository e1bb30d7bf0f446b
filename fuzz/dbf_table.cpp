// dBASE tables of the older program's order files.
#include "DbfTable.h"
#include "FuzzSupport.h"
#include "IoError.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    Fuzz::init(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = Fuzz::writeInput(QStringLiteral("INPUT.DBF"), data, size);
    try {
        // An IoError from opening the table or moving between records ends in the outer catch, and
        // the input counts as handled.
        DbfTable table(path);
        int records = 0;
        // The cap ends the walk after 10000 records, whatever next reports.
        for (bool more = table.first(); more && records < 10000; more = table.next(), ++records) {
            for (int field = 0; field < table.fields().size(); ++field) {
                table.rawValue(field);
                // Each conversion has its own try, so a text refused with IoError still lets
                // integer run on the same field.
                try {
                    table.text(field);
                } catch (const IoError &) {
                }
                try {
                    table.integer(field);
                } catch (const IoError &) {
                }
            }
        }
    } catch (const IoError &) {
    }
    return 0;
}
