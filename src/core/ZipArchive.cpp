/*
 * Extracts a ZIP archive into a folder in two passes over its entries. The first pass only reads
 * names and declared sizes and refuses the whole archive at the first one that breaks a rule; the
 * second writes the files, holding each entry to the size the first pass recorded. The libzip
 * functions are reached through a table of pointers filled on first use, so the load error has to
 * be checked before any of them is called. Archive and entry handles are closed by their smart
 * pointers on every way out, and failures travel up as texts.
 */
#include "ZipArchive.h"

#include "Paths.h"
#include "SharedLibrary.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <zip.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The archive library, loaded by the first archive rather than with the
// program (and with it the digest library it brings).
struct ZipLibrary
{
    // The pointers take their types from zip.h, so a call through them is checked by the compiler
    // like a direct one. They are null until resolved.
    decltype(&::zip_discard) discard = nullptr;
    decltype(&::zip_fclose) fileClose = nullptr;
    decltype(&::zip_error_init_with_code) errorInitWithCode = nullptr;
    decltype(&::zip_error_strerror) errorStrerror = nullptr;
    decltype(&::zip_error_fini) errorFini = nullptr;
    decltype(&::zip_fopen_index) fopenIndex = nullptr;
    decltype(&::zip_strerror) archiveError = nullptr;
    decltype(&::zip_fread) fileRead = nullptr;
    decltype(&::zip_file_strerror) fileStrerror = nullptr;
    decltype(&::zip_open) openArchive = nullptr;
    decltype(&::zip_get_num_entries) getNumEntries = nullptr;
    decltype(&::zip_get_name) getName = nullptr;
    decltype(&::zip_stat_init) statInit = nullptr;
    decltype(&::zip_stat_index) statIndex = nullptr;
    // why it could not be loaded; empty once it is
    QString error;
};

// Loaded once for the whole process (thread-safe).
const ZipLibrary &zipLibrary()
{
    // The result of the one attempt is kept, a failure included: later calls get the same error
    // text and do not try to load again.
    static const ZipLibrary loaded = [] {
        // libzip's library name (its interface version)
        return LoadLibraryFunctions<ZipLibrary>("libzip.so.4", [](SharedLibrary &library, ZipLibrary &api) {
            library.resolve("zip_discard", api.discard);
            library.resolve("zip_fclose", api.fileClose);
            library.resolve("zip_error_init_with_code", api.errorInitWithCode);
            library.resolve("zip_error_strerror", api.errorStrerror);
            library.resolve("zip_error_fini", api.errorFini);
            library.resolve("zip_fopen_index", api.fopenIndex);
            library.resolve("zip_strerror", api.archiveError);
            library.resolve("zip_fread", api.fileRead);
            library.resolve("zip_file_strerror", api.fileStrerror);
            library.resolve("zip_open", api.openArchive);
            library.resolve("zip_get_num_entries", api.getNumEntries);
            library.resolve("zip_get_name", api.getName);
            library.resolve("zip_stat_init", api.statInit);
            library.resolve("zip_stat_index", api.statIndex);
        });
    }();
    return loaded;
}

// The deleter runs only for a non-null handle, which exists only once the library is loaded.
// Discarding closes the archive without writing anything back, which suits one opened for reading.
struct ArchiveCloser
{
    void operator()(zip_t *archive) const { zipLibrary().discard(archive); }
};
struct EntryCloser
{
    void operator()(zip_file_t *entry) const { zipLibrary().fileClose(entry); }
};
using ArchivePtr = std::unique_ptr<zip_t, ArchiveCloser>;
using EntryPtr = std::unique_ptr<zip_file_t, EntryCloser>;

// The text belongs to the error object, so it is copied into a QString before errorFini releases
// it.
QString openErrorText(int code)
{
    zip_error_t error;
    zipLibrary().errorInitWithCode(&error, code);
    const QString text = QString::fromUtf8(zipLibrary().errorStrerror(&error));
    zipLibrary().errorFini(&error);
    return text;
}

// Always returns false, so that a caller can set the reason and leave in one return statement.
bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

