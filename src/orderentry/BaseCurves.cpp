/*
 * Asks the calculation service for the base curves of the entered lenses and puts them into the
 * two base curve lists. Entering either list runs CBBaseChange, which builds one request from the
 * controls, sends it with the customer's login and hands the answer to ReadAnswer. Both eyes share
 * the request, so entering one list can refresh both. With nothing to ask, no service or an
 * exception, the lists are left alone.
 */
#include "BaseCurves.h"

#include "CalcServiceFailover.h"
#include "ControlNames.h"
#include "CustomerPassword.h"
#include "DataHelpers.h"
#include "Helpers.h"
#include "Init.h"
#include "OrderEntry.h"
#include "SafeXml.h"
#include "SoapError.h"
#include "TIniFile.h"

#include <QDomDocument>

using namespace Qt::StringLiterals;

namespace {

QString n(Side side, const QString &stem)
{
    return ControlName(side, stem);
}

// A number of the request: width 6, two decimals, "." as the point.
QString number(const QString &text)
{
    return CommaToPoint(FloatToStrFixed(StrToFloatSafe(text), 6, 2));
}

// A configuration that is not listed gives an empty code, and CBBaseChange still sends the request
// with it.
QString manufacturerCode(const QString &config)
{
    if (config == u"NORVA")
        return u"VEJK"_s;
    if (config == u"TOLMIK")
        return u"KWJ"_s;
    if (config == u"BRAVIK")
        return u"VKQ"_s;
    return {};
}

} // namespace

BaseCurves::BaseCurves(OrderEntry &entry)
    : m_entry(entry)
    , m_c(entry.controls())
{
    m_c.define(u"CBBaseChange"_s, [this] { CBBaseChange(); });
    m_c.on(ControlStore::Event::Enter, u"CBBaseR"_s, u"CBBaseChange"_s);
    m_c.on(ControlStore::Event::Enter, u"CBBaseL"_s, u"CBBaseChange"_s);
}

QString BaseCurves::RequestXml() const
{
    QDomDocument document;
    QDomElement root = document.createElement(u"TQBaseCurveListRequest"_s);
    document.appendChild(root);
    bool any = false;
    for (Side side : {Side::R, Side::L}) {
        // An eye takes part only with both a lens code and a diameter; one incomplete eye does not
        // keep the other out of the request.
        const QString code = m_c.text(n(side, u"GlasC"_s)), diameter = m_c.text(n(side, u"Durchm"_s));
        if (code.isEmpty() || diameter.isEmpty())
            continue;
        any = true;
        QDomElement lens = document.createElement(u"lens"_s);
        lens.setAttribute(u"side"_s, side == Side::R ? u"RIGHT"_s : u"LEFT"_s);
        root.appendChild(lens);
        AddTextNode(lens, u"commercialCode"_s, code);
        QDomElement rx = document.createElement(u"rxData"_s);
        lens.appendChild(rx);
        AddTextNode(rx, u"sphere"_s, number(m_c.text(n(side, u"Sphaere"_s))));
        // The axis goes out only inside the cylinder element, so an axis entered without a
        // cylinder power is left out.
        if (StrToFloatSafe(m_c.text(n(side, u"Zylinder"_s))) != 0) {
            QDomElement cylinder = document.createElement(u"cylinder"_s);
            rx.appendChild(cylinder);
            AddTextNode(cylinder, u"power"_s, number(m_c.text(n(side, u"Zylinder"_s))));
            AddTextNode(cylinder, u"base"_s, QString::number(StrToIntSafe(m_c.text(n(side, u"Achse"_s)))));
        }
        if (StrToFloatSafe(m_c.text(n(side, u"Addition"_s))) != 0)
            AddTextNode(rx, u"addition"_s, number(m_c.text(n(side, u"Addition"_s))));
        QDomElement geometry = document.createElement(u"geometry"_s);
        lens.appendChild(geometry);
        QDomElement diameterElement = document.createElement(u"diameter"_s);
        geometry.appendChild(diameterElement);
        // The diameter is sent as the text in the control, while the optical values go through
        // number and get two decimals.
        AddTextNode(diameterElement, u"physical"_s, diameter);
        const double centre = StrToFloatSafe(m_c.text(n(side, u"Mittendick"_s)));
        const double edge = StrToFloatSafe(m_c.text(n(side, u"Randdicke"_s)));
        // Only one thickness is sent, and the centre wins. Centre 2.5 with edge 1 sends the 2.5
        // marked CENTER; centre 0 with edge 1 sends the 1 marked EDGE; with both 0 the element is
        // left out.
        if (centre != 0 || edge != 0) {
            QDomElement thickness =
                AddTextNode(lens, u"thickness"_s, CommaToPoint(FloatToStrFixed(centre != 0 ? centre : edge, 6, 2)));
            thickness.setAttribute(u"reference"_s, centre != 0 ? u"CENTER"_s : u"EDGE"_s);
        }
    }
    // An indent of -1 makes Qt write the document without added line breaks or spaces.
    return any ? document.toString(-1) : QString();
}

bool BaseCurves::ReadAnswer(const QString &answer)
{
    QDomDocument document;
    // Parsing comes before any list is touched, so an unreadable answer changes nothing.
    if (!ParseXmlSafely(answer.toUtf8(), document, nullptr))
        return false;
    for (Side side : {Side::R, Side::L}) {
        const QDomElement lens =
            FindNodeByAttribute(document, u"lens"_s, u"side"_s, side == Side::R ? u"RIGHT"_s : u"LEFT"_s);
        // A side that the answer lacks, or that has no base element, keeps its old list while the
        // other side is still filled.
        if (lens.isNull())
            continue;
        const QDomElement base = FindNodeByName(lens, u"base"_s);
        if (base.isNull())
            continue;
        QStringList curves;
        // The list is replaced by one entry per name in this fixed order, so the current curve
        // stands in the middle.
        for (const QString &name : {u"minimal"_s, u"current"_s, u"maximal"_s})
            curves.append(GetNodeText(FindNodeByName(base, name)));
        m_c.setItems(u"CBBase"_s + sideLetter(side), curves);
    }
    return true;
}

void BaseCurves::CBBaseChange()
{
    const QString request = RequestXml();
    if (request.isEmpty())
        return;
    const TIniFile *ini = m_entry.context().ini;
    const QString section = Init::ConfigName;
    // Without an ini file, or without an entry in it, the customer number is sent as 0.
    const int customer = StrToIntSafe(ini ? ini->ReadString(section, u"KundenNr"_s, u"0"_s) : u"0"_s);
    const QString password = CustomerPassword(ini, section, u"0"_s);
    try {
        const auto service = GetCalcService(Init::ServiceTimeout * 10);
        if (!service)
            return;
        const QString answer =
            service->GetBaseCurveList(manufacturerCode(section), customer, password, TextToHex(request));
        ReadAnswer(answer);
    } catch (const std::exception &error) {
        // the operator is told nothing; the lists stay as they were
        WriteLog(u"Eingabemaske"_s, QString::fromStdString(error.what()));
    }
}
