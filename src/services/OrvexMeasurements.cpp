/*
 * Turns the calculation service's XML answers into the values a measurements dialog holds. A fetch
 * goes through call(), which picks the login and turns exceptions into an empty result, and then
 * through an apply step that parses the answer and writes the dialog's members. Loading a
 * measurement takes two calls in a fixed order: the first fills the fields and a standard shape,
 * the second may replace that shape with the measured one. The apply steps contact no service, so
 * they can be run on an answer already at hand.
 */
#include "OrvexMeasurements.h"

#include "CalcServiceFailover.h"
#include "DataHelpers.h"
#include "Helpers.h"
#include "ITQCalcService.h"
#include "Init.h"
#include "InstallSettings.h"
#include "SafeXml.h"
#include "TIniFile.h"

#include <QDate>
#include <QDir>
#include <QDomDocument>
#include <QSaveFile>
#include <QTime>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace Orvex {

namespace {

const QString kLog = u"ORVEX"_s;

// Reads from the section named by Init::ConfigName. The default also applies while no ini file is
// loaded, so a caller gets a usable value either way.
QString brandSetting(const QString &key, const QString &defaultValue)
{
    return Init::IniFile ? Init::IniFile->ReadString(Init::ConfigName, key, defaultValue) : defaultValue;
}

// Every digit of the text, nothing else.
std::optional<int> digits(const QString &text)
{
    // SessionDate relies on this: a piece cut from beyond the end of a short date is empty and
    // must count as unreadable, not as 0.
    if (text.isEmpty())
        return std::nullopt;
    for (const QChar ch : text) {
        if (ch < u'0' || ch > u'9')
            return std::nullopt;
    }
    return text.toInt();
}

QString childText(const QDomElement &parent, const QString &name)
{
    return GetNodeText(FindNodeByName(parent, name));
}

double childNumber(const QDomElement &parent, const QString &name)
{
    return StrToFloatSafe(childText(parent, name));
}

// The fixed width can bring leading blanks; they are cut off so that the edit fields hold the bare
// number.
QString trimmedFixed(double value, int width, int decimals)
{
    return FloatToStrFixed(value, width, decimals).trimmed();
}

// The reason for a failure is logged here, so callers simply return when this is false.
bool parse(const QByteArray &answer, QDomDocument &document)
{
    QString error;
    if (ParseXmlSafely(answer, document, &error))
        return true;
    WriteLog(kLog, u"The answer is not read: "_s + error);
    return false;
}

// Line breaks between the digits are allowed and not counted. The digit count must be even because
// two digits make one byte: "4F4D" passes, "4F4" does not. An empty text passes with a count of 0,
// and applyMeasurementOma handles it separately.
bool isHexText(const QString &text)
{
    qsizetype count = 0;
    for (const QChar ch : text) {
        if (ch == u'\r' || ch == u'\n')
            continue;
        if (!ch.isDigit() && !(ch >= u'A' && ch <= u'F') && !(ch >= u'a' && ch <= u'f'))
            return false;
        ++count;
    }
    return count % 2 == 0;
}

// Shows the wait window while it lives.
class Waiting
{
public:
    explicit Waiting(const std::function<void(bool)> &hook)
        : m_hook(hook)
    {
        if (m_hook)
            m_hook(true);
    }
    ~Waiting()
    {
        if (m_hook)
            m_hook(false);
    }
    // A copy would report the end of the wait a second time.
    Waiting(const Waiting &) = delete;
    Waiting &operator=(const Waiting &) = delete;

private:
    // Held by reference, so the function must outlive this object. In call() it is a member of the
    // dialog, which does.
    const std::function<void(bool)> &m_hook;
};

} // namespace

QString ManufacturerCode(const QString &supplier, const QString &previous)
{
    if (supplier == u"NORVA")
        return u"VEJK"_s;
    if (supplier == u"BRAVIK")
        return u"VKQ"_s;
    if (supplier == u"TOLMIK")
        return u"KWJ"_s;
    // The code is empty until the first known supplier has been active. After NORVA, an unlisted
    // supplier still gets "VEJK".
    return previous;
}

