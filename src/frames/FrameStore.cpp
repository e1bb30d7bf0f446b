/*
 * Keeps two XML frame databases as DOM trees and answers queries from them by position. load()
 * fills the trees and builds sorted lists of distinct names, models and sizes from both. append()
 * and remove() work differently: each reads the customer file afresh into a local document,
 * changes that and saves it, so the loaded tree and the lists stay as they were until the next
 * load(). These three calls clear the shared error text first, and a failure below them sets it.
 */
#include "FrameStore.h"

#include "Helpers.h"
#include "Init.h"
#include "SafeXml.h"

#include <QFile>
#include <QSaveFile>
#include <QSet>
#include <QXmlStreamWriter>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QString RootName = u"FrameDB"_s;
const QString ItemName = u"item"_s;
const QString PureShape = u"CALC"_s;

// append() pairs this list with its array of values by index, so both need the same order and
// length.
const char *const TextElements[] = {"framename", "framemodel", "size", "comment", "binaries",
                                    "shape128", "framematerial", "Boxing_A", "Boxing_B", "Steg"};

// A null element tells the caller that the document has no root or one of another name; the
// comparison is case-sensitive.
QDomElement topLevelRoot(const QDomDocument &document)
{
    const QDomElement element = document.documentElement();
    return element.tagName() == RootName ? element : QDomElement();
}

QString text(const QDomNode &item, const char *name)
{
    return GetNodeText(FindNodeByName(item, QString::fromLatin1(name)));
}

// Takes at most FrameHolesPerSide holes and ignores further ones; places without an element keep
// their "0.0" defaults. The diameter comes from z of the first point. The z of a second point is
// not read, since addSide() writes the same diameter there.
void readSide(const QDomElement &holes, FrameDrillSide &side)
{
    int hole = 0;
    for (QDomElement h = holes.firstChildElement(u"cDrillHole"_s); !h.isNull() && hole < FrameHolesPerSide;
         h = h.nextSiblingElement(u"cDrillHole"_s), ++hole) {
        const QDomElement first = h.firstChildElement(u"point"_s);
        const QDomElement second = first.nextSiblingElement(u"point"_s);
        FrameDrillHole &d = side[hole];
        d.x = GetNodeText(first.firstChildElement(u"x"_s));
        d.y = GetNodeText(first.firstChildElement(u"y"_s));
        d.diameter = GetNodeText(first.firstChildElement(u"z"_s));
        d.milled = !second.isNull();
        if (d.milled) {
            d.x1 = GetNodeText(second.firstChildElement(u"x"_s));
            d.y1 = GetNodeText(second.firstChildElement(u"y"_s));
        }
    }
}

// A QDomElement is a handle to a shared node, so adding to the copy passed by value changes the
// document itself.
void addPoint(QDomElement hole, const QString &x, const QString &y, const QString &z)
{
    QDomElement point = AddTextNode(hole, u"point"_s, QString());
    AddTextNode(point, u"x"_s, x);
    AddTextNode(point, u"y"_s, y);
    AddTextNode(point, u"z"_s, z);
}

// Writes all six holes of the side, unused ones with their default texts, so the position in the
// array survives a round trip through readSide().
void addSide(QDomElement item, const QString &sideName, const FrameDrillSide &side)
{
    QDomElement holes = AddTextNode(item, u"drillHoles"_s, QString());
    holes.setAttribute(u"side"_s, sideName);
    for (const FrameDrillHole &h : side) {
        QDomElement hole = AddTextNode(holes, u"cDrillHole"_s, QString());
        addPoint(hole, h.x, h.y, h.diameter);
        if (h.milled)
            addPoint(hole, h.x1, h.y1, h.diameter);
    }
}

