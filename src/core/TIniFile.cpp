#include "TIniFile.h"

#include "Cp1252.h"
#include "Helpers.h"
#include "IoError.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QSaveFile>

#include <algorithm>
#include <limits>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

const QByteArray kUtf8Bom("\xEF\xBB\xBF");

// The file as a list of raw lines, each with its own line end, so that lines
// the program does not change are written back exactly as they were read.
struct IniText
{
    struct Line
    {
        QByteArray content;
        QByteArray eol;
    };

    bool utf8 = false;
    QByteArray eol = "\r\n";
    QList<Line> lines;

    QString decode(const QByteArray &bytes) const
    {
        return utf8 ? QString::fromUtf8(bytes) : Cp1252::decode(bytes);
    }

    QByteArray encode(const QString &text) const { return utf8 ? text.toUtf8() : Cp1252::encode(text); }

    static IniText parse(QByteArray bytes)
    {
        IniText ini;
        if (bytes.startsWith(kUtf8Bom)) {
            ini.utf8 = true;
            bytes.remove(0, kUtf8Bom.size());
        }
        qsizetype pos = 0;
        bool eolKnown = false;
        while (pos < bytes.size()) {
            qsizetype end = pos;
            while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n')
                ++end;
            Line line{bytes.mid(pos, end - pos), {}};
            if (end < bytes.size()) {
                const qsizetype eolLength = (bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n') ? 2 : 1;
                line.eol = bytes.mid(end, eolLength);
                if (!eolKnown) {
                    ini.eol = line.eol;
                    eolKnown = true;
                }
                end += eolLength;
            }
            ini.lines.append(line);
            pos = end;
        }
        return ini;
    }

    QByteArray serialize() const
    {
        QByteArray out;
        if (utf8)
            out = kUtf8Bom;
        for (const Line &line : lines)
            out += line.content + line.eol;
        return out;
    }

    // The section name of a header line, or nothing for other lines.
    std::optional<QString> sectionOf(const Line &line) const
    {
        const QString text = TrimControl(decode(line.content));
        if (!text.startsWith(u'['))
            return std::nullopt;
        // up to the last bracket, so that a "]" in a name reads back
        const qsizetype close = text.lastIndexOf(u']');
        if (close < 0)
            return std::nullopt;
        return TrimControl(text.mid(1, close - 1));
    }

    // The key name of a key line, or nothing for other lines.
    std::optional<QString> keyOf(const Line &line) const
    {
        const QString text = decode(line.content);
        const qsizetype eq = text.indexOf(u'=');
        if (eq < 0)
            return std::nullopt;
        const QString key = TrimControl(text.left(eq));
        if (key.isEmpty() || key.startsWith(u';') || key.startsWith(u'['))
            return std::nullopt;
        return key;
    }

    // Index of the header of the first section of this name, -1 when none.
    qsizetype findSection(const QString &section) const
    {
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const auto name = sectionOf(lines[i]);
            if (name && name->compare(section, Qt::CaseInsensitive) == 0)
                return i;
        }
        return -1;
    }

    // One past the last line of the section whose header is at index header.
    qsizetype sectionEnd(qsizetype header) const
    {
        qsizetype i = header + 1;
        while (i < lines.size() && !sectionOf(lines[i]))
            ++i;
        return i;
    }

    qsizetype findKey(qsizetype header, const QString &key) const
    {
        const qsizetype end = sectionEnd(header);
        for (qsizetype i = header + 1; i < end; ++i) {
            const auto name = keyOf(lines[i]);
            if (name && name->compare(key, Qt::CaseInsensitive) == 0)
                return i;
        }
        return -1;
    }

    void ensureLastLineEnded()
    {
        if (!lines.isEmpty() && lines.last().eol.isEmpty())
            lines.last().eol = eol;
    }
};

std::optional<IniText> load(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return IniText::parse(file.readAll());
}

void store(const QString &fileName, const IniText &ini)
{
    QSaveFile file(fileName);
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly))
        throw IoError(u"Cannot write %1: %2"_s.arg(fileName, file.errorString()));
    file.write(ini.serialize());
    if (!file.commit())
        throw IoError(u"Cannot write %1: %2"_s.arg(fileName, file.errorString()));
}

// The bytes of one line of the file, blanks and control characters at both
// ends left out (as TrimControl leaves them out of the decoded text: both
// encodings write those characters as single bytes).
struct ByteSpan
{
    const char *begin = nullptr;
    const char *end = nullptr;

    qsizetype size() const { return end - begin; }
    bool isEmpty() const { return begin == end; }
    ByteSpan trimmed() const
    {
        ByteSpan span = *this;
        while (span.begin < span.end && static_cast<unsigned char>(*span.begin) <= 32)
            ++span.begin;
        while (span.end > span.begin && static_cast<unsigned char>(span.end[-1]) <= 32)
            --span.end;
        return span;
    }
};

