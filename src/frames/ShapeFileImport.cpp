/*
 * Turns shape files of several formats into a ShapeFileResult holding a record in storage form and
 * its box. Stored records and OMA files are converted in one step. Job files, dBASE tables and
 * SQLite orders first become a ShapeJobList; the caller then passes the key of a chosen list line
 * to ShapeFromJob, which decodes that job's radius string. Radius strings are therefore not
 * checked while listing, so a bad one fails only when its job is taken. Files that cannot be read
 * end in an IoError.
 */
#include "ShapeFileImport.h"

#include "DataHelpers.h"
#include "DbfTable.h"
#include "DrillHoles.h"
#include "Helpers.h"
#include "IoError.h"
#include "OmaBuilders.h"
#include "OmaSides.h"
#include "PolarShapes.h"
#include "SafeXml.h"
#include "ShapeGeometry.h"
#include "ShapeStorage.h"

#include <QAtomicInt>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

QString fileLabel(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// Throws when the path is no file or a file too large for a shape file.
void checkShapeFileSize(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        throw IoError(u"%1 cannot be read: no such file"_s.arg(fileLabel(path)));
    // A file of exactly ShapeFileMaxBytes is still accepted.
    if (info.size() > ShapeFileMaxBytes)
        throw IoError(u"%1 cannot be read: it is %2 bytes long, more than a shape file can be (%3 bytes)"_s.arg(
            fileLabel(path), QString::number(info.size()), QString::number(ShapeFileMaxBytes)));
}

// The file's text as ReadTextFile gives it (lines each followed by CR LF),
// after its size has been checked.
QString readBoundedText(const QString &path)
{
    checkShapeFileSize(path);
    return ReadTextFile(path);
}

// The lines of an OMA file, each followed by CR LF, as ReadTextFile gives
// them, except that a binary radius line (an R= line under a TRCFMT line of
// format 2 or 3) ends only at a CR: the low byte of a two-byte radius is
// sent as it is and may be the byte of a LF. A file without any CR has LF
// line ends throughout.
QByteArray readOmaLines(const QString &path)
{
    checkShapeFileSize(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw IoError(u"%1 cannot be read: %2"_s.arg(fileLabel(path), file.errorString()));
    // The file may have grown since its size was checked. Reading one byte beyond the limit keeps
    // memory bounded and still lets ImportOmaShapeText notice the excess, because the normalised
    // lines are never shorter than the bytes they come from.
    const QByteArray bytes = file.read(ShapeFileMaxBytes + 1);
    if (file.error() != QFileDevice::NoError)
        throw IoError(u"%1 cannot be read: %2"_s.arg(fileLabel(path), file.errorString()));
    const bool crLines = bytes.contains('\r');
    QByteArray lines;
    bool binary = false;
    qsizetype pos = 0;
    while (pos < bytes.size()) {
        // The exception needs CRs in the file: in a file with LF ends only, a binary line that
        // ignored LF would swallow everything up to the end of the file.
        const bool binaryLine = crLines && binary && bytes.mid(pos, 2) == "R=";
        qsizetype end = pos;
        while (end < bytes.size() && bytes[end] != '\r' && (binaryLine || bytes[end] != '\n'))
            ++end;
        const QByteArray line = bytes.mid(pos, end - pos);
        lines += line + "\r\n";
        // The format holds until the next TRCFMT line, so each side can have its own. For
        // "TRCFMT=2;400;E;R" the first field is "2" and the R= lines that follow count as binary.
        if (line.startsWith("TRCFMT=")) {
            const QByteArray format = line.mid(7).split(';').value(0).trimmed();
            binary = format == "2" || format == "3";
        }
        // Steps over the line end: two bytes for CR LF, one for a lone CR or LF. An empty line
        // therefore still moves pos forward, and a last line without an end stops the loop.
        if (end < bytes.size())
            end += bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n' ? 2 : 1;
        pos = end;
    }
    return lines;
}

// Fills the result's box with the box measured on its record.
void measure(ShapeFileResult &result)
{
    const BoxSize box = GetTracerBoxing(result.ShapeDataOMA.toLatin1());
    result.BoxingA = box.width;
    result.BoxingB = box.height;
}

// The one place where jobs and lines grow, which keeps entry i of one belonging to entry i of the
// other. At capacity it appends to neither and returns false.
bool addJob(ShapeJobList &list, ShapeJob job, const QString &line)
{
    if (int(list.jobs.size()) >= ShapeJobCapacity)
        return false;
    list.jobs.push_back(std::move(job));
    list.lines.append(line);
    return true;
}

// File names may differ in case on a case-sensitive file system, so the folder is searched instead
// of opening a fixed name. The first match wins; an empty text means there is none.
QString findCaseless(const QDir &dir, const QString &name)
{
    const QStringList entries = dir.entryList(QDir::Files);
    for (const QString &entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    }
    return {};
}

// Throwing here lets callers use the index for every row without testing it again.
int requireField(const DbfTable &table, const QString &name)
{
    const int index = table.fieldIndex(name);
    if (index < 0)
        throw IoError(u"%1 cannot be read: it has no field %2"_s.arg(fileLabel(table.path()), name));
    return index;
}

// The first descendant element (or the element itself) of that local name.
QDomElement findElement(const QDomElement &parent, const QString &name)
{
    // Depth first: a child is compared before its own descendants, and those before its next
    // sibling, so the first match in document order wins. The search starts at the children; the
    // name of parent itself is not compared. A null parent has no children and gives a null
    // element, so calls can be nested without checks in between.
    for (QDomElement child = parent.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        // localName is empty for elements parsed without namespace processing; the tag name then
        // takes its place.
        const QString local = child.localName().isEmpty() ? child.tagName() : child.localName();
        if (local == name)
            return child;
        const QDomElement inner = findElement(child, name);
        if (!inner.isNull())
            return inner;
    }
    return {};
}

// Accepts ASCII digits only; QChar's own digit test would also let digits of other scripts
// through.
bool isHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}

} // namespace

