/*
 * Converts leniently between numbers and texts, splits and pads texts, handles files and
 * processes, and searches QDom trees. StrToIntSafe and StrToInt64Safe share readInteger, which
 * collects the digits, and toSigned, which fits them into the type; StrToFloatSafe builds on
 * StrToIntSafe. Reals are written by fixedText with a point, and formatDecimalImpl puts the
 * locale's decimal mark in its place. AppendTextLine and ReadFirstLine use the Windows code page
 * and throw IoError, whereas the other file and process functions report failure by returning
 * false.
 */
#include "Helpers.h"

#include "Cp1252.h"
#include "IoError.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QThread>
#include <QTimer>

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Covers the blank and the control characters below it, such as tab, CR, LF and NUL, but not the
// no-break space (160).
bool isTrimmable(QChar ch)
{
    return ch.unicode() <= 32;
}

// Reads an integer as the number readers do: optional sign, then decimal
// digits or a hexadecimal number after "$", "x" or "0x". Reading stops at the
// first character that is not a digit, or when the value read so far already
// exceeds the limit before the next digit.
struct IntRead
{
    quint64 value = 0;
    bool negative = false;
    // Set when the text was used up to its end, which is also so for an empty text with the value
    // 0.
    bool complete = false;
    bool hex = false;
};

// The value stays unsigned here, with the sign and the number base noted beside it, because
// toSigned treats decimal and hexadecimal numbers differently.
IntRead readInteger(const QString &raw, quint64 decimalLimit, quint64 hexLimit)
{
    IntRead r;
    const QString text = TrimControl(raw);
    const qsizetype n = text.size();
    qsizetype pos = 0;
    if (pos < n && (text[pos] == u'+' || text[pos] == u'-')) {
        r.negative = text[pos] == u'-';
        ++pos;
    }
    if (pos < n && text[pos] == u'$') {
        r.hex = true;
        ++pos;
    } else if (pos < n && (text[pos] == u'x' || text[pos] == u'X')) {
        r.hex = true;
        ++pos;
    } else if (pos + 1 < n && text[pos] == u'0' && (text[pos + 1] == u'x' || text[pos + 1] == u'X')) {
        r.hex = true;
        pos += 2;
    }
    // Both limits are the largest value that may still take one more digit in their base.
    const quint64 limit = r.hex ? hexLimit : decimalLimit;
    const unsigned base = r.hex ? 16 : 10;
    for (; pos < n; ++pos) {
        const char16_t c = text[pos].unicode();
        int digit = -1;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (r.hex && c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (r.hex && c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        // Tested before the digit is added, so the value cannot overflow: with the decimal limit
        // 214748364 the largest result is 2147483649, which toSigned then clamps.
        if (digit < 0 || r.value > limit)
            break;
        r.value = r.value * base + unsigned(digit);
    }
    r.complete = pos == n;
    return r;
}

// Fits the magnitude into the target type. Decimal numbers are clamped to its range, so 2147483649
// becomes 2147483647 for qint32; hexadecimal ones are taken bit by bit.
template <typename Int>
Int toSigned(quint64 magnitude, bool negative, bool hex)
{
    using Lim = std::numeric_limits<Int>;
    using UInt = std::make_unsigned_t<Int>;
    if (hex) {
        // hexadecimal text is a bit pattern: FFFFFFFF is -1
        const Int v = Int(UInt(magnitude));
        // Negated in the unsigned type, where wrapping is defined: minus FFFFFFFF gives 1, and the
        // lowest value does not overflow.
        return negative ? Int(UInt(0) - UInt(v)) : v;
    }
    if (negative) {
        // The lowest value has no positive counterpart in the type, so it is returned directly
        // instead of being negated.
        const quint64 lowest = quint64(Lim::max()) + 1;
        return magnitude >= lowest ? Lim::min() : Int(-qint64(magnitude));
    }
    return magnitude > quint64(Lim::max()) ? Lim::max() : Int(magnitude);
}

// Fixed-point text of the value, '.' as decimal mark whatever the process
// locale (the digits never come from the C library's locale, which the
// application object sets from the environment), rounded to nearest with
// exact ties away from zero (so 0.125 with 2 decimals is 0.13).
QString fixedText(double value, int decimals)
{
    if (std::isnan(value))
        return u"NAN"_s;
    if (std::isinf(value))
        return value < 0 ? u"-INF"_s : u"INF"_s;
    // The upper bound keeps the longest possible result within the buffer below.
    decimals = qBound(0, decimals, 30);
    // 1e308 with 31 decimals has 340 characters
    char text[400];
    // Writes one decimal more than asked to detect a tie. If that text ends in 5 and reads back as
    // the same double, the value is moved one step away from zero, so that the final rounding goes
    // outward. With 2 decimals, 2.675 is stored slightly below the tie, yet its probe "2.675"
    // reads back equal and the result is "2.68".
    const auto probe = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals + 1);
    double v = value;
    if (probe.ec == std::errc() && probe.ptr > text && probe.ptr[-1] == '5') {
        double read = 0;
        const auto back = std::from_chars(text, probe.ptr, read);
        if (back.ec == std::errc() && read == value)
            v = std::nextafter(value, value < 0 ? -HUGE_VAL : HUGE_VAL);
    }
    const auto result = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, decimals);
    if (result.ec != std::errc())
        return QString();
    return QString::fromLatin1(text, result.ptr - text);
}

