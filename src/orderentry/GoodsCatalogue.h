#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

#include <Qt>

class TIniFile;

// One article of the supplier's goods catalogue. An article with a download
// address is a document to read, not something to order.
struct GoodsItem
{
    QString code;        // commercialcode
    QString description; // description
    QString url;         // b2bdownloadurl; empty for an orderable article

    bool isDownload() const { return !url.isEmpty(); }
};

// One node of the catalogue tree. Nodes stand in the order the tree shows
// them from top to bottom (the root first, each category followed by its
// groups), which is also the order the quick selection walks them in.
struct GoodsNode
{
    enum class Kind { Root, Category, Group, Message };
    Kind kind = Kind::Root;
    QString label;
    int parent = -1;
    // The articles the catalogue grid shows for the node: those of its last
    // "items" element.
    QList<GoodsItem> gridItems;
    // Every article of every "items" element of the node.
    QList<GoodsItem> allItems;
};

struct GoodsTree
{
    QList<GoodsNode> nodes;  // empty: no tree at all (no catalogue)
    QStringList quickCodes;  // the quick-select list, sorted
};

// The calls to the supplier's service the goods form makes. Both throw on
// any failure (no service address answers, no customer password set, a
// transport failure).
class GoodsService
{
public:
    virtual ~GoodsService() = default;
    // GetGoodsStructureWithDL: the catalogue text as it came.
    virtual QString catalogue() = 0;
    // GetGoodsStockValue for one article: the answer's "value" text.
    virtual QString stockValue(const QString &code) = 0;
};

// The program's service: the failover calculation service with the login of
// the brand section (Kundennr, KundenID, the active supplier's code).
std::unique_ptr<GoodsService> CalcServiceGoods(TIniFile *ini);

// The tree of a catalogue text. Not XML (or refused by the safe reader), or
// without a GetGoodsStructure element: nothing (no root either). An error
// code gives the root and, for "3" and "4", one node with the translation of
// INPUT_KBMSG07 or INPUT_KBMSG08.
GoodsTree BuildGoodsTree(const QByteArray &catalogue, const std::function<QString(const QString &)> &translate,
                         bool *readable = nullptr);

// The cached catalogue (HWCache/HWTree.XML under the program folder): kept
// for seven days beyond its time stamp, fetched when missing, stale, not
// readable or on reload.
class GoodsCatalogueCache
{
public:
    struct Hooks
    {
        std::function<QString(const QString &key)> translate;
        std::function<void(const QString &line1, const QString &line2)> showWait;
        std::function<void()> hideWait;
        std::function<Qt::CursorShape()> cursor;
        std::function<void(Qt::CursorShape)> setCursor;
    };

    GoodsCatalogueCache(QString programDir, GoodsService &service, Hooks hooks);

    QString path() const;
    // LoadHWList; with reload the cache file is deleted first.
    GoodsTree load(bool reload = false);

private:
    void dropUnusableCache();
    void fetch();

    QString m_programDir;
    GoodsService &m_service;
    Hooks m_hooks;
};