std::optional<std::pair<QString, QString>> SessionDate(const QString &date)
{
    // The separators between the pieces are not looked at, so a "T" between date and time works
    // too, and whatever follows the seconds is ignored. A date without a time fails at the hour.
    const auto year = digits(date.mid(0, 4));
    const auto month = digits(date.mid(5, 2));
    const auto day = digits(date.mid(8, 2));
    const auto hour = digits(date.mid(11, 2));
    const auto minute = digits(date.mid(14, 2));
    const auto second = digits(date.mid(17, 2));
    if (!year || !month || !day || !hour || !minute || !second)
        return std::nullopt;
    const QDate d(*year, *month, *day);
    const QTime t(*hour, *minute, *second);
    if (!d.isValid() || !t.isValid())
        return std::nullopt;
    // Counts days from 30 December 1899 and adds the time as a part of the day: "2024-03-01
    // 12:00:00" gives 45352 + 43200000 / 86400000 = 45352.5. The list compares these keys as text,
    // which matches the order in time as long as the whole parts have the same number of digits,
    // five for present-day dates.
    const double dayNumber = double(QDate(1899, 12, 30).daysTo(d)) + t.msecsSinceStartOfDay() / 86400000.0;
    return std::pair{d.toString(u"dd.MM.yyyy"_s) + u' ' + t.toString(u"hh:mm:ss"_s),
                     FloatToStrFixed(dayNumber, 8, 8)};
}

SessionList ParseSessions(const QByteArray &answer)
{
    SessionList list;
    QDomDocument document;
    if (!parse(answer, document))
        return list;
    // The element is looked for before any row is read, so an answer without it gives an empty,
    // incomplete list, while one with no children gives an empty but complete list.
    const QDomElement sessions = FindNodeByName(document, u"sessions"_s);
    if (sessions.isNull()) {
        WriteLog(kLog, u"The session list has no element \"sessions\"."_s);
        return list;
    }
    for (QDomElement child = sessions.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        Session row;
        row.id = childText(child, u"id"_s);
        row.firstName = childText(child, u"firstName"_s);
        row.lastName = childText(child, u"lastName"_s);
        const QString date = childText(child, u"date"_s);
        const auto shown = SessionDate(date);
        // Rows already inserted are kept and complete stays false, which is how the caller learns
        // that later sessions were not read.
        if (!shown) {
            WriteLog(kLog, u"Session "_s + row.id + u" has no readable date; the list ends there."_s);
            return list;
        }
        row.shownDate = shown->first;
        row.sortKey = shown->second;
        row.lensType = childText(child, u"lensType"_s);
        // a sorted list: a row goes after every row with a key not above its own
        const auto at = std::upper_bound(list.rows.begin(), list.rows.end(), row.sortKey,
            [](const QString &key, const Session &s) { return key < s.sortKey; });
        list.rows.insert(at, row);
    }
    // Reached only when each child had a readable date.
    list.complete = true;
    return list;
}

// A group is on when the tab is in its list, or when the tab is 99 and its flag is set; for other
// tabs the flags have no effect. Tab 1 has vertex distance, tilt and reading distance but no wrap,
// tab 14 has reading distance alone, and -1 has nothing.
Groups EnabledGroups(int indivTyp, const Flags99 &flags)
{
    static const QList<int> fitting = {1, 3, 5, 6, 8, 10, 11, 12, 13, 15, 16, 23, 24, 26, 28, 29};
    static const QList<int> wrap = {3, 5, 6, 8, 10, 11, 12, 13, 15, 16, 23, 24, 26, 28, 29};
    static const QList<int> reading = {1, 5, 11, 12, 13, 14, 16, 19, 21, 23, 24, 26, 28, 29};
    static const QList<int> progression = {3, 5, 11, 12, 13, 19, 24, 28, 29};
    const bool free = indivTyp == 99;
    Groups g;
    g.vertexDistance = fitting.contains(indivTyp) || (free && flags.HSA_99);
    g.tilt = fitting.contains(indivTyp) || (free && flags.VNW_99);
    g.wrap = wrap.contains(indivTyp) || (free && flags.FSW_99);
    g.readingDistance = reading.contains(indivTyp) || (free && flags.OBJ_99);
    g.progressionLength = progression.contains(indivTyp) || (free && flags.PL_99);
    return g;
}

