#pragma once

#include "B2bRezod.h"
#include "DbConnection.h"

#include <QIODevice>
#include <QString>

#include <functional>

class TIniFile;

// What the transmission form shows while the order document is completed
// and saved: the steps of its progress bar and lines of its memo.
class OrderDocumentView
{
public:
    virtual ~OrderDocumentView() = default;
    virtual void setProgress(int step) { (void)step; }
    virtual void addMemoLine(const QString &text) { (void)text; }
};

// The shape of the sending run's document in the shared writer: the axis
// as "axis", each hole's diameter after its points, no delivery method,
// the matching flags as elements, no empty manufacturer.
B2bRezodProfile SendingRunProfile();

// The customer's values of the configuration's section.
struct OrderHeaderSettings
{
    QString customerNumber = QStringLiteral("999999");  // Kundennr
    QString customerGroup = QStringLiteral("00000000"); // Kundengruppencode
    QString buildDate;                                  // the program's release date
};
OrderHeaderSettings ReadOrderHeaderSettings(const TIniFile &ini, const QString &configName,
                                            const QString &buildDate);

// The catalogue's release: the Valid-from value of the standard lens
// catalogue's HEAD table (empty when it has none), followed by
// " (group)" for a customer group other than none ("" or "00000000").
QString CatalogueRelease(DbConnection &lensCatalogue, const QString &customerGroup);

// The environment variables COMPUTERNAME, CLIENTNAME and USERNAME (empty
// when not set).
B2bRezod::Environment CurrentEnvironment();

// The file the sending run hands to the supplier: b2boptic.xml in the
// supplier's folder below the program folder. A supplier name that is not
// a plain folder name (empty, "." or "..", or holding a path separator)
// throws IoError.
QString OrderDocumentPath(const QString &programDir, const QString &supplier);

// Writes the file through a temporary file beside it that replaces it only
// when everything was written: a failed write (the writer throwing, or the
// disc refusing) leaves the previous file as it was. A failure throws
// IoError naming the file.
void SaveFileWhole(const QString &path, const std::function<void(QIODevice &)> &write);

// Completes the document's header (time stamp from the installed clock)
// and environment and saves it with the sending run's profile, reporting
// progress steps 3 to 5 and, once saved, the memo line savedText.
struct OrderHeaderInput
{
    OrderHeaderSettings settings;
    QString catalogueRelease;
    B2bRezod::Environment environment;
    QString path;
    QString savedText; // the memo line after the save
};
void WriteOrderHeader(B2bRezod::Document &document, const OrderHeaderInput &input, OrderDocumentView &view);
