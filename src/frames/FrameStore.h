#pragma once

#include <QDomDocument>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

// The frame database: the shop's own frames in FrameDB_KD.xml in the program
// folder (the only file written) and the supplier's frames and pure shapes
// in <ConfigName>/FrameDB_SUP.xml (only read). An item is addressed by its
// 0-based position among the children of its file's FrameDB root.

inline constexpr int FrameHolesPerSide = 6;

// One drill hole as the texts of the drill grid; the second point is
// written only when milled is set and read back as milled when present.
struct FrameDrillHole
{
    QString x = QStringLiteral("0.0");
    QString y = QStringLiteral("0.0");
    QString diameter = QStringLiteral("0.0");
    QString x1 = QStringLiteral("0.0");
    QString y1 = QStringLiteral("0.0");
    bool milled = false;

    bool operator==(const FrameDrillHole &) const = default;
};

using FrameDrillSide = std::array<FrameDrillHole, FrameHolesPerSide>;

struct FrameItem
{
    QString framename;
    QString framemodel;
    QString size;
    QString comment;
    QString binaries;      // the OMA record of both sides in the storage form
    QString shape128;      // the 128-radius shape text
    QString framematerial; // caption of the frame type; "CALC" marks a pure shape
    QString boxingA;
    QString boxingB;
    QString steg;
    QString drillgrooved;  // read only
    FrameDrillSide right;
    FrameDrillSide left;
    bool hasRight = false; // the item holds a drillHoles element of that side
    bool hasLeft = false;

    bool operator==(const FrameItem &) const = default;
};

// The five German material words of the catalogue's files, in the order of
// the captions INPUT_CB0101 to INPUT_CB0105.
const QStringList &FrameMaterialWords();
// The caption of the current language for one of the five words; any other
// text unchanged. captions holds the five captions in that order.
QString FrameMaterialCaption(const QString &material, const QStringList &captions);

class FrameStore
{
public:
    FrameStore(const QString &customerPath, const QString &supplierPath);
    // The two files of the program folder and the brand configuration.
    static FrameStore forProgram();

    QString customerPath() const { return m_customerPath; }
    QString supplierPath() const { return m_supplierPath; }

    // Reads both files and fills the name lists; in save mode the supplier
    // file read before is kept. A file that cannot be read lists nothing;
    // lastError() then names it.
    void load(bool saveMode = false);

    QStringList frameNames() const { return m_names; }
    QStringList models() const { return m_models; }
    QStringList sizes() const { return m_sizes; }

    int customerCount() const;
    int supplierCount() const;
    bool customerReadable() const { return m_customerOk; }

    // The item at a position, found element by element; out of range gives
    // an empty item.
    FrameItem customerItem(int position) const;
    FrameItem supplierItem(int position) const;
    // All items of a file in order, read in one pass.
    QList<FrameItem> customerItems() const;
    QList<FrameItem> supplierItems() const;
    // The positions of the supplier's pure shapes ("CALC").
    QList<int> supplierShapes() const;

    // Appends to the customer file (created with its root when missing).
    // False, with lastError() naming the file, when the file cannot be read
    // or written; the file then stays as it was.
    bool append(const FrameItem &item);
    // Removes the customer item at the position of the file as it is read
    // now. False with lastError() when nothing was removed.
    bool remove(int position);
    // As remove, but only while the item at the position still reads as
    // expected (another workstation may have changed the file meanwhile);
    // otherwise nothing is removed and lastError() says so.
    bool remove(int position, const FrameItem &expected);

    QString lastError() const { return m_error; }

    // The item as the readers see it, from an item element.
    static FrameItem readItem(const QDomNode &item);

private:
    enum class Read { Missing, Ok, Broken };
    Read readFile(const QString &path, QDomDocument &document, QDomElement &root);
    bool save(const QDomDocument &document);
    bool remove(int position, const std::optional<FrameItem> &expected);

    QString m_customerPath;
    QString m_supplierPath;
    QDomDocument m_customer;
    QDomDocument m_supplier;
    QDomElement m_customerRoot;
    QDomElement m_supplierRoot;
    bool m_customerOk = true;
    QStringList m_names;
    QStringList m_models;
    QStringList m_sizes;
    QString m_error;
};