// The code is not the number in the name: "1" is "Form 3" and "6" is "Form 8".
QString StandardShapeName(const QString &code)
{
    static const QHash<QString, QString> names = {
        {u"1"_s, u"Form 3"_s}, {u"2"_s, u"Form 4"_s}, {u"3"_s, u"Form 5"_s},
        {u"4"_s, u"Form 6"_s}, {u"5"_s, u"Form 7"_s}, {u"6"_s, u"Form 8"_s},
        {u"7"_s, u"Panto"_s},  {u"8"_s, u"Quadrat eckig"_s}, {u"9"_s, u"Quadrat rund"_s},
    };
    return names.value(code);
}

const QStringList &Dialog::FieldNames()
{
    static const QStringList names = {
        u"EDFirstname"_s, u"EDLastname"_s, u"EDCustomerId"_s, u"EDFrametype"_s, u"EDFarPDR"_s, u"EDFarPDL"_s,
        u"EDNearPDR"_s,   u"EDNearPDL"_s,  u"EDInsetR"_s,     u"EDInsetL"_s,    u"EDHeightR"_s, u"EDHeightL"_s,
        u"EDCorrR"_s,     u"EDCorrL"_s,    u"EDRVD"_s,        u"EDPanto"_s,     u"EDWrap"_s,    u"EDReading"_s,
        u"EDRXSphR"_s,    u"EDRXSphL"_s,   u"EDRXCylR"_s,     u"EDRXCylL"_s,    u"EDRXAxeR"_s,  u"EDRXAxeL"_s,
        u"EDRXAddR"_s,    u"EDRXAddL"_s,
    };
    return names;
}

void Dialog::reset()
{
    sessions.clear();
    // This loop covers the whole list, so the two exceptions below must come after it. ShapeName,
    // the boxing sizes and the manufacturer code are not reset.
    for (const QString &name : FieldNames())
        fields[name] = u"0.0"_s;
    for (const QString &name : {u"EDFirstname"_s, u"EDLastname"_s, u"EDCustomerId"_s, u"EDFrametype"_s})
        fields[name].clear();
    // These are the fields that applyMeasurement fills without decimals, so they start in the same
    // form.
    for (const QString &name : {u"EDReading"_s, u"EDRXAxeR"_s, u"EDRXAxeL"_s})
        fields[name] = u"0"_s;
    OMADATA.clear();
    shapeBoxVisible = false;
    imageVisible = false;
}

std::optional<QByteArray> Dialog::call(const QString &operation, const QString &argument)
{
    // Checked before the service is fetched, so without a password nothing is sent. The brand's
    // own KundenID takes precedence over the installation's default.
    const QString password = brandSetting(u"KundenID"_s, InstallSettings::value(u"DefaultCustomerPassword"_s));
    if (password.isEmpty()) {
        WriteLogAlways(kLog, u"No customer password is set (KundenID, or DefaultCustomerPassword of install.ini); "
                             u"the measurements are not asked for."_s);
        return std::nullopt;
    }
    try {
        const auto service = GetCalcService(Init::ServiceTimeout * 10);
        if (!service)
            return std::nullopt;
        // The result is stored back because an unlisted supplier falls back on the code of the
        // previous call.
        SOAPManufacturer = ManufacturerCode(Init::ActiveSupplier, SOAPManufacturer);
        const qint32 customer = StrToIntSafe(brandSetting(u"Kundennr"_s, u"9999999"_s));
        // Created only once a service is there, and destroyed on return or on an exception, so the
        // wait covers just the blocking call.
        Waiting wait(waiting);
        QString answer;
        if (operation == u"ORVEXGetSessions")
            answer = service->ORVEXGetSessions(SOAPManufacturer, customer, password, argument);
        else if (operation == u"ORVEXGetMeasurement")
            answer = service->ORVEXGetMeasurement(SOAPManufacturer, customer, password, argument);
        else
            answer = service->ORVEXGetMeasurementOMA(SOAPManufacturer, customer, password, argument);
        return answer.toUtf8();
    } catch (const std::exception &error) {
        // A failed call ends here as a log line and an empty result; callers need not catch
        // standard exceptions.
        WriteLog(kLog, operation + u": "_s + QString::fromStdString(error.what()));
        return std::nullopt;
    }
}

