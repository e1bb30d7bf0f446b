#pragma once

#include "CompleteFrameNodes.h"

#include <QDate>
#include <QDateTime>
#include <QDomDocument>
#include <QString>

#include <functional>
#include <optional>

class DbConnection;
class TIniFile;
struct TransferResult;

// A download into a file: through the proxy of the INI (MAIN/ProxyServer,
// ProxyPort, ProxyUsername, ProxyPassword, basic authentication when
// BasicAuthentication is "TRUE" in any letter case) when one is set, else
// directly.
TransferResult DownloadWithProxyRules(const TIniFile &ini, const QString &url, const QString &target);

// The supplier's online complete-frame catalogue as its three users share
// it (the order entry, the dialog that turns a lens order into complete
// spectacles, the order import): the cache folder CFCache under the program
// folder with the catalogue structure (CFStructure.XML), one configuration
// per frame code (<framecode>.XML) with the frame's picture, and the
// data-set archives (<SF6id>.ZIP) until they are imported into the
// complete-frame catalogue database.
//
// Names that come from the supplier (the structure's file name, frame
// codes, picture names, data-set ids) name files in CFCache only when they
// are bare file names; nothing is ever written outside CFCache. A file of
// the cache is replaced only by a new one that arrived whole.
class CompleteFrameCatalogue
{
public:
    // The service login of every call: manufacturer code, customer number
    // and password. An empty password means that no call is made.
    struct Login
    {
        QString manufacturer;
        int customer = 0;
        QString password;
    };

    // What the catalogue works with; every hook may be left unset.
    struct Context
    {
        TIniFile *ini = nullptr;              // ZK4.INI: proxy and MAIN settings
        DbConnection *completeFrame = nullptr; // ASQLite3DB4
        std::function<QString(const QString &key)> translate;
        std::function<Login()> login;
        // The wait window of long steps and the mouse cursor.
        std::function<void(const QString &line1, const QString &line2)> showWait;
        std::function<void()> hideWait;
        std::function<Qt::CursorShape()> cursor;
        std::function<void(Qt::CursorShape shape)> setCursor;
        QString logTag = QStringLiteral("CFCatalogue");
    };

    // How old a cached structure may be for one caller, in days after 00:00
    // of its day: up to askAfter it is used; beyond askAfter the operator is
    // asked whether to fetch a new one (0: never asked); beyond refetchAfter
    // it is fetched again (0: never).
    struct AgeRule
    {
        int askAfter = 0;
        int refetchAfter = 0;
    };
    // The dialog of the convert action: asked after 30 days, never forced.
    static constexpr AgeRule DialogAges{30, 0};
    // The order entry: asked after 7 days, fetched again after 14.
    static constexpr AgeRule OrderEntryAges{7, 14};
    // The order import: nobody to ask; fetched again after 14 days.
    static constexpr AgeRule ImportAges{0, 14};
    enum class Age { Use, Ask, Refetch };
    static Age StructureAge(const QDate &structureDay, const QDateTime &now, const AgeRule &rule);

    explicit CompleteFrameCatalogue(Context context);

    const Context &context() const { return m_context; }
    QString tr(const QString &key) const;
    Login login() const;

    // --- files -----------------------------------------------------------
    static QString CacheFolder();
    static QString StructureFile();
    // Whether an outside name (file name of an answer, frame code, picture
    // name, data-set id) can name a file in the cache.
    static bool IsBareName(const QString &name);
    // The address of a data set's archive: SF6URL and "<id>.ZIP" joined by
    // one "/" (a "/" or "\" ending SF6URL is not doubled).
    static QString ArchiveAddress(const QString &sf6Url, const QString &sf6Id);
    // The archive's place in the cache; empty for an id that is no bare name.
    static QString ArchiveFile(const QString &sf6Id);
    // The frame's configuration file; empty for a code that is no bare name.
    static QString ConfigurationFile(const QString &frameCode);
    // The frame's picture file (the last "/"-separated part of its
    // pictureurl); empty without one or for a name that is no bare name.
    static QString PictureFile(const QDomElement &frame);

    // --- structure -------------------------------------------------------
    // The day of a structure: the first eight characters (yyyyMMdd) of the
    // TimeStamp of its GetCFStructure element, 30 September 2015 without the
    // attribute; none without the element or when they are no date (such a
    // structure counts as expired).
    static std::optional<QDate> StructureDate(const QDomDocument &structure);
    // Reads a structure file; none when it is missing, too large or no
    // well-formed XML without document type.
    static std::optional<QDomDocument> ReadStructure(const QString &file, QString *error);

    // One answer of GetCFStructureZIPPED.
    struct StructureAnswer
    {
        QString text;          // the whole answer as received
        QString structureFile; // the unpacked, readable structure; empty for an answer without archive
    };
    // Asks the service for the structure and, when the answer carries an
    // archive, decodes and unpacks it into folder (a scratch folder the
    // caller owns) and reads the named file there. Throws std::runtime_error
    // on every failure: no service, an answer that is no XML, text that is
    // no Base64, an archive that is no ZIP or holds an entry with a path,
    // an archive without the named file or a named file that is no
    // structure. The wait window shows waitTitle while the archive is
    // unpacked.
    StructureAnswer FetchStructure(const QString &folder, const QString &waitTitle) const;
    // Moves an unpacked structure into place as CFStructure.XML.
    static void ReplaceStructure(const QString &from);

