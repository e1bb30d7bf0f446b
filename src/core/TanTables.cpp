/*
 * Turns the TAN answer, an XML document, into two in-memory tables and checks order entries
 * against them. One table maps a TAN code to an action number, the other lists the article and
 * diameter pairs of each action. The check joins the two on that number, so it needs a fill
 * beforehand.
 */
#include "TanTables.h"

#include "Helpers.h"

#include <QDomDocument>

using namespace Qt::StringLiterals;

namespace Init {

QList<TTANList> TanList;
QList<TTANAktionen> TanActions;

} // namespace Init

namespace {

QString textBelow(const QDomNode &node, const QString &name)
{
    return GetNodeText(FindNodeByName(node, name));
}

// "65/70" is the pair of diameters 65 and 70, stored without the slash.
QString storedDiameter(const QString &text)
{
    // Only a slash at index 2 counts: "65/70" becomes "6570", while "65" or "100/5" stays as it
    // is.
    if (text.size() >= 3 && text[2] == u'/')
        return text.left(2) + text.mid(3, 2);
    return text;
}

template<typename Visit>
void forEachChildElement(const QDomNode &parent, Visit visit)
{
    for (QDomElement child = parent.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        visit(child);
}

} // namespace

void ClearTanTables()
{
    Init::TanList.clear();
    Init::TanActions.clear();
}

void FillTanTables(const QDomDocument &answer)
{
    // Emptied before the answer is looked at, so one without GetTANlist leaves no old TANs valid.
    ClearTanTables();
    const QDomElement list = FindNodeByName(answer, u"GetTANlist"_s);
    if (list.isNull())
        return;
    forEachChildElement(FindNodeByName(list, u"tans"_s), [](const QDomElement &tan) {
        Init::TanList.append({textBelow(tan, u"tancode"_s), StrToIntSafe(textBelow(tan, u"aktionsnr"_s))});
    });
    forEachChildElement(FindNodeByName(list, u"tanaktionen"_s), [](const QDomElement &action) {
        const int number = StrToIntSafe(textBelow(action, u"aktionsnr"_s));
        forEachChildElement(FindNodeByName(action, u"produkte"_s), [number](const QDomElement &product) {
            const QString code = textBelow(product, u"glascode"_s);
            // One row per diameter; a product with no diameters adds none and so matches no order.
            forEachChildElement(FindNodeByName(product, u"durchmesserliste"_s), [&](const QDomElement &diameter) {
                Init::TanActions.append({number, code, storedDiameter(GetNodeText(diameter))});
            });
        });
    });
}

bool IsTanValid(const QString &TAN, const QString &Article, const QString &Diameter)
{
    if (TAN.isEmpty())
        return true;
    int action = 0;
    bool found = false;
    // No break on a match: with duplicate codes the last entry's action counts.
    for (const TTANList &entry : std::as_const(Init::TanList)) {
        if (entry.TANCode == TAN) {
            action = entry.AktionsNr;
            found = true;
        }
    }
    if (!found)
        return false;
    for (const TTANAktionen &entry : std::as_const(Init::TanActions)) {
        // Diameter is compared as text, so a pair must come in as "6570", not "65/70".
        if (entry.AktionsNr == action && entry.Artikel == Article && entry.Durchmesser == Diameter)
            return true;
    }
    return false;
}