bool Dialog::fetchSessions()
{
    // With no setting the argument sent is "Days=90".
    const QString days = brandSetting(u"ORVEXDays"_s, u"90"_s);
    const std::optional<QByteArray> answer = call(u"ORVEXGetSessions"_s, u"Days="_s + days);
    return answer && applySessions(*answer);
}

// Until the answer has proved to be XML with a "sessions" element, the previous list stays. After
// that it is replaced, even by an incomplete list, and the result then is false.
bool Dialog::applySessions(const QByteArray &answer)
{
    QDomDocument document;
    if (!parse(answer, document))
        return false;
    // the last list as it came, beside the program
    QSaveFile file(QDir(Init::ProgramDir).filePath(u"ORVEX_1.XML"_s));
    if (!file.open(QIODevice::WriteOnly) || file.write(answer) != answer.size() || !file.commit())
        WriteLog(kLog, u"ORVEX_1.XML is not written: "_s + file.errorString());
    if (FindNodeByName(document, u"sessions"_s).isNull()) {
        WriteLog(kLog, u"The session list has no element \"sessions\"."_s);
        return false;
    }
    sessions.clear();
    const SessionList list = ParseSessions(answer);
    sessions = list.rows;
    return list.complete;
}

bool Dialog::loadMeasurement(const QString &id)
{
    const std::optional<QByteArray> answer = call(u"ORVEXGetMeasurement"_s, id);
    if (!answer || !applyMeasurement(*answer))
        return false;
    // Must follow applyMeasurement, which hides the drawing and sets the standard shape; in the
    // other order it would undo the measured shape. A failure here does not change the result,
    // since the measurement itself is already loaded.
    if (const std::optional<QByteArray> shape = call(u"ORVEXGetMeasurementOMA"_s, id))
        applyMeasurementOma(*shape);
    return true;
}