QString decimalSeparator()
{
    return QLocale().decimalPoint();
}

// Turns a text into a number and back into a text in the wanted form. Width matters only when
// padded is set, and keepNegativeZero only without withSign, because a written sign is "+" for
// either zero.
QString formatDecimalImpl(const QString &text, int width, int decimals, bool withSign, bool padded,
                          bool keepNegativeZero)
{
    decimals = qMax(0, decimals);
    QString source = TrimControl(text);
    if (source.isEmpty())
        source = u"0"_s;
    double v = StrToFloatSafe(source);
    // The comparison also holds for -0.0, so the assignment removes its sign.
    if (!keepNegativeZero && v == 0.0)
        v = 0.0;
    QString sign;
    if (withSign) {
        sign = v >= 0 ? u"+"_s : u"-"_s;
        // The sign now stands in its own text; without this the check of signbit below would add a
        // second minus.
        v = std::fabs(v);
    }
    const QString fixed = fixedText(std::fabs(v), decimals);
    const qsizetype dot = fixed.indexOf(u'.');
    QString intPart = dot < 0 ? fixed : fixed.left(dot);
    const QString fraction = dot < 0 ? QString() : fixed.mid(dot + 1);
    if (std::signbit(v))
        intPart.prepend(u'-');
    // Width counts the digits on both sides of the decimal mark, but neither the mark nor a
    // leading sign: 1.5 with width 4 and 2 decimals gives a blank, "1", the mark and "50", five
    // characters.
    if (padded)
        intPart = intPart.rightJustified(qMax(0, width - decimals), u' ');
    return sign + intPart + decimalSeparator() + fraction;
}

// Trims each piece and also what remains after it. Empty pieces inside the text are kept, an empty
// end is dropped: "a;;b;" at ";" gives "a", "" and "b". With a blank as delimiter, trimming the
// remainder makes a run of blanks count as one.
QStringList splitTrimmed(const QString &text, const QString &delimiter, qsizetype maxItems)
{
    QStringList items;
    QString rest = TrimControl(text);
    if (delimiter.isEmpty()) {
        if (!rest.isEmpty())
            items.append(rest);
        return items;
    }
    qsizetype p;
    while ((p = rest.indexOf(delimiter)) >= 0) {
        // Once the limit is reached the rest of the text is left out, not added to the last item.
        if (items.size() >= maxItems)
            return items;
        items.append(TrimControl(rest.left(p)));
        rest = TrimControl(rest.mid(p + 1));
    }
    if (!rest.isEmpty() && items.size() < maxItems)
        items.append(rest);
    return items;
}

} // namespace

// --- trimming ---------------------------------------------------------------

