// The calculation page's PDF and 3D buttons: the sheet of a control's
// result as PDF through the calculation service, and its 3D model in a
// window of its own.
#include "CalculationPage.h"

#include "CalcControls.h"
#include "CalcServiceFailover.h"
#include "Cp1252.h"
#include "DataHelpers.h"
#include "Helpers.h"
#include "ITQCalcService.h"
#include "Init.h"
#include "ServiceAccess.h"
#include "TIniFile.h"
#include "MessageBox.h"
#include "OrderEntry.h"
#include "OrderEntryDialogs.h"
#include "PostScriptSheet.h"
#include "SafeXml.h"
#include "UserTempFiles.h"

#include <QRegularExpression>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

struct Member
{
    const char *titleKey;
    const char *pdfFile;
    const char *pageKey;
    const char *sceneFile;
};

constexpr std::array<Member, 3> members = {{
    {"CALCDET_LBL001", "TQVCalc1.PDF", "INPUT_PAGE04", "tmp3d_0.wrl"},
    {"CALCDET_LBL022", "TQVCalc2.PDF", "INPUT_PAGE05", "tmp3d_1.wrl"},
    {"CALCDET_LBL023", "TQVCalc3.PDF", "INPUT_PAGE06", "tmp3d_2.wrl"},
}};

// Base64 as the service sends it: the alphabet, "=" only at the end, a
// length of whole quadruples. Anything else is refused before a byte is
// written (the decoder would turn a stray character into data).
QByteArray decodeStrictly(const QString &content)
{
    static const QRegularExpression base64(u"^[A-Za-z0-9+/]*={0,2}$"_s);
    if (!base64.match(content).hasMatch())
        throw Base64Error();
    return Base64DecodeText(content.toLatin1());
}

// The Base64 text of the answer's first element of the name, written to the
// user's private folder under the file name and opened; nothing for an
// empty text. An answer that is no XML or no Base64 raises.
void openPdf(const QString &answer, const QString &element, const QString &fileName)
{
    QDomDocument doc;
    QString error;
    if (!ParseXmlSafely(answer.toUtf8(), doc, &error))
        throw std::runtime_error((u"The PDF conversion answered no XML: "_s + error).toStdString());
    const QString content = GetNodeText(FindNodeByName(doc, element));
    if (content.isEmpty())
        return;
    ShellOpenFile(UserTempFiles::write(fileName, decodeStrictly(content)));
}

void showFailure(const std::exception &error)
{
    MessageBox::show(MessageBox::Icon::Critical, QString(), QString::fromUtf8(error.what()));
}

} // namespace

void CalculationPage::PDFClick(int member)
{
    try {
        makePdf(member);
    } catch (const std::exception &error) {
        showFailure(error);
    }
}

void CalculationPage::makePdf(int member)
{
    const CalcControls &calc = m_entry.calc();
    const QString xml = calc.CalcXML(member);
    if (xml.isEmpty())
        return;
    const auto number = [&](int dispid) { return calc.property(member, dispid).toDouble(); };
    const auto integer = [&](int dispid) { return calc.property(member, dispid).toInt(); };
    const auto text = [&](int dispid) { return calc.property(member, dispid).toString(); };
    CalcSheetInput in;
    in.title = m_entry.tr(u"CALCDET_LBL025"_s) + u" : "_s + m_entry.tr(QString::fromLatin1(members[member].titleKey));
    in.commission = m_c.text(u"kommtext"_s);
    in.product = m_c.text(u"RGlascode"_s);
    in.A = number(283);
    in.B = number(284);
    in.DBL = number(285);
    // the values the control was loaded with, the right side's at 236, the left's at 258
    for (CalcSheetSide *side : {&in.right, &in.left}) {
        const int base = side == &in.right ? 236 : 258;
        side->orderedDiameter = StrToIntSafe(text(base + 1));
        side->sphere = number(base + 2);
        side->cylinder = number(base + 3);
        side->axis = integer(base + 4);
        side->addition = number(base + 5);
        side->PD = number(base + 15);
        side->H = number(base + 16);
        side->centreThickness = number(base + 14);
        side->edgeThickness = number(base + 13);
    }
    in.right.shape = m_state.Shape_R;
    in.left.shape = m_state.Shape_L;
    in.elliptical = integer(280) == 1;
    in.resultXml = xml;
    in.mirror = m_state.Flipsides ? -1 : 1;
    in.optimised = integer(286) == 1;
    const QByteArray postScript = CalcResultToPostScript(in);

    // an installation without the account's password asks nothing
    if (text(231).isEmpty())
        throw std::runtime_error("installation not configured: the calculation account has no password");
    // the service's own default address, whatever address the control calculates with
    const auto service = GetITQCalcService(true, QString());
    const QString answer = service->PStoPDF(text(229), integer(230), text(231),
                                            QString::fromLatin1(Base64EncodeText(postScript)));
    openPdf(answer, u"content"_s, QString::fromLatin1(members[member].pdfFile));
}

void CalculationPage::View3DClick(int member)
{
    try {
        make3D(member);
    } catch (const std::exception &error) {
        showFailure(error);
    }
}

void CalculationPage::make3D(int member)
{
    const QString scene = m_entry.calc().property(member, 324).toString();
    if (scene.isEmpty())
        return;
    const QString path = UserTempFiles::write(QString::fromLatin1(members[member].sceneFile),
                                              Cp1252::encode(scene + u"\r\n"_s));
    // the tab's earlier window is closed and freed
    m_windows[member].reset();
    Window3D *&field = member == 0 ? m_state.Window3D_0 : member == 1 ? m_state.Window3D_1 : m_state.Window3D_2;
    field = nullptr;
    const QString caption = m_entry.tr(u"INPUT_BT18"_s) + u" : "_s
                            + m_entry.tr(QString::fromLatin1(members[member].pageKey));
    m_windows[member] = m_entry.dialogs().Show3D(caption, path);
    field = m_windows[member].get();
}

void CalculationPage::setOrderXmlSource(std::function<QString()> orderXml)
{
    m_orderXml = std::move(orderXml);
    m_c.setEnabled(u"BTPrintShapePDF"_s, bool(m_orderXml));
}

void CalculationPage::BTPrintShapePDFClick()
{
    try {
        makeOrderPdf();
    } catch (const std::exception &error) {
        showFailure(error);
    }
}

void CalculationPage::makeOrderPdf()
{
    // the order's document comes with the order XML; without it the
    // button is disabled
    if (!m_orderXml)
        return;
    const QString config = Init::ConfigName;
    const TIniFile *ini = m_entry.context().ini;
    const QString manufacturer = GetSupplierShortCode(config);
    const int customer = StrToIntSafe(ini ? ini->ReadString(config, u"KundenNr"_s, u"0"_s) : u"0"_s);
    const QString password = ini ? ini->ReadString(config, u"KundenID"_s, u"0"_s) : u"0"_s;
    const QString order = m_orderXml();
    QString answer;
    try {
        if (const auto service = GetCalcService(Init::ServiceTimeout))
            answer = service->B2BXMLtoPDF(manufacturer, customer, password, order, u"DE"_s);
    } catch (const std::exception &) {
        // a failing call is an empty answer
        answer.clear();
    }
    if (answer.isEmpty())
        return;
    openPdf(answer, u"PDF"_s, u"TQVTrace.PDF"_s);
}