bool Dialog::applyMeasurement(const QByteArray &answer)
{
    QDomDocument document;
    if (!parse(answer, document))
        return false;
    const QDomElement m = FindNodeByName(document, u"measurements"_s);
    if (m.isNull()) {
        WriteLog(kLog, u"The measurement has no element \"measurements\"."_s);
        return false;
    }
    fields[u"EDFirstname"_s] = childText(m, u"FirstName"_s);
    fields[u"EDLastname"_s] = childText(m, u"LastName"_s);
    fields[u"EDCustomerId"_s] = childText(m, u"CustomerId"_s);
    const auto number = [&](const QString &field, const QString &element, int width, int decimals) {
        fields[field] = trimmedFixed(childNumber(m, element), width, decimals);
    };
    // The side letter completes both names: "EDFarPD" with "R" is filled from the element
    // "FarPDR".
    for (const QString &side : {u"R"_s, u"L"_s}) {
        number(u"EDFarPD"_s + side, u"FarPD"_s + side, 5, 2);
        number(u"EDNearPD"_s + side, u"NearPD"_s + side, 5, 2);
        number(u"EDHeight"_s + side, u"Height"_s + side, 5, 2);
    }
    number(u"EDPanto"_s, u"Panto"_s, 4, 2);
    number(u"EDWrap"_s, u"Wrap"_s, 4, 2);
    number(u"EDRVD"_s, u"RVD"_s, 4, 2);
    number(u"EDReading"_s, u"ReadingDistance"_s, 4, 0);
    for (const QString &side : {u"R"_s, u"L"_s}) {
        number(u"EDRXSph"_s + side, u"RxSphere"_s + side, 6, 2);
        number(u"EDRXCyl"_s + side, u"RxCylinder"_s + side, 6, 2);
        number(u"EDRXAxe"_s + side, u"RxAxis"_s + side, 4, 0);
        number(u"EDRXAdd"_s + side, u"RxAdd"_s + side, 5, 2);
    }
    fields[u"EDFrametype"_s] = childText(m, u"FrameType"_s);

    // Uses the field texts set above, so the inset agrees with the rounded values on show: 32.50
    // far and 30.00 near give 2.50. If either is 0 the inset is left empty, because the difference
    // would mean nothing.
    for (const QString &side : {u"R"_s, u"L"_s}) {
        const double far = StrToFloatSafe(fields[u"EDFarPD"_s + side]);
        const double near = StrToFloatSafe(fields[u"EDNearPD"_s + side]);
        fields[u"EDInset"_s + side] = far != 0 && near != 0 ? FloatToStrFixed(far - near, 5, 2) : QString();
    }

    double right = childNumber(m, u"CorridorR"_s);
    double left = childNumber(m, u"CorridorL"_s);
    // A side without a value takes the other one's, so the mean is not halved: 14 and 0 give
    // 14.00, while 13 and 15 also give 14.00. Both at 0 give 0.00.
    if (right == 0)
        right = left;
    if (left == 0)
        left = right;
    QString corridor = trimmedFixed((right + left) / 2, 5, 2);
    const QString lensModel = childText(m, u"LensModel"_s);
    // A length named in the lens model wins over the measured mean: "Model PL 12" is cut to "PL
    // 12" and leaves "12". The blank after "PL" is required for a match.
    if (const qsizetype at = lensModel.indexOf(u"PL "_s); at >= 0)
        corridor = ReplaceAll(lensModel.mid(at), u"PL"_s, {}).trimmed();
    fields[u"EDCorrR"_s] = corridor;
    fields[u"EDCorrL"_s] = corridor;

    const QString shapeCode = childText(m, u"LensShape"_s);
    // A code outside "1" to "9" still offers the box, with an empty ShapeName. Without a code the
    // box is only hidden; name and sizes keep their earlier values.
    if (!shapeCode.isEmpty()) {
        ShapeName = StandardShapeName(shapeCode);
        BoxingA = childNumber(m, u"AValue"_s);
        BoxingB = childNumber(m, u"BValue"_s);
        BoxingDBL = childNumber(m, u"DBLValue"_s);
        shapeCaption = u"Form "_s + shapeCode + u" verwenden ("_s + FloatToStrFixed(BoxingA, 6, 2) + u"mm x "_s
            + FloatToStrFixed(BoxingB, 6, 2) + u"mm, Steg "_s + FloatToStrFixed(BoxingDBL, 6, 2) + u"mm)"_s;
        shapeBoxVisible = true;
    } else {
        shapeBoxVisible = false;
    }
    // The drawing belongs to a measured shape, so it stays hidden until applyMeasurementOma has
    // one.
    imageVisible = false;
    return true;
}

bool Dialog::applyMeasurementOma(const QByteArray &answer)
{
    QDomDocument document;
    if (!parse(answer, document))
        return false;
    const QString hex = GetNodeText(FindNodeByName(document, u"OMAData"_s));
    // Checked before any member is changed, so a refused answer leaves the standard shape from
    // applyMeasurement as it is.
    if (!isHexText(hex)) {
        WriteLog(kLog, u"The measured shape is no hex text; it is not taken."_s);
        return false;
    }
    OMADATA = hex;
    // No measured shape is a valid answer: the standard shape and its caption stay, and the result
    // is true.
    if (OMADATA.isEmpty())
        return true;
    ShapeName = u"OMA"_s;
    shapeCaption = u"Fassungsform aus der Messung verwenden"_s;
    // A dialog opened only for looking (-1) gets the drawing but no offer to take the shape over.
    shapeBoxVisible = IndivTyp != -1;
    drawn.OMADATA = OMADATA;
    drawn.record = ReplaceAll(HexToText(OMADATA), u"\n"_s, {}).toLatin1();
    // The sizes of the measured shape go into drawn; BoxingA, BoxingB and BoxingDBL are left
    // alone.
    drawn.A = StrToFloatSafe(GetNodeText(FindNodeByName(document, u"AValue"_s)));
    drawn.B = StrToFloatSafe(GetNodeText(FindNodeByName(document, u"BValue"_s)));
    drawn.DBL = StrToFloatSafe(GetNodeText(FindNodeByName(document, u"DBLValue"_s)));
    imageVisible = true;
    return true;
}

} // namespace Orvex