// Copies one entry to a new file in blocks of up to 64 KB. On failure why is set, and a file
// already begun stays where it is with what was written so far. The entry handle closes on return,
// before the caller's archive handle does.
bool extractEntry(zip_t *archive, zip_uint64_t index, zip_uint64_t declaredSize, const QString &target, QString *why)
{
    EntryPtr entry(zipLibrary().fopenIndex(archive, index, 0));
    if (!entry) {
        *why = QString::fromUtf8(zipLibrary().archiveError(archive));
        return false;
    }
    QFile file(target);
    // NewOnly makes the open fail when the name already exists, so the check and the creation are
    // one step.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        *why = file.errorString();
        return false;
    }
    char buffer[64 * 1024];
    zip_uint64_t written = 0;
    for (;;) {
        const zip_int64_t got = zipLibrary().fileRead(entry.get(), buffer, sizeof buffer);
        if (got < 0) {
            *why = QString::fromUtf8(zipLibrary().fileStrerror(entry.get()));
            return false;
        }
        if (got == 0)
            break;
        // Counted before the block is written, so the file never grows past the declared size.
        // With 100 bytes declared and a first block of 150, the entry fails with nothing written.
        written += zip_uint64_t(got);
        if (written > declaredSize) {
            *why = u"it holds more than the %1 bytes it declares"_s.arg(declaredSize);
            return false;
        }
        if (file.write(buffer, got) != got) {
            *why = file.errorString();
            return false;
        }
    }
    // QFile buffers what it is given, so a full disk may show only here; the close in the
    // destructor could not report it.
    if (!file.flush()) {
        *why = file.errorString();
        return false;
    }
    return true;
}

} // namespace

bool ExtractZipArchive(const QString &archivePath, const QString &folder, QStringList *entryNames, QString *error,
                       const ZipLimits &limits)
{
    // Cleared first and filled only after the last entry, so after a failure the list is empty
    // even if some files were written.
    if (entryNames)
        entryNames->clear();
    if (!zipLibrary().error.isEmpty())
        return fail(error,
            u"The archive %1 cannot be opened: the ZIP library cannot be loaded: %2"_s.arg(
                archivePath, zipLibrary().error));
    int code = 0;
    // ZIP_CHECKCONS has libzip run additional consistency checks on the archive and refuse it when
    // they fail. The reason arrives in code, as there is no archive handle to ask.
    ArchivePtr archive(
        zipLibrary().openArchive(QFile::encodeName(archivePath).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code));
    if (!archive)
        return fail(error, u"The archive %1 cannot be opened: %2"_s.arg(archivePath, openErrorText(code)));

    const zip_int64_t count = zipLibrary().getNumEntries(archive.get(), 0);
    // Both lists are filled in step with the entry index, so names[i] and sizes[i] belong to entry
    // i in the second pass.
    QStringList names;
    QList<zip_uint64_t> sizes;
    zip_uint64_t total = 0;
    QSet<QString> seen;
    for (zip_int64_t i = 0; i < count; ++i) {
        const char *raw = zipLibrary().getName(archive.get(), zip_uint64_t(i), 0);
        // A name that cannot be read becomes an empty one and goes through the same check as the
        // others.
        const QString name = raw ? QString::fromUtf8(raw) : QString();
        if (!IsBareFileName(name))
            return fail(error, u"The archive %1 holds the entry \"%2\", which is not a plain file name; "
                               u"nothing was extracted"_s.arg(archivePath, name));
        // "Lens.dat" and "LENS.DAT" give the same key, since they would be one file on a file
        // system that ignores case.
        const QString key = name.toUpper();
        if (seen.contains(key))
            return fail(error, u"The archive %1 holds the entry \"%2\" twice; nothing was extracted"_s.arg(
                                   archivePath, name));
        seen.insert(key);
        names.append(name);

        zip_stat_t stat;
        zipLibrary().statInit(&stat);
        // The size field means something only when its flag is set in valid, so an entry without
        // the flag is refused rather than taken as empty.
        if (zipLibrary().statIndex(archive.get(), zip_uint64_t(i), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
            return fail(error, u"The archive %1 does not say how large its entry \"%2\" is; nothing was extracted"_s.arg(
                                   archivePath, name));
        if (stat.size > zip_uint64_t(limits.maxEntryBytes))
            return fail(error, u"The entry \"%1\" of the archive %2 is larger than %3 MB; nothing was extracted"_s.arg(
                                   name, archivePath).arg(limits.maxEntryBytes >> 20));
        // The sum cannot overflow: it was within the total limit before, and the entry just passed
        // its own. With the default limits four entries of 256 MB make exactly 1024 MB and pass;
        // one further byte refuses the archive.
        total += stat.size;
        if (total > zip_uint64_t(limits.maxTotalBytes))
            return fail(error, u"The archive %1 holds more than %2 MB; nothing was extracted"_s.arg(archivePath).arg(
                                   limits.maxTotalBytes >> 20));
        sizes.append(stat.size);
    }

    const QDir target(folder);
    for (zip_int64_t i = 0; i < count; ++i) {
        QString why;
        if (!extractEntry(archive.get(), zip_uint64_t(i), sizes[i], target.filePath(names[i]), &why))
            return fail(error, u"The entry %1 of the archive %2 cannot be extracted: %3"_s.arg(
                                   names[i], archivePath, why));
    }
    if (entryNames)
        *entryNames = names;
    return true;
}