// Copies a node and its children to the writer recursively. Node kinds not tested here, such as
// processing instructions, are left out; save() writes the XML declaration through
// writeStartDocument() instead.
void writeNode(QXmlStreamWriter &writer, const QDomNode &node)
{
    if (node.isElement()) {
        const QDomElement element = node.toElement();
        writer.writeStartElement(element.tagName());
        const QDomNamedNodeMap attributes = element.attributes();
        for (int i = 0; i < attributes.count(); ++i) {
            const QDomAttr a = attributes.item(i).toAttr();
            writer.writeAttribute(a.name(), a.value());
        }
        for (QDomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling())
            writeNode(writer, child);
        // CDATA is tested ahead of plain text because QDomCDATASection is derived from QDomText;
        // the other order could turn such sections into escaped text.
        writer.writeEndElement();
    } else if (node.isCDATASection()) {
        writer.writeCDATA(node.toCDATASection().data());
    } else if (node.isText()) {
        writer.writeCharacters(node.toText().data());
    } else if (node.isComment()) {
        writer.writeComment(node.toComment().data());
    }
}

// Compares case-folded but stores the text as given, so the first spelling wins: "Metall" followed
// by "METALL" leaves just "Metall". Empty values are not listed.
void addDistinct(QStringList &list, QSet<QString> &seen, const QString &value)
{
    if (value.isEmpty())
        return;
    const QString key = value.toCaseFolded();
    if (seen.contains(key))
        return;
    seen.insert(key);
    list.append(value);
}