bool isAscii(ByteSpan span)
{
    for (const char *p = span.begin; p < span.end; ++p) {
        if (static_cast<unsigned char>(*p) >= 0x80)
            return false;
    }
    return true;
}

char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c;
}

// A section or key name of the file against the name asked for, without
// regard to case. Names in plain ASCII (nearly all) are compared byte by
// byte; any other is decoded first and compared as text, as Qt folds case.
class NameMatch
{
public:
    explicit NameMatch(const QString &name)
        : m_name(name)
    {
        for (QChar c : name) {
            if (c.unicode() >= 0x80) {
                m_ascii = false;
                return;
            }
        }
        m_bytes = name.toLatin1();
    }

    bool matches(ByteSpan span, bool utf8) const
    {
        if (m_ascii && isAscii(span)) {
            if (span.size() != m_bytes.size())
                return false;
            for (qsizetype i = 0; i < span.size(); ++i) {
                if (asciiLower(span.begin[i]) != asciiLower(m_bytes[i]))
                    return false;
            }
            return true;
        }
        return decodeSpan(span, utf8).compare(m_name, Qt::CaseInsensitive) == 0;
    }

    static QString decodeSpan(ByteSpan span, bool utf8)
    {
        const QByteArray bytes = QByteArray::fromRawData(span.begin, span.size());
        return utf8 ? QString::fromUtf8(bytes) : Cp1252::decode(bytes);
    }

private:
    QString m_name;
    QByteArray m_bytes;
    bool m_ascii = true;
};

// The name of a section header line ("[name]" up to the last bracket, so
// that a "]" in a name reads back), or nothing for other lines.
std::optional<ByteSpan> sectionNameOf(ByteSpan line)
{
    const ByteSpan text = line.trimmed();
    if (text.isEmpty() || *text.begin != '[')
        return std::nullopt;
    const char *close = text.end;
    while (close > text.begin && close[-1] != ']')
        --close;
    if (close == text.begin)
        return std::nullopt;
    // "[" alone before its bracket: the name is empty
    return ByteSpan{text.begin + 1, std::max(text.begin + 1, close - 1)}.trimmed();
}

// Reads a value the way IniText finds it (the first section of the name,
// in it the first key line of the name), straight from the file's bytes:
// every read goes to the file, and a read makes no copy of its lines.
std::optional<QString> readValue(const QString &fileName, const QString &section, const QString &key)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    file.close();
    const char *pos = bytes.constData();
    const char *const end = pos + bytes.size();
    bool utf8 = false;
    if (bytes.startsWith(kUtf8Bom)) {
        utf8 = true;
        pos += kUtf8Bom.size();
    }
    const NameMatch sectionName(section);
    const NameMatch keyName(key);
    bool inSection = false;
    while (pos < end) {
        const char *lineEnd = pos;
        while (lineEnd < end && *lineEnd != '\r' && *lineEnd != '\n')
            ++lineEnd;
        const ByteSpan line{pos, lineEnd};
        pos = lineEnd;
        if (pos < end)
            pos += (*pos == '\r' && pos + 1 < end && pos[1] == '\n') ? 2 : 1;
        if (const auto name = sectionNameOf(line)) {
            // a later section of the same name is not read
            if (inSection)
                return std::nullopt;
            inSection = sectionName.matches(*name, utf8);
            continue;
        }
        if (!inSection)
            continue;
        const char *eq = line.begin;
        while (eq < line.end && *eq != '=')
            ++eq;
        if (eq == line.end)
            continue;
        const ByteSpan lineKey = ByteSpan{line.begin, eq}.trimmed();
        if (lineKey.isEmpty() || *lineKey.begin == ';' || *lineKey.begin == '[' || !keyName.matches(lineKey, utf8))
            continue;
        QString value = NameMatch::decodeSpan(ByteSpan{eq + 1, line.end}.trimmed(), utf8);
        if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        return value.left(TIniFile::MaxValueLength);
    }
    return std::nullopt;
}