QString TrimControl(const QString &text)
{
    // The second loop stops at begin, so a text of nothing but blanks gives an empty result.
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isTrimmable(text[begin]))
        ++begin;
    while (end > begin && isTrimmable(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

QByteArray TrimControl(const QByteArray &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Without the cast, bytes from 128 up would be negative where char is signed and would be
    // trimmed too.
    while (begin < end && static_cast<unsigned char>(text[begin]) <= 32)
        ++begin;
    while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 32)
        --end;
    return text.mid(begin, end - begin);
}

// --- reading numbers ----------------------------------------------------------

qint32 StrToIntSafe(const QString &text)
{
    // The decimal limit is a tenth of the largest qint32, rounded down; the hexadecimal one leaves
    // room for eight significant digits.
    const IntRead r = readInteger(text, 214748364u, 0x0FFFFFFFu);
    // A text not read to its end gives the digits so far without their minus: "-12" gives -12, but
    // "-12mm" gives 12. StrToInt64Safe makes no such distinction.
    if (!r.complete)
        return toSigned<qint32>(r.value, false, r.hex);
    return toSigned<qint32>(r.value, r.negative, r.hex);
}

qint64 StrToInt64Safe(const QString &text)
{
    const IntRead r = readInteger(text, 922337203685477580ull, 0x0FFFFFFFFFFFFFFFull);
    return toSigned<qint64>(r.value, r.negative, r.hex);
}

// Stricter than the other readers: blanks, a sign or a prefix such as "$" make the result 0, as
// does a value beyond 32 bits. Eight digits are taken as a bit pattern, so "FFFFFFFF" gives -1.
qint32 HexToIntSafe(const QString &text)
{
    if (text.isEmpty())
        return 0;
    quint64 value = 0;
    for (QChar ch : text) {
        const char16_t c = ch.unicode();
        int digit;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else
            return 0;
        value = value * 16 + unsigned(digit);
        // Checked after each digit, so the 64-bit value stays small enough for the next step.
        if (value > 0xFFFFFFFFull)
            return 0;
    }
    return qint32(quint32(value));
}

// Replaces the first comma only: "1,234,5" becomes "1.234,5".
QString CommaToPoint(const QString &text)
{
    QString result = text;
    const qsizetype p = result.indexOf(u',');
    if (p >= 0)
        result[p] = u'.';
    return result;
}

QString PointToComma(const QString &text)
{
    QString result = text;
    const qsizetype p = result.indexOf(u'.');
    if (p >= 0)
        result[p] = u',';
    return result;
}

// Accepts a comma or a point as decimal mark. Whole part and decimals are read separately and then
// added; text that holds no number gives 0.
double StrToFloatSafe(const QString &text)
{
    QString s = TrimControl(CommaToPoint(text));
    // The minus is taken off first and applied to the sum at the end. Left on the whole part it
    // would be lost for "-0.5", and for "-1.5" the decimals would be added in the wrong direction.
    bool negative = false;
    if (s.startsWith(u'-')) {
        negative = true;
        s = s.mid(1, 255);
    }
    const qsizetype dot = s.indexOf(u'.');
    const double intPart = StrToIntSafe(dot < 0 ? s : s.left(dot));
    double fraction = 0.0;
    if (dot >= 0) {
        // Only the digits actually read place the decimal point: "1.5mm" is
        // 1.5, not 1.005. At most six decimals; the rest is cut off.
        const QString f = s.mid(dot + 1, 255);
        qint64 digits = 0;
        int count = 0;
        // Counting the digits keeps leading zeros significant: "1.05" gives 5 with a count of 2
        // and so 0.05.
        while (count < f.size() && count < 6 && f[count] >= u'0' && f[count] <= u'9') {
            digits = digits * 10 + (f[count].unicode() - u'0');
            ++count;
        }
        if (count > 0)
            fraction = double(digits) / std::pow(10.0, count);
    }
    const double result = intPart + fraction;
    return negative ? -result : result;
}

// --- writing numbers ------------------------------------------------------------

QString FloatToStrFixed(double value, int width, int decimals)
{
    return fixedText(value, decimals).rightJustified(qMax(0, width), u' ');
}

QString FloatToSignedStr(double value, int width, int decimals)
{
    // The number passes through its text form and is read again, so at most six decimals carry
    // over.
    return FormatDecimal(FloatToStrFixed(value, width, decimals), width, decimals, true);
}

QString FormatDecimal(const QString &text, int width, int decimals, bool withSign)
{
    // Pads, and writes a negative zero as plain zero; FormatSignedDecimal does neither, which
    // leaves its width without effect.
    return formatDecimalImpl(text, width, decimals, withSign, true, false);
}

QString FormatSignedDecimal(const QString &text, int width, int decimals, bool withSign)
{
    return formatDecimalImpl(text, width, decimals, withSign, false, true);
}

QString IntToStrZero(qint64 value, int width)
{
    // Pads with blanks first and then turns them into zeros: 7 at width 3 becomes "007".
    return BlanksToZeros(IntToStrWidth(value, width));
}

QString IntToStrWidth(qint64 value, int width)
{
    return QString::number(value).rightJustified(qMax(0, width), u' ');
}

QString BlanksToZeros(const QString &text)
{
    QString result = text;
    result.replace(u' ', u'0');
    return result;
}

// --- texts ------------------------------------------------------------------------

QString PadRight(const QString &text, int width)
{
    width = qMax(0, width);
    // The last argument also cuts a longer text, so the result has exactly the given width; a
    // negative width counts as 0 and gives an empty text.
    return text.leftJustified(width, u' ', true);
}

QString PadToWidth(const QString &text, int width, bool alignRight)
{
    width = qMax(0, width);
    if (!alignRight)
        return text.leftJustified(width, u' ', true);
    const QString padded = text.rightJustified(width, u' ');
    // Right-aligned text loses its beginning when it is too long, left-aligned text its end:
    // "12345" at width 3 gives "345" or "123".
    return padded.right(width);
}

QString PadLeftWith(const QString &text, int width, const QString &pad)
{
    if (text.size() >= width)
        return text;
    // The pad is repeated once per missing character, so the result meets the width exactly when
    // the pad is a single character.
    return pad.repeated(width - text.size()) + text;
}

QString RepeatChar(QChar ch, int count)
{
    return QString(qMax(0, count), ch);
}

QString IfThenStr(bool flag, const QString &first, const QString &second)
{
    return flag ? first : second;
}

// Positions count from 1, and 0 means not found: for "/" in "a/b/c" the result is 4. The -1 of
// lastIndexOf turns into 0 by the same addition.
int LastDelimiterPos(const QString &delimiter, const QString &text)
{
    if (delimiter.isEmpty())
        return 0;
    return int(text.lastIndexOf(delimiter) + 1);
}

QStringList SplitString(const QString &text, const QString &delimiter)
{
    return splitTrimmed(text, delimiter, std::numeric_limits<qsizetype>::max());
}

QStringList SplitWide(const QString &text, const QString &delimiter)
{
    return splitTrimmed(text, delimiter, std::numeric_limits<qsizetype>::max());
}

// Splits as SplitString does, but stops after 255 items.
QStringList SplitWideByte(const QString &text, const QString &delimiter)
{
    return splitTrimmed(text, delimiter, 255);
}

// Differs from the other splitters in leaving the pieces untrimmed: "a; b ;" at ";" gives "a" and
// " b ". Trimming serves only to decide whether the last piece is blank and can be dropped. At
// most 255 items are returned.
QList<QByteArray> SplitAnsi(const QByteArray &text, const QByteArray &delimiter)
{
    QList<QByteArray> items;
    if (delimiter.isEmpty()) {
        if (!TrimControl(text).isEmpty())
            items.append(text);
        return items;
    }
    QByteArray rest = text;
    qsizetype p;
    while ((p = rest.indexOf(delimiter)) >= 0) {
        if (items.size() >= 255)
            return items;
        items.append(rest.left(p));
        rest = rest.mid(p + 1);
    }
    if (!TrimControl(rest).isEmpty() && items.size() < 255)
        items.append(rest);
    return items;
}

// --- files, processes, environment ----------------------------------------------

QString GetEnvVar(const QString &name)
{
    return qEnvironmentVariable(name.toLocal8Bit().constData());
}

// Returns false for a missing path or a folder. The owner's read and write permission is added
// first; a file that still cannot be opened for reading is not removed.
bool DeleteFileSafe(const QString &path)
{
    QFile file(path);
    if (!QFileInfo(path).isFile())
        return false;
    file.setPermissions(file.permissions() | QFileDevice::WriteOwner | QFileDevice::ReadOwner);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    file.close();
    return file.remove();
}

// Only the last part of the path is a mask. When nothing matches, the result is true, as nothing
// failed.
bool DeleteFilesByMask(const QString &pathWithMask)
{
    const QFileInfo info(pathWithMask);
    QDir dir = info.dir();
    const QStringList names = dir.entryList({info.fileName()}, QDir::Files | QDir::Hidden | QDir::System);
    bool all = true;
    // The call stands left of the &&, so that one failure does not keep the remaining files from
    // being tried.
    for (const QString &name : names)
        all = DeleteFileSafe(dir.filePath(name)) && all;
    return all;
}

// The result tells about writing the data; whether the date could be set does not affect it.
bool CopyFileKeepDate(const QString &source, const QString &target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    bool complete = true;
    char block[4096];
    for (;;) {
        const qint64 got = in.read(block, sizeof block);
        if (got <= 0)
            break;
        // Flushing per block brings a write error to light here, where the loop can still stop.
        if (out.write(block, got) != got || !out.flush()) {
            complete = false;
            break;
        }
    }
    const QDateTime modified = in.fileTime(QFileDevice::FileModificationTime);
    in.close();
    if (!out.flush())
        complete = false;
    out.close();
    // Opened again because setFileTime needs an open file, and in append mode because that keeps
    // the content. The time is set after the last write, which would otherwise change it.
    if (out.open(QIODevice::Append)) {
        // DOS file times have a resolution of two seconds
        QDateTime stamp = modified;
        const qint64 secs = stamp.toSecsSinceEpoch();
        // Odd seconds go down to the even one before: 12:00:07 becomes 12:00:06. Fractions of a
        // second are dropped.
        stamp = QDateTime::fromSecsSinceEpoch(secs - (secs % 2));
        out.setFileTime(stamp, QFileDevice::FileModificationTime);
        out.close();
    }
    return complete;
}

// Creates the file when it is missing. Text and line end go out in one write, and the flush makes
// an error show up here as an IoError.
void AppendTextLine(const QString &path, const QString &text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        throw IoError(u"Cannot open %1: %2"_s.arg(path, file.errorString()));
    QByteArray bytes = Cp1252::encode(text);
    bytes.append("\r\n");
    if (file.write(bytes) != bytes.size() || !file.flush())
        throw IoError(u"Cannot write %1: %2"_s.arg(path, file.errorString()));
}

void AppendWideTextLine(const QString &path, const QString &text)
{
    AppendTextLine(path, text);
}

// Ends at the first CR or LF, so each style of line end works. An empty file gives an empty text;
// only a file that cannot be opened throws.
QString ReadFirstLine(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw IoError(u"Cannot read %1: %2"_s.arg(path, file.errorString()));
    QByteArray line;
    char c;
    while (file.getChar(&c) && c != '\r' && c != '\n')
        line.append(c);
    return Cp1252::decode(line);
}

// True means that the program was started and has ended; its exit code is not looked at. The child
// shares the console input and output of this process.
bool RunProcessAndWait(const QString &program, const QStringList &arguments, const QString &workingDirectory)
{
    QProcess process;
    if (!workingDirectory.isEmpty())
        process.setWorkingDirectory(workingDirectory);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.setInputChannelMode(QProcess::ForwardedInputChannel);
    process.start(program, arguments);
    if (!process.waitForStarted(-1))
        return false;
    while (!process.waitForFinished(100)) {
        // waitForFinished also returns false when the process has already ended, for instance
        // while events were handled below; without this check the loop would go on for ever.
        if (process.state() == QProcess::NotRunning)
            break;
        if (QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    return true;
}

// Starts an executable file directly in its own folder and hands anything else to xdg-open, which
// does not receive the parameters. The result tells only whether the start succeeded.
bool ShellOpenFile(const QString &path, const QStringList &parameters)
{
    const QFileInfo info(path);
    if (info.isFile() && info.isExecutable())
        return QProcess::startDetached(info.absoluteFilePath(), parameters, info.absolutePath());
    return QProcess::startDetached(u"xdg-open"_s, {path}, info.exists() ? info.absolutePath() : QString());
}

void DelayWithMessages(unsigned milliseconds)
{
    // Without an application object there are no events to handle, so the thread simply sleeps.
    if (!QCoreApplication::instance()) {
        QThread::msleep(milliseconds);
        return;
    }
    QCoreApplication::processEvents();
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() <= qint64(milliseconds)) {
        QEventLoop loop;
        // The extra millisecond keeps the wait above 0 when the elapsed time equals the delay
        // exactly. Should the inner loop end early, the outer one waits for what is left.
        QTimer::singleShot(int(qint64(milliseconds) - timer.elapsed() + 1), &loop, &QEventLoop::quit);
        loop.exec();
    }
}

// --- XML ---------------------------------------------------------------------------

namespace {

// Whether the node's name after its prefix (if any) is the name.
bool hasLocalName(const QDomNode &node, const QString &name)
{
    const QString full = node.nodeName();
    // Without a colon indexOf gives -1, so the slice starts at 0 and keeps the whole name; for
    // "a:Item" it starts at 2.
    return QStringView(full).sliced(full.indexOf(u':') + 1) == name;
}

} // namespace

// The searches below keep the order of a recursive search but walk with a
// stack of their own, so that no depth of outside XML can exhaust the call
// stack.

QDomElement FindNodeByName(const QDomNode &node, const QString &name)
{
    if (node.isNull())
        return {};
    // each entry: a node whose own children have been looked at, and the
    // child whose subtree is searched next; only elements can match or hold
    // elements, so the walk passes over the other nodes
    std::vector<std::pair<QDomNode, QDomElement>> stack;
    // Looks at all children of a node before any deeper level: a match directly below the start
    // wins over one nested in an earlier sibling. The start node itself is not tested.
    const auto enter = [&](const QDomNode &parent) -> QDomElement {
        for (QDomElement child = parent.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
            if (hasLocalName(child, name))
                return child;
        }
        stack.emplace_back(parent, parent.firstChildElement());
        return {};
    };
    QDomElement found = enter(node);
    while (found.isNull() && !stack.empty()) {
        QDomElement &next = stack.back().second;
        if (next.isNull()) {
            stack.pop_back();
            continue;
        }
        // Copied, and the entry moved on, before enter() is called: enter() may grow the vector,
        // after which the reference would no longer be valid.
        const QDomElement child = next;
        next = next.nextSiblingElement();
        // an element without children has nothing to search
        if (child.hasChildNodes())
            found = enter(child);
    }
    return found;
}

QString GetNodeText(const QDomNode &node)
{
    if (node.isNull())
        return {};
    // Nodes without element content, such as attributes or text nodes, answer with their own
    // value.
    if (!node.isElement() && !node.isDocument() && !node.isDocumentFragment())
        return node.nodeValue();
    // the text and CDATA below the node in document order, through elements only
    QString text;
    // Each entry is the next sibling to visit on its level; a null one means that the level is
    // finished.
    std::vector<QDomNode> stack { node.firstChild() };
    while (!stack.empty()) {
        QDomNode &current = stack.back();
        if (current.isNull()) {
            stack.pop_back();
            continue;
        }
        const QDomNode child = current;
        // Moved on before push_back, which may relocate the entries and invalidate the reference.
        current = current.nextSibling();
        if (child.isText() || child.isCDATASection())
            text += child.nodeValue();
        else if (child.isElement())
            stack.push_back(child.firstChild());
    }
    return text;
}

QDomElement FindNodeByAttribute(const QDomNode &node, const QString &name, const QString &attributeName,
                                const QString &value)
{
    if (node.isNull())
        return {};
    // A node with a child of that name answers for its whole subtree: one of
    // its children with the attribute value, or nothing. Other nodes pass
    // the search on to each child element in turn.
    std::vector<std::pair<QDomNode, QDomElement>> stack;
    const auto enter = [&](const QDomNode &parent) -> QDomElement {
        for (QDomElement child = parent.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
            if (!hasLocalName(child, name))
                continue;
            // The name only selects the parent; the attribute is then looked for on each of its
            // child elements. The comparison is exact, and an absent attribute does not match an
            // empty value.
            for (QDomElement c = parent.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
                if (c.hasAttribute(attributeName) && c.attribute(attributeName) == value)
                    return c;
            }
            // Returns without a stack entry, so nothing below this parent is searched; the walk
            // goes on with the entries already waiting.
            return {};
        }
        stack.emplace_back(parent, parent.firstChildElement());
        return {};
    };
    QDomElement found = enter(node);
    while (found.isNull() && !stack.empty()) {
        QDomElement &next = stack.back().second;
        if (next.isNull()) {
            stack.pop_back();
            continue;
        }
        const QDomElement child = next;
        next = next.nextSiblingElement();
        if (child.hasChildNodes())
            found = enter(child);
    }
    return found;
}

// The parent is passed by value, but QDom nodes are handles to shared data, so the new element
// appears in the caller's tree. An empty text gives an element without a text node.
QDomElement AddTextNode(QDomNode parent, const QString &name, const QString &text)
{
    QDomDocument doc = parent.isDocument() ? parent.toDocument() : parent.ownerDocument();
    QDomElement element = doc.createElement(name);
    if (!text.isEmpty())
        element.appendChild(doc.createTextNode(text));
    parent.appendChild(element);
    return element;
}

// --- other -------------------------------------------------------------------------

int ByteToShortInt(quint8 byte)
{
    // Reads the byte as a signed 8-bit number: 127 stays 127, 128 becomes -128 and 255 becomes -1.
    return byte >= 128 ? int(byte) - 256 : int(byte);
}

int IdentityInt(int value)
{
    return value;
}
