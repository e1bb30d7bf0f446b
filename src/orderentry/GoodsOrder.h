#pragma once

#include "GoodsCatalogue.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class DbConnection;
class TIniFile;

// A line of a goods order as GOODSPARTS stores it.
struct GoodsOrderLine
{
    QString code;        // commercialcode
    QString description; // description
    QString pieces;      // pieces, the text as entered
};

// GOODSPARTS: root GoodsList, one "item" per line with commercialcode,
// description and pieces, no attributes, no namespace.
QString GoodsPartsXml(const QList<GoodsOrderLine> &lines);
// The lines of a GOODSPARTS text (GoodsList found by name, the three
// elements of each child read by name); nothing when it is no XML or has
// no GoodsList.
std::optional<QList<GoodsOrderLine>> ParseGoodsParts(const QString &text);

// A piece count the order accepts: a whole number of at least 1.
bool IsValidPieceCount(const QString &pieces);

// Link markup of a downloadable article with its texts escaped; only http
// and https addresses may be opened.
QString GoodsLinkHtml(const GoodsItem &item);
bool IsOpenableLink(const QString &url);

// The trade-goods order form without its widgets: the catalogue tree and
// grid, the order grid, the stock queries and the saving of the order row.
class GoodsOrder
{
public:
    struct Context
    {
        DbConnection *orders = nullptr;
        TIniFile *ini = nullptr;
        QString programDir;
        GoodsService *service = nullptr;
        GoodsCatalogueCache::Hooks hooks; // translate must be set
        std::function<void(bool)> reCalc; // the main window's list refresh
    };

    // A row of the catalogue grid.
    struct CatalogueRow
    {
        GoodsItem item;
        bool hasCheckBox = false;
        bool checked = false;
    };
    // A row of the order grid; the single empty row has no check box.
    struct OrderRow
    {
        bool hasCheckBox = false;
        bool checked = false;
        QString pieces, description, code;
    };

    enum class SaveResult { Refused, NothingToSave, Failed, Saved, ShownOnly };

    static constexpr int kCommissionWidth = 50; // KOMMNR
    static constexpr int kRemarkLength = 30;

    explicit GoodsOrder(Context context);

    // The mode: 0 new, 1 stored and editable, 2 shown only, 3 copy.
    int Modus = 0;
    QString Auftnr = QStringLiteral("0");
    QString Kommnr;
    QString Bemerkung;

    // FormShow: grids and tree for the mode, the catalogue loaded.
    void show();
    // LoadHWList (reload: the reload button).
    void loadCatalogue(bool reload = false);
    // TreeView1Change.
    void selectNode(int node);
    // The check box of a catalogue row or an order row set or cleared.
    void setCatalogueChecked(int row, bool checked);
    void setOrderChecked(int row, bool checked);
    // The stock of the article on a double click: the message text, nothing
    // for a row without code or when the query fails.
    std::optional<QString> stockMessage(const QString &code);
    void showStock(const QString &code);
    // CBQuickSelectExit.
    void quickSelect(const QString &code);
    // CopyOrderClick.
    void copyOrder();
    // OKClick: what the form does next follows from the result (Saved and
    // ShownOnly close it).
    SaveResult save();

    // The stored goods order of a row (table AUFTRAEGE or ARCHIV): the
    // number, commission, remark, the mode by its status and the order grid.
    // False when the row is not there.
    bool openStored(const QString &table, int auftnr);
    // The order grid from a GOODSPARTS text (one checked row per line).
    void fillOrderGrid(const QString &goodsParts);

    const GoodsTree &tree() const { return m_tree; }
    int selectedNode() const { return m_selected; }
    const QList<CatalogueRow> &catalogueRows() const { return m_catalogue; }
    QList<OrderRow> &orderRows() { return m_order; }
    bool catalogueVisible() const { return m_catalogueVisible; }
    bool orderVisible() const { return m_orderVisible; }
    bool gridsEnabled() const { return Modus != 2; }
    bool copyVisible() const { return Modus != 0; }
    QString sourceTable() const { return m_table; }
    QString translate(const QString &key) const { return tr(key); }

private:
    QString tr(const QString &key) const { return m_ctx.hooks.translate(key); }
    void addToOrder(const CatalogueRow &row);
    void checkLowStock(const QString &code);
    void hideOrderWhenEmpty();
    bool store(const QString &goodsParts);

    Context m_ctx;
    GoodsTree m_tree;
    int m_selected = -1;
    QList<CatalogueRow> m_catalogue;
    QList<OrderRow> m_order;
    bool m_catalogueVisible = false;
    bool m_orderVisible = false;
    QString m_table = QStringLiteral("AUFTRAEGE");
};