// Whole-text integer as profile readers accept it: optional sign, decimal
// digits, or hexadecimal after "$", "x" or "0x"; must fit in 32 bits
// (hexadecimal as a bit pattern).
std::optional<int> parseInteger(const QString &raw)
{
    const QString text = TrimControl(raw);
    qsizetype pos = 0;
    bool negative = false;
    if (pos < text.size() && (text[pos] == u'+' || text[pos] == u'-')) {
        negative = text[pos] == u'-';
        ++pos;
    }
    bool hex = false;
    if (text.mid(pos, 2).compare(u"0x"_s, Qt::CaseInsensitive) == 0) {
        hex = true;
        pos += 2;
    } else if (pos < text.size() && (text[pos] == u'$' || text[pos] == u'x' || text[pos] == u'X')) {
        hex = true;
        ++pos;
    }
    const QString digits = text.mid(pos);
    if (digits.isEmpty())
        return std::nullopt;
    bool ok = false;
    if (hex) {
        const qulonglong v = digits.toULongLong(&ok, 16);
        if (!ok || v > 0xFFFFFFFFull || digits.startsWith(u'+') || digits.startsWith(u'-'))
            return std::nullopt;
        const int value = int(quint32(v));
        return negative ? int(0u - quint32(value)) : value;
    }
    for (QChar c : digits) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    const qlonglong v = digits.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    const qlonglong signedValue = negative ? -v : v;
    if (signedValue < std::numeric_limits<int>::min() || signedValue > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(signedValue);
}

QString singleLine(const QString &value)
{
    QString line = value;
    line.replace(u'\r', u' ');
    line.replace(u'\n', u' ');
    return line;
}

// Section and key names can come from outside (the workstation section is
// named after the computer): a line break in one is a blank, as in a value,
// so that a name never adds lines; blanks around a name are not kept, as the
// reader trims them. Reads and writes use the same name.
QString iniName(const QString &name)
{
    return TrimControl(singleLine(name));
}

// A key line is split at its first "=", and a line that starts with ";" or
// "[" is no key line: such a key name could never be read back as itself.
void checkKeyName(const QString &fileName, const QString &key)
{
    QString why;
    if (key.isEmpty())
        why = u"a key needs a name"_s;
    else if (key.contains(u'='))
        why = u"the key name \"%1\" holds \"=\""_s.arg(key);
    else if (key.startsWith(u';') || key.startsWith(u'['))
        why = u"the key name \"%1\" starts with \"%2\""_s.arg(key, key.left(1));
    if (!why.isEmpty())
        throw IoError(u"Cannot write %1: %2"_s.arg(fileName, why));
}

} // namespace

TIniFile::TIniFile(const QString &fileName)
    : m_fileName(fileName)
{
}

QString TIniFile::ReadString(const QString &section, const QString &key, const QString &defaultValue) const
{
    return readValue(m_fileName, iniName(section), iniName(key)).value_or(defaultValue);
}

int TIniFile::ReadInteger(const QString &section, const QString &key, int defaultValue) const
{
    const auto text = readValue(m_fileName, iniName(section), iniName(key));
    if (!text)
        return defaultValue;
    return parseInteger(*text).value_or(defaultValue);
}

void TIniFile::WriteString(const QString &rawSection, const QString &rawKey, const QString &value)
{
    const QString section = iniName(rawSection);
    const QString key = iniName(rawKey);
    checkKeyName(m_fileName, key);
    IniText ini;
    if (QFile::exists(m_fileName)) {
        auto loaded = load(m_fileName);
        if (!loaded)
            throw IoError(u"Cannot read %1"_s.arg(m_fileName));
        ini = *loaded;
    }
    qsizetype header = ini.findSection(section);
    if (header < 0) {
        ini.ensureLastLineEnded();
        ini.lines.append({ini.encode(u'[' + section + u']'), ini.eol});
        ini.lines.append({ini.encode(key + u'=' + singleLine(value)), ini.eol});
        store(m_fileName, ini);
        return;
    }
    const qsizetype line = ini.findKey(header, key);
    if (line >= 0) {
        const QString existingKey = *ini.keyOf(ini.lines[line]);
        const auto content = ini.encode(existingKey + u'=' + singleLine(value));
        // the same line again: the file is left as it is (every start
        // writes the program folder, which seldom changes)
        if (content == ini.lines[line].content)
            return;
        ini.lines[line].content = content;
    } else {
        // after the last line of the section that is not blank
        qsizetype after = ini.sectionEnd(header) - 1;
        while (after > header && TrimControl(ini.lines[after].content).isEmpty())
            --after;
        if (ini.lines[after].eol.isEmpty())
            ini.lines[after].eol = ini.eol;
        ini.lines.insert(after + 1, {ini.encode(key + u'=' + singleLine(value)), ini.eol});
    }
    store(m_fileName, ini);
}

void TIniFile::WriteInteger(const QString &section, const QString &key, int value)
{
    WriteString(section, key, QString::number(value));
}

void TIniFile::DeleteKey(const QString &rawSection, const QString &rawKey)
{
    const QString section = iniName(rawSection);
    const QString key = iniName(rawKey);
    auto ini = load(m_fileName);
    if (!ini)
        return;
    const qsizetype header = ini->findSection(section);
    if (header < 0)
        return;
    const qsizetype line = ini->findKey(header, key);
    if (line < 0)
        return;
    ini->lines.removeAt(line);
    store(m_fileName, *ini);
}
