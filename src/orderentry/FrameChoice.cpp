#include "FrameChoice.h"

#include "CalcServiceFailover.h"
#include "Helpers.h"
#include "Init.h"
#include "MessageBox.h"
#include "OrderEntry.h"
#include "SafeXml.h"
#include "ServiceAccess.h"
#include "TIniFile.h"

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

using E = ControlStore::Event;

const QString kButton = u"BTAvailability"_s;

} // namespace

FrameChoice::FrameChoice(OrderEntry &entry)
    : m_entry(entry)
    , m_state(entry.state())
    , m_c(entry.controls())
{
    m_c.define(u"BTFrameAvailClick"_s, [this] { BTFrameAvailClick(); });
    m_c.on(E::Click, kButton, u"BTFrameAvailClick"_s);
}

FrameChoice::Login FrameChoice::login() const
{
    Login l;
    const QString config = Init::ConfigName;
    const TIniFile *ini = m_entry.context().ini;
    l.manufacturer = GetSupplierShortCode(Init::ActiveSupplier);
    l.customer = StrToIntSafe(ini ? ini->ReadString(config, u"Kundennr"_s, u"9999999"_s) : u"9999999"_s);
    l.password = ini ? ini->ReadString(config, u"KundenID"_s, QString()) : QString();
    return l;
}

QString FrameChoice::stockValue(const QString &frameCode) const
{
    const Login l = login();
    if (l.password.isEmpty())
        throw std::runtime_error("installation not configured: the customer account has no password");
    const auto service = GetCalcService(10 * Init::ServiceTimeout);
    if (!service)
        throw std::runtime_error("no calculation service answers");
    const QString answer = service->GetFrameStockValue(l.manufacturer, l.customer, l.password, frameCode);
    QDomDocument doc;
    QString error;
    if (!ParseXmlSafely(answer.toUtf8(), doc, &error))
        throw std::runtime_error((u"The stock answer is no XML: "_s + error).toStdString());
    const QDomElement value = FindNodeByName(doc, u"value"_s);
    if (value.isNull())
        throw std::runtime_error("The stock answer has no value");
    return GetNodeText(value);
}

void FrameChoice::showStock(const QString &frameCode)
{
    int stock = 0;
    try {
        stock = StrToIntSafe(stockValue(frameCode));
    } catch (const std::exception &) {
        // an unknown stock counts as none
        stock = 0;
    }
    m_c.setColour(kButton, stock != 0 ? u"#00ff00"_s : u"#ff7f80"_s);
    const TIniFile *ini = m_entry.context().ini;
    const int limit = StrToIntSafe(ini ? ini->ReadString(u"MAIN"_s, u"CFLOWLIMIT"_s, u"0"_s) : u"0"_s);
    if (limit != 0 && stock < limit)
        MessageBox::show(MessageBox::Icon::None, QString(), u"Bestand der gewählten Fassung kritisch."_s,
                         MessageBox::Ok);
}

void FrameChoice::BTFrameAvailClick()
{
    const QString frameCode = GetNodeText(FindNodeByName(m_state.CFFrameNode, u"framecode"_s));
    if (frameCode.isEmpty())
        return;
    QString text;
    try {
        text = u"Verfügbar : "_s + stockValue(frameCode) + u" Stück"_s;
    } catch (const std::exception &error) {
        if (QString::fromUtf8(error.what()).startsWith(u"installation not configured"_s))
            MessageBox::show(MessageBox::Icon::None, QString(), QString::fromUtf8(error.what()), MessageBox::Ok);
        text = u"Bestand der gewählten Fassung nicht abrufbar."_s;
    }
    MessageBox::show(MessageBox::Icon::None, QString(), text, MessageBox::Ok);
}

void FrameChoice::TreeView1Change()
{
    // filled by the frame choice
}

void FrameChoice::BTContinueCFClick()
{
    // filled by the frame choice
}

void FrameChoice::LoadCFList()
{
    m_c.clearItems(u"TreeView1"_s);
    m_c.clearItems(u"TreeView2"_s);
}

void FrameChoice::SelectTreeNode(const QString &, const QDomElement &)
{
}