ShapeFileKind ShapeFileKindOf(const QString &path)
{
    // Cutting off the folder first keeps a dot in a folder name from being taken for the start of
    // an extension.
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0)
        return ShapeFileKind::Unknown;
    const QString ext = name.mid(dot).toUpper();
    if (ext == ".RAW"_L1)
        return ShapeFileKind::Raw;
    if (ext == ".OMA"_L1)
        return ShapeFileKind::Oma;
    if (ext == ".DAT"_L1)
        return ShapeFileKind::Dat;
    if (ext == ".DBF"_L1)
        return ShapeFileKind::Dbf;
    if (ext == ".DB3"_L1)
        return ShapeFileKind::Db3;
    return ShapeFileKind::Unknown;
}

// The text is expected in storage form already, so it is kept as read and only measured. Bridge,
// drill holes, types and groove stay at their defaults.
ShapeFileResult ImportRawShapeFile(const QString &path)
{
    ShapeFileResult result;
    result.ShapeDataOMA = readBoundedText(path);
    measure(result);
    return result;
}

ShapeFileResult ImportOmaShapeFile(const QString &path)
{
    return ImportOmaShapeText(readOmaLines(path), path);
}

ShapeFileResult ImportOmaShapeText(const QByteArray &text, const QString &fileName)
{
    // Checked again because callers can pass text that never came from a file. For files the limit
    // applies here to the normalised lines, in which a lone LF has become two bytes.
    if (text.size() > ShapeFileMaxBytes)
        throw IoError(u"%1 cannot be read: it is longer than a shape file can be"_s.arg(fileLabel(fileName)));
    ShapeFileResult result;
    // Holes, types and groove are read from the original text, since result keeps only the
    // converted storage record of it.
    result.HasHoles = ParseDrillRecordsRaw(text, result.R_Drillholes, result.L_Drillholes);
    result.OMA_FTyp = StrToIntSafe(GetOmaField(text, "FTYP", 0));
    result.OMA_ETyp = StrToIntSafe(GetOmaField(text, "ETYP", 0));
    result.OMA_GWIDTH = StrToFloatSafe(GetOmaField(text, "GWIDTH", 0));
    result.OMA_GDEPTH = StrToFloatSafe(GetOmaField(text, "GDEPTH", 0));
    const ParsedTracerRecord parsed = ParseTracerRecord(text);
    if (parsed.storage.isEmpty())
        throw IoError(u"%1 holds no frame shape: no side with radii was found"_s.arg(fileLabel(fileName)));
    result.ShapeDataOMA = QString::fromLatin1(parsed.storage);
    result.Stegbreite = parsed.dbl;
    // The box comes from the shape, not from the box the file states.
    measure(result);
    // A record may convert and still have no extent; it is refused here so that later steps can
    // rely on a box above zero.
    if (result.BoxingA <= 0 || result.BoxingB <= 0) {
        result = {};
        throw IoError(u"%1 holds no frame shape that can be measured"_s.arg(fileLabel(fileName)));
    }
    return result;
}

