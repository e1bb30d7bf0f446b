/*
 * Scans UTF-16 text once from left to right and hands tags, attributes and text to an Events
 * receiver, giving up at the first thing outside the plain form. Scanner does this for both entry
 * points: ReadDocument passes on the caller's receiver, while ReadElementTree plugs in
 * TreeBuilder, which turns the events into DOM nodes. Events go out while the scan is running, so
 * a receiver may hold part of a document when the result is false and has to drop it. Names and
 * values are views into the scanned text, which must outlive the call.
 */
#include "PlainXml.h"

#include <QRegularExpression>

#include <limits>
#include <vector>

using namespace Qt::StringLiterals;

namespace PlainXml {

namespace {

bool nameStart(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
}

bool nameChar(char16_t c)
{
    return nameStart(c) || (c >= u'0' && c <= u'9') || c == u'.' || c == u'-';
}

// The carriage return is left out on purpose of the plain form: a general parser normalises line
// ends, which views into the raw text cannot do.
bool space(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n';
}

// a character that stands in text as it is: no control character but tab
// and line feed, no surrogate, neither U+FFFE nor U+FFFF
bool plainChar(char16_t c)
{
    return c >= 0x20 ? (c < 0xD800 || (c >= 0xE000 && c < 0xFFFE)) : (c == u'\t' || c == u'\n');
}

struct Entity
{
    std::u16string_view name; // with '&' and ';'
    char16_t character;
};
// Each entry ends with its ';', so none is the beginning of another and the order of the search
// does not matter.
constexpr Entity kEntities[] = {
    {u"&lt;", u'<'}, {u"&gt;", u'>'}, {u"&amp;", u'&'}, {u"&apos;", u'\''}, {u"&quot;", u'"'},
};

// The declarations that the text's decoding has already honoured: version
// 1.0 and an encoding of those the order files come in.
bool plainDeclaration(QStringView declaration)
{
    // The back references make each closing quote match its opening one. A standalone part does
    // not fit the form, so such a declaration is refused.
    static const QRegularExpression form(
        uR"(^<\?xml\s+version\s*=\s*(["'])1\.0\1(\s+encoding\s*=\s*(["'])([A-Za-z0-9._-]+)\3)?\s*\?>$)"_s);
    const QRegularExpressionMatch match = form.match(declaration);
    if (!match.hasMatch())
        return false;
    const QString encoding = match.captured(4).toLower();
    static const QStringList known{u""_s,           u"utf-8"_s,  u"utf8"_s,       u"utf-16"_s,     u"utf-16le"_s,
                                   u"utf-16be"_s,   u"ucs-2"_s,  u"windows-1252"_s, u"cp1252"_s,   u"iso-8859-1"_s,
                                   u"iso_8859-1"_s, u"latin1"_s, u"latin-1"_s,    u"us-ascii"_s,   u"ascii"_s};
    return known.contains(encoding);
}

class Scanner
{
public:
    Scanner(QStringView text, int maxDepth, Events &events)
        : m_begin(text.utf16())
        , m_p(m_begin)
        , m_end(m_begin + text.size())
        , m_maxDepth(maxDepth)
        , m_events(events)
    {
    }

    bool document()
    {
        // A declaration counts only at the very start. After leading spacing its '<' reaches
        // element(), where '?' cannot begin a name, and the document is refused.
        if (QStringView(m_p, m_end).startsWith(u"<?xml"_s)) {
            const qsizetype close = QStringView(m_p, m_end).indexOf(u"?>"_s);
            if (close < 0 || !plainDeclaration(QStringView(m_p, m_p + close + 2)))
                return false;
            m_p += close + 2;
        }
        skipSpace();
        if (!element())
            return false;
        skipSpace();
        return m_p == m_end;
    }

    // one element, from its '<' on; the text must end with it
    bool elementOnly() { return element() && m_p == m_end; }

private:
    void skipSpace()
    {
        while (m_p != m_end && space(*m_p))
            ++m_p;
    }

