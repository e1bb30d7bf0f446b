/*
 * Registers named handlers for header fields in the control store and answers their enter, exit
 * and click events. Field texts are read and written by control name through the store, while the
 * reference order goes into the entry's state. AbwLieferungKeyDown is not registered here and has
 * to be called directly.
 */
#include "HeaderLists.h"

#include "MessageBox.h"
#include "OrderEntry.h"
#include "OrderEntryDialogs.h"
#include "TanTables.h"

using namespace Qt::StringLiterals;

// The handlers capture this, so the object must outlive their use.
HeaderLists::HeaderLists(OrderEntry &entry)
    : m_entry(entry)
    , m_state(entry.state())
    , m_c(entry.controls())
{
    m_c.define(u"TANCodeEnter"_s, [this] { TANCodeEnter(); });
    m_c.define(u"TANCodeExit"_s, [this] { TANCodeExit(); });
    m_c.define(u"BemerkungExit"_s, [this] { BemerkungExit(); });
    m_c.on(ControlStore::Event::Enter, u"TANCode"_s, u"TANCodeEnter"_s);
    m_c.on(ControlStore::Event::Exit, u"TANCode"_s, u"TANCodeExit"_s);
    m_c.on(ControlStore::Event::Exit, u"Bemerkung"_s, u"BemerkungExit"_s);
    m_c.on(ControlStore::Event::Exit, u"EndKundenName"_s, u"BemerkungExit"_s);
    m_c.define(u"BTEasyReklaClick"_s, [this] { BTEasyReklaClick(); });
    m_c.on(ControlStore::Event::Click, u"BTEasyRekla"_s, u"BTEasyReklaClick"_s);
}

// Leaving the picker without accepting changes neither the remark nor the reference order.
void HeaderLists::BTEasyReklaClick()
{
    const EasyReklaResult result = m_entry.dialogs().EasyRekla();
    if (!result.accepted)
        return;
    m_c.setText(u"Bemerkung"_s, result.EasyText);
    m_state.RefOrder = result.RefOrder;
}

// The earlier choice is dropped on each entry. If one action lists the right lens, another the
// left, and both carry the same TAN, it is taken once, at its first place.
void HeaderLists::TANCodeEnter()
{
    const QString right = m_c.text(u"RGlasC"_s);
    const QString left = m_c.text(u"LGlasC"_s);
    QStringList tans;
    for (const TTANAktionen &action : Init::TanActions) {
        if (action.Artikel != right && action.Artikel != left)
            continue;
        for (const TTANList &tan : Init::TanList) {
            if (tan.AktionsNr == action.AktionsNr && !tans.contains(tan.TANCode))
                tans.append(tan.TANCode);
        }
    }
    m_c.setText(u"TANCode"_s, {});
    m_c.setItems(u"TANCode"_s, tans);
}

void HeaderLists::TANCodeExit()
{
    if (m_c.text(u"TANCode"_s).isEmpty())
        return;
    MessageBox::show(MessageBox::Icon::None, m_entry.tr(u"INPUT_MSG07"_s), m_entry.tr(u"INPUT_MSG06"_s),
                     MessageBox::Ok, MessageBox::Ok);
}

void HeaderLists::AbwLieferungKeyDown(int key)
{
    if (key == 46)
        m_c.setIndex(u"AbwLieferung"_s, -1);
}