    // The outcome of EnsureStructure.
    enum class Fetch { NotNeeded, Replaced, Failed };
    // Makes sure a structure file exists for a caller: a cached one past
    // its age is asked about (ask: Yes fetches; the question is given to
    // the caller) or fetched again; a missing one is fetched. A failed fetch
    // keeps the old file, logs and gives Failed with the reason in *error.
    Fetch EnsureStructure(const AgeRule &rule, const std::function<bool()> &ask, const QString &waitTitle,
                          QString *error) const;

    // The frame tree of a structure: the root (rootText, open), below it
    // the headings of the two levels and the frames ("framename color",
    // their element), or for the error codes "3" and "4" one message node
    // (another code: the root alone). codes gets the frame codes in
    // document order.
    static CatalogueNodes FrameTree(const QDomDocument &structure, const QString &rootText,
                                    const QString &error3Text, const QString &error4Text, QStringList *codes);

    // The value labels of a frame by control name: LBKB_Name, LBKB_Material
    // (METAL, PLASTIC, DRILLED, NYLOR and, with optyl, OPTYL in words),
    // LBKB_Gender ("0", "1", "2" in words), LBKB_Color, LBKB_Width,
    // LBKB_Height, LBKB_dbl, LBKB_depth (each with " mm") and LBFrameCode. A
    // material or gender outside the lists gives an empty text rather than
    // the last frame's.
    static QList<std::pair<QString, QString>> FrameLabels(const QDomElement &frame, bool optyl);

    // The frame item of a structure: the first "item" whose attribute
    // frameid equals id, else the first whose framecode equals it, else the
    // first whose EAN13 equals it; *frameId (when given) gets the found
    // item's frameid. A null element when none matches.
    static QDomElement FindFrameItem(const QDomDocument &structure, const QString &id, QString *frameId = nullptr);

    // --- configuration and offers ---------------------------------------
    // The day of a configuration (TimeStamp of GetCFConfiguration), 1
    // January 2015 without it; none when it is no date.
    static std::optional<QDate> ConfigurationDate(const QDomDocument &configuration);
    // Whether a configuration is older than maxDays (a TimeStamp that is no
    // date counts as expired).
    static bool ConfigurationOutdated(const QDomDocument &configuration, const QDateTime &now, int maxDays);
    // Reads a cached configuration; none for a missing, too large or
    // unreadable file.
    std::optional<QDomDocument> ReadConfiguration(const QString &file) const;
    // Asks the service for the frame's configuration (language "DE") and
    // writes the answer followed by a line end into file; a failed call, an
    // answer that is no XML or holds a document type writes nothing. True
    // when the file was written.
    bool FetchConfiguration(const QString &frameCode, const QString &file) const;
    // The offer tree of a configuration: the root "Verglasungsauswahl"
    // (open), one heading per group (its name) and below it one node per
    // offer (its productname, the offer element) that keep accepts (all
    // when keep is unset).
    static CatalogueNodes OfferTree(const QDomDocument &configuration,
                                    const std::function<bool(const QDomElement &offer)> &keep = {});
    // The offer element of a configuration whose attribute itemid equals
    // the id; null when none.
    static QDomElement FindOffer(const QDomDocument &configuration, const QString &offerId);

    // --- downloads, stock, data sets -------------------------------------
    // Downloads an http or https address into file (proxy rules of the
    // INI); the error text, empty on success.
    QString Download(const QString &url, const QString &file) const;
    // The text of "value" of GetFrameStockValue; throws on every failure,
    // also without a password.
    QString StockValue(const QString &frameCode) const;
    // Whether HEAD of the complete-frame catalogue holds the data set.
    bool DataSetPresent(const QString &sf6Id) const;
    // Whether LENSTYPE of the data set holds the lens code.
    bool DataSetHoldsLens(const QString &sf6Id, const QString &lensCode) const;
    // Imports a cached archive; a broken one is logged and removed, and the
    // data set keeps what it had.
    bool ImportArchive(const QString &archive, const QString &sf6Id) const;
    // The data-set check of an offer: an archive in the cache is imported;
    // a data set the catalogue lacks is downloaded from SF6URL (used only
    // when it is an http or https address) and imported. A failed download
    // is logged and leaves the data set missing. The id must be a bare name.
    void EnsureDataSet(const QString &sf6Id, const QString &sf6Url) const;

    // The wait window and the hourglass around one long step.
    class WaitStep
    {
    public:
        WaitStep(const CompleteFrameCatalogue &catalogue, const QString &line1, const QString &line2);
        ~WaitStep();
        WaitStep(const WaitStep &) = delete;
        WaitStep &operator=(const WaitStep &) = delete;

    private:
        const Context &m_context;
        Qt::CursorShape m_cursor = Qt::ArrowCursor;
    };

private:
    Context m_context;
};
