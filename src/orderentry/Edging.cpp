/*
 * Keeps the edging lists of the order form consistent. A change runs down a chain: the bevel sets
 * the positions on offer, the position sets the value list, and the value decides whether the
 * facet field shows. Each link calls the next through the frame operations, so a choice by the
 * operator and a change by code take the same path. Choices are held as translated texts in the
 * controls and recognised by comparing them with the current translation.
 */
#include "Edging.h"

#include "FramePageOps.h"
#include "Init.h"
#include "InstallSettings.h"
#include "OrderEntry.h"
#include "TIniFile.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

// The control names; the second group below holds translation keys, which have to go through tr()
// before they are shown or compared.
const QString Type = u"EdgingType"_s;
const QString Chamfer = u"EdgingChamfer"_s;
const QString Bevel = u"BevelType"_s;
const QString Position = u"EdgingPosType"_s;
const QString Value = u"EdgingPosTypeValue"_s;
const QString Facet = u"EdgingPosTypeValueValue"_s;
const QString FacetUnit = u"Label219"_s;

const QString NoEdging = u"INPUT_CB0201"_s;
const QString TracedShape = u"INPUT_CB0202"_s;
const QString NoChamfer = u"INPUT_CB0301"_s;
const QString NormalBevel = u"INPUT_CB0401"_s;
const QString FlatEdge = u"INPUT_CB0402"_s;
const QString Groove = u"INPUT_CB0403"_s;
const QString Automatic = u"INPUT_CB0501"_s;
const QString ByValue = u"INPUT_CB0502"_s;
const QString Front = u"INPUT_CB0601"_s;
const QString Middle = u"INPUT_CB0605"_s;

} // namespace

Edging::Edging(OrderEntry &entry)
    : m_entry(entry)
    , m_state(entry.state())
    , m_c(entry.controls())
{
    // the operator's choice in each list runs the same rule as the code's
    // call, through the frame operations (a test's recording ones hear it too)
    const std::pair<QString, void (FramePageOps::*)()> handlers[] = {
        {Type, &FramePageOps::EdgingTypeChange},
        {Bevel, &FramePageOps::BevelTypeChange},
        {Position, &FramePageOps::EdgingPosTypeChange},
        {Value, &FramePageOps::EdgingPosTypeValueChange},
    };
    for (const auto &[control, rule] : handlers) {
        const QString handler = control + u"Change"_s;
        // The rule is copied into the lambda, because the loop's own binding is gone when the
        // event arrives. The frame operations are looked up at that moment, not here.
        m_c.define(handler, [this, rule = rule] { (m_entry.frame().*rule)(); });
        m_c.on(ControlStore::Event::Change, control, handler);
    }
    // no position value chosen yet: no facet value
    m_c.setVisible(Facet, false);
    m_c.setVisible(FacetUnit, false);
}

QString Edging::ini(const QString &section, const QString &key, const QString &fallback) const
{
    // Without an INI file each setting takes its fallback.
    const TIniFile *file = m_entry.context().ini;
    return file ? file->ReadString(section, key, fallback) : fallback;
}

bool Edging::is(const QString &control, const QString &key) const
{
    return m_c.text(control) == m_entry.tr(key);
}

void Edging::CBEdgingClick()
{
    const bool on = m_c.checked(u"CBEdging"_s);
    // Only an empty type gets the preset, so switching off and on again keeps the operator's
    // choice.
    if (on && m_state.Modus != 3 && m_c.text(Type).isEmpty()) {
        // "1", the default, is edging on the traced shape
        const bool traced = ini(Init::ConfigName, u"FRVoreinstellung"_s, u"1"_s) == u"1";
        m_c.setText(Type, m_entry.tr(traced ? TracedShape : NoEdging));
    }
    // Switched off, the groups stay in view but are disabled.
    for (const QString &group : {u"GBFrameData"_s, u"GBEdgingInfo"_s}) {
        m_c.setEnabled(group, on);
        m_c.setVisible(group, true);
    }
    // Enabled first to undo an earlier lock; the point-list case below then locks it again, so the
    // order matters.
    m_c.setEnabled(Type, true);
    // a point-list shape is never edged on the traced shape, switch on or off
    if (m_state.DigiShape) {
        m_c.setText(Type, m_entry.tr(NoEdging));
        m_c.setEnabled(Type, false);
    }
}

void Edging::EdgingTypeChange()
{
    // Fills an empty chamfer only; one already chosen stays.
    if (is(Type, NoEdging) && m_c.text(Chamfer).isEmpty())
        m_c.setText(Chamfer, m_entry.tr(NoChamfer));
}

void Edging::BevelTypeChange()
{
    QStringList positions;
    if (is(Bevel, FlatEdge))
        positions = {m_entry.tr(Automatic)};
    else if (is(Bevel, NormalBevel) || is(Bevel, Groove))
        positions = {m_entry.tr(Automatic), m_entry.tr(ByValue)};
    else
        return; // an unknown bevel (another language's row) leaves the chain alone
    // setItems leaves the text alone, so it is emptied first and no position of the old list
    // stands against the new one. Automatic, first in both lists, then becomes the choice.
    m_c.setText(Position, QString());
    m_c.setItems(Position, positions);
    m_c.setText(Position, positions.first());
    m_entry.frame().EdgingPosTypeChange();
}

void Edging::EdgingPosTypeChange()
{
    const QString position = m_c.text(Position);
    // older rows name the positions by these texts
    if (position == u"Vorne (mm)" || position == u"Hinten (mm)" || is(Position, ByValue)) {
        QStringList values;
        // Gives INPUT_CB0601 to INPUT_CB0607, with the front first and the middle fifth.
        for (int key = 601; key <= 607; ++key)
            values.append(m_entry.tr(u"INPUT_CB0"_s + QString::number(key)));
        m_c.setText(Value, m_entry.tr(Middle));
        m_c.setItems(Value, values); // the text stays
        m_c.setEnabled(Value, true);
    } else {
        // "0" is no entry of the value list, so the rule called below hides the facet value.
        m_c.setText(Value, u"0"_s);
        m_c.setEnabled(Value, false);
    }
    m_entry.frame().EdgingPosTypeValueChange();
}

QStringList Edging::FacetValueCustomers()
{
    static const QRegularExpression separators(u"[,;\\s]+"_s);
    // "12, 34;56" gives three numbers; empty parts are dropped, so doubled separators add no blank
    // customer.
    return InstallSettings::value(u"FacetValueCustomers"_s).split(separators, Qt::SkipEmptyParts);
}

bool Edging::facetValueAllowed() const
{
    if (ini(u"MAIN"_s, u"ENABLEFACETVALUE"_s, u"0"_s) == u"1")
        return true;
    // Whole numbers are compared: "12" in the list does not admit customer "123". A missing
    // customer number is looked up as "0".
    return FacetValueCustomers().contains(ini(Init::ConfigName, u"Kundennr"_s, u"0"_s));
}

void Edging::EdgingPosTypeValueChange()
{
    // Needs both the permission and the front position. Each run resets the facet value to 1.0 or
    // 0.0, replacing anything typed before.
    const bool shown = facetValueAllowed() && is(Value, Front);
    m_c.setText(Facet, shown ? u"1.0"_s : u"0.0"_s);
    m_c.setEnabled(Facet, shown);
    m_c.setVisible(Facet, shown);
    m_c.setVisible(FacetUnit, shown);
}