ShapeJobList ReadShapeJobFile(const QString &path)
{
    return ReadShapeJobText(readBoundedText(path));
}

ShapeJobList ReadShapeJobText(const QString &text)
{
    ShapeJobList list;
    const QStringList lines = text.split(u'\n');
    for (QString line : lines) {
        // Splitting at LF leaves the CR of a CR LF end on the line; removing it makes both kinds
        // of line end work.
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (!line.startsWith("ORDCPYID"_L1))
            continue;
        ShapeJob job;
        job.ShapeType = u"NIDEK"_s;
        const QStringList parts = line.split(u';');
        // Only the first 100 fields of a line are looked at, which bounds the work on an overlong
        // line.
        const qsizetype count = std::min<qsizetype>(parts.size(), 100);
        for (qsizetype i = 0; i < count; ++i) {
            const QString part = parts.at(i).trimmed();
            // Fields may come in any order, and a repeated one overwrites the earlier value.
            // Unknown fields are ignored.
            if (part.startsWith("ORDNUMBER="_L1)) {
                job.ShapeNr = part.mid(10, 255);
            } else if (part.startsWith("PATTERN="_L1)) {
                // The cut bounds memory without letting a shortened shape pass: 3096 digits would
                // be (3096 - 4) / 2 + 1 = 1547 points, which is above ShapeJobMaxPoints, so
                // ShapeFromJob refuses it.
                job.ShapeData = part.mid(8, 3096);
            } else if (part.startsWith("DBL="_L1)) {
                // The seven free fields are numbered from 1 in the file and from 0 in Fields:
                // "OFLD:3=abc" puts "abc" into Fields[2]. The size test comes before the access to
                // characters 5 and 6.
                job.Stegbreite = StrToFloatSafe(part.mid(4));
            } else if (part.startsWith("OFLD:"_L1) && part.size() >= 7 && part.at(6) == u'=' && part.at(5) >= u'1'
                && part.at(5) <= u'7') {
                job.Fields[std::size_t(part.at(5).unicode() - u'1')] = part.mid(7, 255);
            }
        }
        // Built before addJob, because the job is moved from there. The number has to stand before
        // the first "|", where ShapeJobKey looks for it.
        QString listLine = job.ShapeNr + " | "_L1;
        for (const QString &field : job.Fields)
            listLine += field + u',';
        if (!addJob(list, std::move(job), listLine))
            break;
    }
    return list;
}