    // past the name at q, nullptr when no name stands there; a name is
    // ASCII, with at most one colon between two parts
    const char16_t *name(const char16_t *q) const
    {
        // Two rounds, one for each side of the colon: "a:b" returns in the second round, "a:b:c"
        // uses up both and falls out to nullptr, and "a:" fails because no second part starts.
        for (int part = 0; part < 2; ++part) {
            if (q == m_end || !nameStart(*q))
                return nullptr;
            ++q;
            while (q != m_end && nameChar(*q))
                ++q;
            if (q == m_end || *q != u':')
                return q;
            ++q;
        }
        return nullptr;
    }

    // past the predefined entity at q ('&'), nullptr for any other
    const char16_t *entity(const char16_t *q) const
    {
        const std::u16string_view rest(q, std::size_t(m_end - q));
        for (const Entity &e : kEntities) {
            if (rest.substr(0, e.name.size()) == e.name)
                return q + e.name.size();
        }
        return nullptr;
    }

    enum class Tag { Open, Empty, Fault };

    // the start tag at m_p ('<'), with its attributes
    Tag startTag(int depth)
    {
        // The depth is tested before the first event, so an element that is too deep is never
        // reported. The root has depth 1, hence a maxDepth of 0 refuses every document.
        const char16_t *q = name(m_p + 1);
        if (!q || depth > m_maxDepth)
            return Tag::Fault;
        const QStringView tagName(m_p + 1, q);
        m_events.startElement(depth, tagName, m_p - m_begin);
        m_attributes.clear();
        for (;;) {
            const char16_t *spacing = q;
            while (q != m_end && space(*q))
                ++q;
            if (q == m_end)
                return Tag::Fault;
            if (*q == u'>') {
                m_p = q + 1;
                // Only an open tag goes on the stack. An empty one sends its own endElement below
                // with the same depth, so starts and ends stay paired for the receiver.
                m_open.push_back(tagName);
                return Tag::Open;
            }
            if (*q == u'/') {
                if (q + 1 == m_end || q[1] != u'>')
                    return Tag::Fault;
                m_p = q + 2;
                m_events.endElement(depth, m_p - m_begin);
                return Tag::Empty;
            }
            // Tested after '>' and '/', which need no spacing before them. An attribute does: <a
            // b="1"c="2"> stops here at c.
            if (q == spacing)
                return Tag::Fault;
            const char16_t *const nameAt = q;
            q = name(q);
            if (!q)
                return Tag::Fault;
            const QStringView attribute(nameAt, q);
            // namespace declarations are left to the general parser
            if (attribute.startsWith(u"xmlns"_s))
                return Tag::Fault;
            for (const QStringView &seen : m_attributes) {
                if (seen == attribute)
                    return Tag::Fault;
            }
            m_attributes.push_back(attribute);
            while (q != m_end && space(*q))
                ++q;
            if (q == m_end || *q != u'=')
                return Tag::Fault;
            ++q;
            while (q != m_end && space(*q))
                ++q;
            if (q == m_end || (*q != u'"' && *q != u'\''))
                return Tag::Fault;
            const char16_t quote = *q++;
            const char16_t *const valueAt = q;
            // spacing other than the blank is normalised by the parser, an
            // entity replaced: neither is plain
            while (q != m_end && *q != quote) {
                if (*q < 0x20 || *q == u'<' || *q == u'&' || !plainChar(*q))
                    return Tag::Fault;
                ++q;
            }
            if (q == m_end)
                return Tag::Fault;
            m_events.attribute(attribute, QStringView(valueAt, q));
            ++q;
        }
    }