void sortList(QStringList &list)
{
    std::stable_sort(list.begin(), list.end(),
                     [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
}

} // namespace

const QStringList &FrameMaterialWords()
{
    static const QStringList words{u"Bohrbrille"_s, u"Metall"_s, u"Nylor"_s, u"Optyl"_s, u"Kunststoff"_s};
    return words;
}

// Matches the whole word exactly. The size check also returns the material itself when fewer
// captions were handed in than there are words.
QString FrameMaterialCaption(const QString &material, const QStringList &captions)
{
    const qsizetype index = FrameMaterialWords().indexOf(material);
    return index >= 0 && index < captions.size() ? captions[index] : material;
}

FrameStore::FrameStore(const QString &customerPath, const QString &supplierPath)
    : m_customerPath(customerPath)
    , m_supplierPath(supplierPath)
{
}

// Builds the paths from Init at the time of the call, so the program folder and configuration name
// must be set before.
FrameStore FrameStore::forProgram()
{
    return FrameStore(Init::ProgramDir + u"/FrameDB_KD.xml"_s,
                      Init::ProgramDir + u'/' + Init::ConfigName + u"/FrameDB_SUP.xml"_s);
}

// Both outputs are reset first, so a failure cannot leave the root of an earlier read behind.
// Broken sets m_error, while Missing leaves it alone and lets the caller decide whether a missing
// file is an error.
FrameStore::Read FrameStore::readFile(const QString &path, QDomDocument &document, QDomElement &root)
{
    document = QDomDocument();
    root = QDomElement();
    QFile file(path);
    if (!file.exists())
        return Read::Missing;
    QString error;
    if (!file.open(QIODevice::ReadOnly)) {
        m_error = u"The frame database %1 cannot be read: %2"_s.arg(path, file.errorString());
        return Read::Broken;
    }
    if (!ParseXmlSafely(file.readAll(), document, &error)) {
        document = QDomDocument();
        m_error = u"The frame database %1 cannot be read: %2"_s.arg(path, error);
        return Read::Broken;
    }
    root = topLevelRoot(document);
    if (root.isNull()) {
        m_error = u"The frame database %1 holds no FrameDB root."_s.arg(path);
        return Read::Broken;
    }
    return Read::Ok;
}

void FrameStore::load(bool saveMode)
{
    m_error.clear();
    // A missing customer file still counts as readable, because append() can create it.
    m_customerOk = readFile(m_customerPath, m_customer, m_customerRoot) != Read::Broken;
    if (!saveMode || m_supplier.isNull())
        readFile(m_supplierPath, m_supplier, m_supplierRoot);
    m_names.clear();
    m_models.clear();
    m_sizes.clear();
    QSet<QString> seenNames, seenModels, seenSizes;
    // Pure shapes are left out of the supplier's entries but not of the customer's. The customer
    // file is added first, so its spelling is kept where both files hold the same name.
    auto add = [&](const QDomElement &root, bool skipShapes) {
        for (QDomNode item = root.firstChild(); !item.isNull(); item = item.nextSibling()) {
            if (skipShapes && text(item, "framematerial") == PureShape)
                continue;
            addDistinct(m_names, seenNames, text(item, "framename"));
            addDistinct(m_models, seenModels, text(item, "framemodel"));
            addDistinct(m_sizes, seenSizes, text(item, "size"));
        }
    };
    add(m_customerRoot, false);
    add(m_supplierRoot, true);
    sortList(m_names);
    sortList(m_models);
    sortList(m_sizes);
}

// Counts child nodes of any kind, which is the same numbering that customerItem() uses for its
// positions.
int FrameStore::customerCount() const
{
    return m_customerRoot.isNull() ? 0 : m_customerRoot.childNodes().count();
}

int FrameStore::supplierCount() const
{
    return m_supplierRoot.isNull() ? 0 : m_supplierRoot.childNodes().count();
}

// A null node gives a default item. hasRight and hasLeft tell a side that is absent from the file
// apart from one stored with default values, as both leave "0.0" in the holes.
FrameItem FrameStore::readItem(const QDomNode &item)
{
    FrameItem r;
    if (item.isNull())
        return r;
    r.framename = text(item, "framename");
    r.framemodel = text(item, "framemodel");
    r.size = text(item, "size");
    r.comment = text(item, "comment");
    r.binaries = text(item, "binaries");
    r.shape128 = text(item, "shape128");
    r.framematerial = text(item, "framematerial");
    r.boxingA = text(item, "Boxing_A");
    r.boxingB = text(item, "Boxing_B");
    r.steg = text(item, "Steg");
    r.drillgrooved = text(item, "drillgrooved");
    const QDomElement right = FindNodeByAttribute(item, u"drillHoles"_s, u"side"_s, u"RIGHT"_s);
    const QDomElement left = FindNodeByAttribute(item, u"drillHoles"_s, u"side"_s, u"LEFT"_s);
    r.hasRight = !right.isNull();
    r.hasLeft = !left.isNull();
    if (r.hasRight)
        readSide(right, r.right);
    if (r.hasLeft)
        readSide(left, r.left);
    return r;
}

// Answers from the tree of the last load(), not from the file as it is now. A position past the
// end yields a null node, which readItem() turns into an empty item.
FrameItem FrameStore::customerItem(int position) const
{
    if (m_customerRoot.isNull() || position < 0)
        return {};
    return readItem(m_customerRoot.childNodes().item(position));
}

FrameItem FrameStore::supplierItem(int position) const
{
    if (m_supplierRoot.isNull() || position < 0)
        return {};
    return readItem(m_supplierRoot.childNodes().item(position));
}

namespace {

// Takes every child node without filtering, so the index in the list equals the position expected
// by customerItem() and supplierItem().
QList<FrameItem> allItems(const QDomElement &root)
{
    QList<FrameItem> items;
    for (QDomNode item = root.firstChild(); !item.isNull(); item = item.nextSibling())
        items.append(FrameStore::readItem(item));
    return items;
}

} // namespace

QList<FrameItem> FrameStore::customerItems() const
{
    return allItems(m_customerRoot);
}

QList<FrameItem> FrameStore::supplierItems() const
{
    return allItems(m_supplierRoot);
}

// The position advances for non-matching children too, so the results can be handed to
// supplierItem(): shapes at the second and fourth child give 1 and 3.
QList<int> FrameStore::supplierShapes() const
{
    QList<int> positions;
    int position = 0;
    for (QDomNode item = m_supplierRoot.firstChild(); !item.isNull(); item = item.nextSibling(), ++position) {
        if (text(item, "framematerial") == PureShape)
            positions.append(position);
    }
    return positions;
}

// QSaveFile collects the output in a temporary file and replaces the target only in commit(). On a
// writer error commit() is not reached, and the old database stays in place.
bool FrameStore::save(const QDomDocument &document)
{
    QSaveFile file(m_customerPath);
    if (!file.open(QIODevice::WriteOnly)) {
        m_error = u"The frame database %1 cannot be written: %2"_s.arg(m_customerPath, file.errorString());
        return false;
    }
    QXmlStreamWriter writer(&file);
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(2);
    writer.writeStartDocument();
    for (QDomNode node = document.firstChild(); !node.isNull(); node = node.nextSibling())
        writeNode(writer, node);
    writer.writeEndDocument();
    if (writer.hasError() || !file.commit()) {
        m_error = u"The frame database %1 cannot be written: %2"_s.arg(m_customerPath, file.errorString());
        return false;
    }
    return true;
}

// Reading the file again first keeps entries that were added since the last load(). A broken file
// ends the call, so it is not replaced by a new database holding a single frame.
bool FrameStore::append(const FrameItem &item)
{
    m_error.clear();
    QDomDocument document;
    QDomElement root;
    switch (readFile(m_customerPath, document, root)) {
    case Read::Broken:
        return false;
    case Read::Missing:
        document = QDomDocument();
        root = document.createElement(RootName);
        document.appendChild(root);
        break;
    case Read::Ok:
        break;
    }
    QDomElement element = AddTextNode(root, ItemName, QString());
    // drillgrooved is not among the values, so a new item is stored without it.
    const QString *values[] = {&item.framename, &item.framemodel, &item.size,    &item.comment,
                               &item.binaries,  &item.shape128,   &item.framematerial,
                               &item.boxingA,   &item.boxingB,    &item.steg};
    for (size_t i = 0; i < std::size(TextElements); ++i)
        AddTextNode(element, QString::fromLatin1(TextElements[i]), *values[i]);
    addSide(element, u"RIGHT"_s, item.right);
    addSide(element, u"LEFT"_s, item.left);
    return save(document);
}

// Removes by position alone; the empty optional switches off the comparison with an expected item.
bool FrameStore::remove(int position)
{
    return remove(position, std::nullopt);
}

bool FrameStore::remove(int position, const FrameItem &expected)
{
    // The explicit optional selects the private overload; passing expected directly would call
    // this same method again without end.
    return remove(position, std::optional<FrameItem>(expected));
}

// Compares all fields of the item, including hasRight and hasLeft, so expected should come from
// readItem() or the getters built on it. An item filled by hand for append() has both flags false,
// yet reads back with both true.
bool FrameStore::remove(int position, const std::optional<FrameItem> &expected)
{
    m_error.clear();
    QDomDocument document;
    QDomElement root;
    const Read read = readFile(m_customerPath, document, root);
    // readFile() reports no error text for a missing file, so it is supplied here.
    if (read == Read::Missing)
        m_error = u"The frame database %1 does not exist."_s.arg(m_customerPath);
    if (read != Read::Ok)
        return false;
    const QDomNode node = position < 0 ? QDomNode() : root.childNodes().item(position);
    if (node.isNull()) {
        // Messages count from 1: position 2 is reported as item 3.
        m_error = u"The frame database %1 holds no item %2."_s.arg(m_customerPath).arg(position + 1);
        return false;
    }
    if (expected && readItem(node) != *expected) {
        m_error = u"The frame database %1 was changed meanwhile; item %2 is no longer the frame shown."_s
                      .arg(m_customerPath)
                      .arg(position + 1);
        return false;
    }
    // Items behind the removed one move down by one, so positions held by a caller are out of date
    // after a successful save.
    root.removeChild(node);
    return save(document);
}