ShapeJobList ReadDbfShapeJobs(const QString &folder)
{
    const QDir dir(folder);
    // Both files are located before either is opened, so a missing one is reported before any rows
    // are read.
    const QString shapePath = findCaseless(dir, u"order_shape.dbf"_s);
    const QString headerPath = findCaseless(dir, u"order_header.dbf"_s);
    if (shapePath.isEmpty())
        throw IoError(u"%1 cannot be read: no such file"_s.arg(fileLabel(dir.filePath(u"order_shape.dbf"_s))));
    if (headerPath.isEmpty())
        throw IoError(u"%1 cannot be read: no such file"_s.arg(fileLabel(dir.filePath(u"order_header.dbf"_s))));

    struct HeaderRow
    {
        QString number, reference, date;
    };
    // The header rows are copied into memory, so matching the shape rows later needs no second
    // pass over the table, and the table object is gone before the next one is opened.
    std::vector<HeaderRow> headers;
    {
        DbfTable header(headerPath);
        const int number = requireField(header, u"ORDNUMB"_s);
        const int reference = requireField(header, u"REFERENCE"_s);
        const int date = requireField(header, u"ENTRYDATE"_s);
        for (bool more = header.first(); more; more = header.next())
            headers.push_back({ header.text(number), header.text(reference), header.text(date) });
    }
    struct ShapeRow
    {
        QString form, number;
        double dbl;
    };
    std::vector<ShapeRow> shapes;
    {
        DbfTable shape(shapePath);
        const int form = requireField(shape, u"FORM"_s);
        const int number = requireField(shape, u"ORDNUMB"_s);
        const int dbl = requireField(shape, u"DBL"_s);
        for (bool more = shape.first(); more; more = shape.next())
            shapes.push_back({ shape.text(form), shape.text(number), shape.number(dbl) });
    }

    ShapeJobList list;
    // Walking backwards makes the last row of an order the one that is kept, since earlier rows
    // then find their key already listed. It also means that when the capacity is reached, the
    // rows nearest the start of the table are left out.
    for (auto row = shapes.rbegin(); row != shapes.rend(); ++row) {
        if (!row->form.startsWith("50"_L1))
            continue;
        const QString number = row->number.trimmed();
        const auto header = std::find_if(headers.begin(), headers.end(), [&](const HeaderRow &h) {
            return h.number.trimmed().compare(number, Qt::CaseInsensitive) == 0;
        });
        // A shape row without a header row is skipped, as its list line could not be filled.
        if (header == headers.end())
            continue;
        // The key uses the header's spelling, not the shape row's. Rows whose numbers differ only
        // in case thus get the same key and count as one order.
        const QString key = header->number.trimmed();
        const bool known
            = std::any_of(list.jobs.begin(), list.jobs.end(), [&](const ShapeJob &job) { return job.ShapeNr == key; });
        if (known)
            continue;
        ShapeJob job;
        job.ShapeNr = key;
        job.ShapeType = u"NIDEK"_s;
        // Skips the first 12 characters of the field. The 2002 that follow are 4 digits for the
        // first radius and 2 for each of 999 steps, which makes 1000 points.
        job.ShapeData = row->form.mid(12, 2002);
        job.Stegbreite = row->dbl;
        const QString line = header->number + " | "_L1 + header->reference + " ("_L1 + header->date + u')';
        if (!addJob(list, std::move(job), line))
            break;
    }
    return list;
}

