#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The measuring sessions that the calculation service passes on from the
// measuring service, and the measurements dialog's values without its
// widgets: what the dialog shows, enables and hands to the order entry.
namespace Orvex {

// The manufacturer code of a supplier; another supplier keeps the code
// sent before.
QString ManufacturerCode(const QString &supplier, const QString &previous);

// One row of the session list.
struct Session
{
    QString id, firstName, lastName;
    QString shownDate; // dd.MM.yyyy hh:mm:ss
    QString lensType;
    QString sortKey;   // day number with the time as fraction, 8 decimals
};

// The sessions of an answer in the order of their sort keys. A session
// whose date cannot be read ends the list there (complete is false), as
// does an answer that is no XML or has no "sessions".
struct SessionList
{
    QList<Session> rows;
    bool complete = false;
};
SessionList ParseSessions(const QByteArray &answer);

// The date of a session ("yyyy-MM-dd hh:mm:ss", read by position) as shown
// text and sort key; nothing when it is no possible date.
std::optional<std::pair<QString, QString>> SessionDate(const QString &date);

// The rows of the tab-99 flags.
struct Flags99
{
    bool HSA_99 = false, VNW_99 = false, FSW_99 = false, PD_99 = false, INS_99 = false, OBJ_99 = false,
         PL_99 = false;
};

// The five value groups a tab uses.
struct Groups
{
    bool vertexDistance = false, tilt = false, wrap = false, readingDistance = false, progressionLength = false;
    bool operator==(const Groups &) const = default;
};
Groups EnabledGroups(int indivTyp, const Flags99 &flags);

// The standard shape of a shape code ("1" to "9"); empty for another code.
QString StandardShapeName(const QString &code);

// The measured shape of an OMA answer.
struct MeasuredShape
{
    QString OMADATA;    // hex text as sent
    QByteArray record;  // the record it encodes, line feeds removed
    double A = 0, B = 0, DBL = 0;
};

// The values of the measurements dialog. Its edit fields are held by
// their names (EDFarPDR, EDRVD, ...).
class Dialog
{
public:
    // Set by the opener: the tab (-1: only for looking) and the tab-99 rows.
    int IndivTyp = -1;
    Flags99 flags;

    QString SOAPManufacturer;
    QString ShapeName;
    double BoxingA = 0, BoxingB = 0, BoxingDBL = 0;
    QString OMADATA;

    QHash<QString, QString> fields;
    QList<Session> sessions;
    // The shape check box: shown, with its caption; the drawing of the
    // measured shape.
    bool shapeBoxVisible = false;
    QString shapeCaption;
    bool imageVisible = false;
    MeasuredShape drawn;

    // Shown around each blocking service call.
    std::function<void(bool waiting)> waiting;

    // The edit fields in their order on the window.
    static const QStringList &FieldNames();

    // The fields as each showing starts them.
    void reset();
    Groups groups() const { return EnabledGroups(IndivTyp, flags); }
    bool takeOverShown() const { return IndivTyp != -1; }

    // Fetches the session list; false when it failed (rows read before the
    // failure stay). A failure is logged, never shown.
    bool fetchSessions();
    // Loads a session's measurement and then its measured shape; false
    // when the measurement failed (fields read before the failure stay).
    bool loadMeasurement(const QString &id);

    // The steps of the two with the answers given.
    bool applySessions(const QByteArray &answer);
    bool applyMeasurement(const QByteArray &answer);
    bool applyMeasurementOma(const QByteArray &answer);

private:
    std::optional<QByteArray> call(const QString &operation, const QString &argument);
};

} // namespace Orvex