    // Loops with m_open as its stack instead of recursing, so nesting does not use up the call
    // stack. Each round begins at a '<', and the stack size is the depth reported. For
    // <a>x<b/></a> the events are start a (1, at 0), text x (1), start b (2, at 4), end b (2,
    // after 8), end a (1, after 12).
    bool element()
    {
        m_open.clear();
        if (m_p == m_end || *m_p != u'<')
            return false;
        for (;;) {
            // at the '<' of a tag
            if (m_p + 1 != m_end && m_p[1] == u'/') {
                // Possible only in the first round, when the text begins with an end tag; later an
                // empty stack has already ended the loop.
                if (m_open.empty())
                    return false;
                const char16_t *q = name(m_p + 2);
                if (!q || QStringView(m_p + 2, q) != m_open.back())
                    return false;
                while (q != m_end && space(*q))
                    ++q;
                if (q == m_end || *q != u'>')
                    return false;
                m_p = q + 1;
                m_events.endElement(int(m_open.size()), m_p - m_begin);
                m_open.pop_back();
            } else {
                switch (startTag(int(m_open.size()) + 1)) {
                case Tag::Fault:
                    return false;
                case Tag::Empty:
                case Tag::Open:
                    break;
                }
            }
            // The root is closed, by its end tag or as an empty tag. m_p stands right behind it,
            // and the callers decide what may follow.
            if (m_open.empty())
                return true;
            // the text up to the next tag
            const char16_t *const textAt = m_p;
            while (m_p != m_end && *m_p != u'<') {
                const char16_t c = *m_p;
                if (c == u'&') {
                    // On failure m_p is null, so no caller may use it once element() has returned
                    // false.
                    m_p = entity(m_p);
                    if (!m_p)
                        return false;
                    continue;
                }
                // The sequence "]]>" is not allowed in XML text, while a lone ']' or '>' passes.
                // The length test keeps the look ahead inside the text.
                if (!plainChar(c) || (c == u']' && m_end - m_p >= 3 && m_p[1] == u']' && m_p[2] == u'>'))
                    return false;
                ++m_p;
            }
            if (m_p == m_end)
                return false;
            if (m_p != textAt)
                m_events.text(int(m_open.size()), QStringView(textAt, m_p));
            // a comment, CDATA section or instruction is not plain
            if (m_p + 1 == m_end || (m_p[1] != u'/' && !nameStart(m_p[1])))
                return false;
        }
    }

    // The constructor derives m_p and m_end from m_begin, so m_begin must stay declared before
    // them.
    const char16_t *const m_begin;
    const char16_t *m_p;
    const char16_t *const m_end;
    const int m_maxDepth;
    Events &m_events;
    std::vector<QStringView> m_open;
    std::vector<QStringView> m_attributes;
};

// Relies on Scanner's order of events: attributes and text belong to the innermost open element,
// the last of m_open. A QDomElement is a handle to a shared node, so changes through m_open reach
// the tree.
class TreeBuilder final : public Events
{
public:
    explicit TreeBuilder(QDomDocument &tree)
        : m_tree(tree)
    {
    }

    void startElement(int, QStringView name, qsizetype) override
    {
        QDomElement element = m_tree.createElement(name.toString());
        if (m_open.empty())
            m_tree.appendChild(element);
        else
            m_open.back().appendChild(element);
        m_open.push_back(element);
    }

    void attribute(QStringView name, QStringView value) override
    {
        m_open.back().setAttribute(name.toString(), value.toString());
    }

    void text(int, QStringView raw) override
    {
        // as the parser does: text that is only spacing makes no node
        if (!raw.trimmed().isEmpty())
            m_open.back().appendChild(m_tree.createTextNode(Unescape(raw)));
    }

    void endElement(int, qsizetype) override { m_open.pop_back(); }

private:
    QDomDocument &m_tree;
    std::vector<QDomElement> m_open;
};

} // namespace

bool ReadDocument(QStringView text, int maxDepth, Events &events)
{
    return Scanner(text, maxDepth, events).document();
}

// Replaces in a single pass and does not look again at what it produced: "&amp;lt;" becomes
// "&lt;", not "<". An '&' that starts no known entity is kept as it is.
QString Unescape(QStringView raw)
{
    if (!raw.contains(u'&'))
        return raw.toString();
    QString text;
    text.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size();) {
        if (raw[i] != u'&') {
            text += raw[i++];
            continue;
        }
        const std::u16string_view rest(raw.utf16() + i, std::size_t(raw.size() - i));
        bool replaced = false;
        for (const Entity &e : kEntities) {
            if (rest.substr(0, e.name.size()) == e.name) {
                text += QChar(e.character);
                i += qsizetype(e.name.size());
                replaced = true;
                break;
            }
        }
        if (!replaced)
            text += raw[i++];
    }
    return text;
}

bool ReadElementTree(QStringView text, QDomDocument &tree)
{
    // Cleared before and again after a failure, so the caller gets neither old content nor a
    // half-built tree.
    tree = QDomDocument();
    TreeBuilder builder(tree);
    if (Scanner(text, std::numeric_limits<int>::max(), builder).elementOnly())
        return true;
    tree = QDomDocument();
    return false;
}

} // namespace PlainXml