ShapeJobList ReadSqliteShapeJobs(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw IoError(u"%1 cannot be read: %2"_s.arg(fileLabel(path), file.errorString()));
    // The length is given explicitly because the signature's sixteenth byte is a NUL. SQLite would
    // accept an empty file as an empty database, so this test also turns that case into a clear
    // message.
    if (file.read(16) != QByteArray("SQLite format 3\0", 16))
        throw IoError(u"%1 cannot be read: it is no SQLite database"_s.arg(fileLabel(path)));
    file.close();

    static QAtomicInt serial;
    // Connection names are global to the process, and adding one that exists replaces it. The
    // atomic counter gives every call its own.
    const QString connection = u"shape-import-%1"_s.arg(serial.fetchAndAddRelaxed(1));
    ShapeJobList list;
    // Errors inside the block are collected here instead of thrown, so that the connection is
    // closed and removed before the exception leaves the function.
    QString failure;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, connection);
        db.setDatabaseName(path);
        // Read-only: the other program may have the file open; it is never
        // created, changed or given a journal here.
        db.setConnectOptions(u"QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=2000"_s);
        if (!db.open()) {
            failure = db.lastError().text();
        } else {
            QSqlQuery query(db);
            query.setForwardOnly(true);
            if (!query.exec(u"SELECT * FROM ClientOrder ORDER BY OID DESC"_s)) {
                failure = query.lastError().text();
            } else {
                const QSqlRecord record = query.record();
                const int oid = record.indexOf(u"OID"_s);
                const int xml = record.indexOf(u"XML"_s);
                const int reference = record.indexOf(u"reference"_s);
                const int date = record.indexOf(u"Date"_s);
                // SELECT * succeeds whatever columns the table has, so missing ones show up only
                // here, as an index of -1. The failure text then keeps the loop below from
                // starting.
                if (oid < 0 || xml < 0 || reference < 0 || date < 0)
                    failure = u"the table ClientOrder lacks one of the columns OID, XML, reference and Date"_s;
                // The capacity is tested before next(), so no further row is fetched and parsed
                // once the list is full.
                while (failure.isEmpty() && int(list.jobs.size()) < ShapeJobCapacity && query.next()) {
                    const QString id = query.value(oid).toString();
                    QDomDocument document;
                    QString error;
                    if (!ParseXmlSafely(query.value(xml).toString().toUtf8(), document, &error)) {
                        // One unreadable order ends the whole import: the jobs collected so far
                        // are dropped when the failure is thrown below.
                        failure = u"the order %1 holds no readable order document: %2"_s.arg(id, error);
                        break;
                    }
                    const QDomElement root = document.documentElement();
                    const QDomElement frame = findElement(root, u"frame"_s);
                    const double bridge = StrToFloatSafe(findElement(frame, u"distanceBetweenLenses"_s).text());
                    // 19 characters hold a date and time of the form YYYY-MM-DD hh:mm:ss;
                    // fractions of a second behind it are cut off.
                    const QString line = id + " | "_L1 + query.value(reference).toString() + " ("_L1
                        + query.value(date).toString().left(19) + u')';
                    // One order can give two jobs with the same key and the same list line.
                    // ShapeFromJob searches from the end, so the one from tracerDataOriginal is
                    // taken when both exist. If only one place is left, addJob drops the second.
                    for (const QString &holder : { u"tracerData"_s, u"tracerDataOriginal"_s }) {
                        const QDomElement binaries = findElement(findElement(root, holder), u"binaries"_s);
                        if (binaries.isNull() || binaries.attribute(u"format"_s) != "NIDEK"_L1)
                            continue;
                        ShapeJob job;
                        job.ShapeNr = id.trimmed();
                        job.ShapeType = u"NIDEK"_s;
                        job.ShapeData = binaries.text().mid(12, 2002);
                        job.Stegbreite = bridge;
                        addJob(list, std::move(job), line);
                    }
                }
                // next() returns false at the end of the rows and on a read error alike; only
                // lastError tells them apart.
                if (failure.isEmpty() && query.lastError().isValid())
                    failure = query.lastError().text();
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    if (!failure.isEmpty())
        throw IoError(u"%1 cannot be read: %2"_s.arg(fileLabel(path), failure));
    return list;
}

QString ShapeJobKey(const QString &listLine)
{
    return listLine.section(u'|', 0, 0).trimmed();
}

ShapeFileResult ShapeFromJob(const ShapeJobList &list, const QString &key)
{
    const auto job = std::find_if(
        list.jobs.rbegin(), list.jobs.rend(), [&](const ShapeJob &j) { return j.ShapeNr == key; });
    // The empty ShapeDataOMA is the caller's sign that no job has this key; a job with a bad
    // radius string throws instead.
    if (job == list.jobs.rend())
        return {};
    const QString &hex = job->ShapeData;
    const QString label = key.isEmpty() ? u"without a number"_s : key;
    // Checked completely before decoding, so that HexDeltaToShapeRecords gets nothing but whole
    // hex pairs. The message needs a label because a job may have an empty number.
    if (hex.size() < 4 || hex.size() % 2 != 0 || !std::all_of(hex.begin(), hex.end(), isHexDigit))
        throw IoError(u"The shape of job %1 cannot be read: its radius string is not an even number of hex digits"_s.arg(label));
    // Four digits give the first point and every further pair one more: 4 digits are 1 point, 2002
    // are 1000, and 2404 are the 1201 still allowed.
    const int points = int((hex.size() - 4) / 2) + 1;
    if (points > ShapeJobMaxPoints)
        throw IoError(u"The shape of job %1 cannot be read: it has %2 points, more than %3"_s.arg(
            label, QString::number(points), QString::number(ShapeJobMaxPoints)));
    ShapeTable decoded = MakeShapeTable(std::size_t(points));
    HexDeltaToShapeRecords(hex, decoded);
    // The steps are signed, so a valid hex string can still run down to zero or below; that shows
    // only after decoding.
    if (std::any_of(decoded.begin(), decoded.end(), [](const TShapeRecord &p) { return p.Radius <= 0; }))
        throw IoError(u"The shape of job %1 cannot be read: a radius is 0 or less"_s.arg(label));

    // Every side of the record has 1000 points at equal steps.
    ShapeTable right = ResampleShape1000(decoded);
    // Copied before mirroring, so the right side keeps its angles.
    ShapeTable left = right;
    MirrorShapeAngles(left);
    const OmaBuildResult built = BuildOmaRecordDbl(right, left, job->Stegbreite);
    ShapeFileResult result;
    result.Stegbreite = job->Stegbreite;
    result.ShapeDataOMA = QString::fromLatin1(ScrambleToHex(built.record));
    // The box comes from the builder that made the record, so it needs no separate measuring here.
    result.BoxingA = built.boxWidth;
    result.BoxingB = built.boxHeight;
    return result;
}
