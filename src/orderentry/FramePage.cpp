/*
 * Recalculates the frame page from the form's fields and keeps the lens data, the geometry and the
 * finished drawing. Field exits, the zoom controls and a new drawing size all end in Rechnen,
 * which looks up the lenses, tidies the fields, computes the geometry and draws. The steps pass
 * results on through the form as well as through members: draw writes DM_R and DM_L, and
 * automaticDiameter reads them to choose a blank. Catalogue errors are caught at each lookup, so
 * the page is still drawn when the database does not answer.
 */
#include "FramePage.h"

#include "CatalogueLookups.h"
#include "DbConnection.h"
#include "DbError.h"
#include "Decentration.h"
#include "DiameterSearch.h"
#include "FieldReaders.h"
#include "FormInventory.h"
#include "Helpers.h"
#include "IndividualTabAccess.h"
#include "OrderEntry.h"
#include "ShapeGeometry.h"
#include "StartupLists.h"

using namespace Qt::StringLiterals;

namespace {

// The colour of a diameter the program chose, and the box's own.
const QString MoneyGreen = u"#c0dcc0"_s;
const QString WindowColour;

QString fixed(double value, int width)
{
    return FloatToStrFixed(value, width, 2);
}

// A catalogue row's column by lens code, in the data set when one is
// chosen; one kept statement per table and data-set use.
template <typename Read>
void readRow(DbConnection &catalogue, const QString &table, const QString &columns, const QString &code,
             const QString &sf6Id, Read read)
{
    // The values must stand in the order of the question marks. Table and column names cannot be
    // bound and become part of the SQL text, so callers pass constants.
    QVariantList values{code};
    QString sql = u"SELECT "_s + columns + u" FROM "_s + table + u" WHERE CODEGRUNDGLAS = ?"_s;
    if (!sf6Id.isEmpty()) {
        sql += u" AND SF6ID = ?"_s;
        values.append(sf6Id);
    }
    catalogue.execKept(sql, values, [&read](QSqlQuery &query) {
        // Just the first row is read. Without one the callback is not run and the caller's data
        // keeps its defaults.
        if (query.next())
            read(query);
        return 0;
    });
}

} // namespace

FramePage::FramePage(OrderEntry &entry)
    : m_entry(entry)
    , m_state(entry.state())
    , m_c(entry.controls())
{
    // the zoom bar's starting position: 46 / 12 pixels per millimetre
    m_c.setIndex(u"TrackBar1"_s, 46);

    // The drill edits and the bridge share this one handler, as leaving any of them needs nothing
    // beyond a recalculation.
    const auto rechnen = [this] { m_entry.frame().Rechnen(); };
    m_c.define(u"Rechnen"_s, rechnen);
    m_c.on(ControlStore::Event::Exit, u"Edit3"_s, u"Rechnen"_s);
    for (int hole = 1; hole <= 6; ++hole) {
        for (Side side : {Side::R, Side::L}) {
            for (const QString &field : FormInventory::DrillFields(hole, side))
                m_c.on(ControlStore::Event::Exit, field, u"Rechnen"_s);
        }
    }
    for (Side side : {Side::R, Side::L}) {
        const QString s = sideLetter(side);
        m_c.define(u"FRPD_"_s + s + u"Exit"_s, [this, side] { FRPDExit(side); });
        m_c.on(ControlStore::Event::Exit, u"FRPD_"_s + s, u"FRPD_"_s + s + u"Exit"_s);
        m_c.define(u"FRH_"_s + s + u"Exit"_s, [this, side] { FRHExit(side); });
        m_c.on(ControlStore::Event::Exit, u"FRH_"_s + s, u"FRH_"_s + s + u"Exit"_s);
    }
    m_c.define(u"InOriginalClick"_s, [this] { InOriginalClick(); });
    m_c.on(ControlStore::Event::Click, u"InOriginal"_s, u"InOriginalClick"_s);
    // Attached after the starting index was set, so that setting it does not start a recalculation
    // through this handler during construction.
    m_c.define(u"TrackBar1Change"_s, [this] { TrackBar1Change(); });
    m_c.on(ControlStore::Event::Change, u"TrackBar1"_s, u"TrackBar1Change"_s);
}

double FramePage::number(const QString &name) const
{
    return StrToFloatSafe(m_c.text(name));
}

// The PD is also kept on the individual tabs, so it is stored there and in the state before the
// recalculation.
void FramePage::FRPDExit(Side side)
{
    const QString s = sideLetter(side);
    const double pd = number(u"FRPD_"_s + s);
    m_entry.individualTabs().SetIGDataItem(s, u"PD"_s, pd);
    (side == Side::R ? m_state.R_PD : m_state.L_PD) = pd;
    m_entry.frame().Rechnen();
}

void FramePage::FRHExit(Side side)
{
    (side == Side::R ? m_state.R_H : m_state.L_H) = number(u"FRH_"_s + sideLetter(side));
    m_entry.frame().Rechnen();
}

// Original size stays in force until the zoom bar is moved, which clears the flag again.
void FramePage::InOriginalClick()
{
    m_state.OriginalGroesse = true;
    m_entry.frame().Rechnen();
}

void FramePage::TrackBar1Change()
{
    m_state.OriginalGroesse = false;
    // Dividing by 12.0 keeps the fraction: position 66 gives 5.5, where whole numbers would give
    // 5.
    m_state.ShapeZoom = m_c.index(u"TrackBar1"_s) / 12.0;
    m_entry.frame().Rechnen();
}

// An unchanged or empty size is ignored, which spares a recalculation on repeated layout calls and
// keeps the last usable size.
void FramePage::setDrawingSize(QSize size)
{
    if (size == m_size || size.isEmpty())
        return;
    m_size = size;
    m_entry.frame().Rechnen();
}

// Without a shape the stored results are reset and an empty picture is drawn, so nothing of the
// previous frame stays visible. The steps after the branch run in both cases.
void FramePage::Rechnen()
{
    ++m_runs;
    const bool shape = m_state.hasShape();
    if (shape) {
        m_lens = lookUp();
        // Has to follow lookUp, which empties Zapfenabstand; the other order would wipe the
        // distance just written.
        innerDrillDistance(number(u"Edit1"_s), number(u"Edit3"_s));
        normalise();
        const double A = number(u"Edit1"_s), B = number(u"Edit2"_s), bridge = number(u"Edit3"_s);
        m_state.Boxing_Steg = bridge;
        draw(m_lens, A, B, bridge);
    } else {
        m_lens = FrameLensData{};
        m_geometry = FrameGeometry{};
        FrameDrawingInput empty;
        empty.size = m_size;
        empty.empty = true;
        m_drawing = DrawFramePage(empty, m_geometry);
    }
    standardTabCopy(Side::R);
    standardTabCopy(Side::L);
    // Needs the DM fields that draw has written, so it cannot move ahead of the branch.
    automaticDiameter(Side::R);
    automaticDiameter(Side::L);
    m_c.setText(u"LBKurveR"_s, fixed(shape ? m_geometry.right.curve : 0.0, 6));
    m_c.setText(u"LBKurveL"_s, fixed(shape ? m_geometry.left.curve : 0.0, 6));
    // The listener is called last, when picture and fields belong to the same run.
    if (m_drawn)
        m_drawn();
}

FrameLensData FramePage::lookUp()
{
    FrameLensData data;
    const QString right = m_c.text(u"RGlasC"_s), left = m_c.text(u"LGlasC"_s);
    if (m_state.IsKomplettbrille) {
        data.rightInUse = data.leftInUse = true;
    } else {
        data.rightInUse = !right.trimmed().isEmpty();
        data.leftInUse = !left.trimmed().isEmpty();
    }
    // One lens type serves the whole drawing: the right lens decides if it is in use, else the
    // left, by the first six characters of its code.
    lookUpLensType(data, (data.rightInUse ? right : left).left(6));
    // An order without lens codes still shows both sides, so the shape can be seen before lenses
    // are chosen.
    if (right.isEmpty() && left.isEmpty() && !m_state.IsKomplettbrille)
        data.rightInUse = data.leftInUse = true;
    // decentration changes this label just on a match, so it goes back to its normal text first.
    m_c.setText(u"Label049"_s, m_entry.tr(u"INPUT_LBL049"_s));
    m_c.setText(u"Zapfenabstand"_s, QString());
    decentration(data);
    ellipticalFlag(data);
    return data;
}

void FramePage::lookUpLensType(FrameLensData &data, const QString &code)
{
    DbConnection *catalogue = m_entry.catalogue();
    if (!catalogue)
        return;
    // a catalogue that does not answer leaves the lens without a type
    try {
        readRow(*catalogue, u"LENSTYPE"_s, u"EINMEHRSTAERKEN"_s, code, m_state.CFSF6id,
                [&data](const QSqlQuery &query) { data.lensType = FieldAsText(query, u"EINMEHRSTAERKEN"_s).trimmed(); });
        // The near marks are needed for types 3 and 4 alone; other lenses skip the second query.
        if (data.lensType != u"3" && data.lensType != u"4")
            return;
        data.inset = 2.5;
        readRow(*catalogue, u"LENSGEO"_s, u"ABST_VERT_NAH_MIN, ABST_VERT_NAH_MAX, ABST_VERT_Z_FERN"_s, code,
                m_state.CFSF6id, [&data](const QSqlQuery &query) {
                    // The far distance is added to both near distances before scaling: 1000 and
                    // 400 give 14.0.
                    const int far = FieldAsInt(query, u"ABST_VERT_Z_FERN"_s);
                    data.nearMin = (FieldAsInt(query, u"ABST_VERT_NAH_MIN"_s) + far) / 100.0;
                    data.nearMax = (FieldAsInt(query, u"ABST_VERT_NAH_MAX"_s) + far) / 100.0;
                });
    } catch (const DbError &) {
        // The inset is set between the two queries and so tells which one failed. At 0 the type
        // itself is in doubt and is cleared; otherwise type and inset stay and just the near
        // distances are lacking.
        if (data.inset == 0)
            data.lensType.clear();
    }
}

// Takes the right hole with the most negative x and doubles its distance from the middle of the
// bridge, as if the left side were its mirror image. With A 50, bridge 18 and x -22 this is (25 +
// 9 - 22) * 2 = 24 mm. Without a negative x nothing is written.
void FramePage::innerDrillDistance(double A, double bridge)
{
    double m = 0;
    for (int hole = 1; hole <= 6; ++hole)
        m = std::min(m, number(u"DP%1_R_X"_s.arg(hole)));
    if (m < 0) {
        const double distance = (A / 2 + bridge / 2 + m) * 2;
        m_c.setText(u"Zapfenabstand"_s, m_entry.tr(u"INPUT_LBL104"_s) + u' ' + fixed(distance, 6) + u" mm"_s);
    }
}

// The whole table is walked and a later match replaces an earlier one. An entry without a diameter
// fits all diameters; otherwise the texts must be equal, so "70" does not match "70.0". diffCross
// and the label are shared by both sides.
void FramePage::decentration(FrameLensData &data)
{
    const QString codes[2] = {m_c.text(u"RGlasC"_s), m_c.text(u"LGlasC"_s)};
    const QString diameters[2] = {m_c.text(u"RDurchm"_s), m_c.text(u"LDurchm"_s)};
    double *dx[2] = {&data.rightDx, &data.leftDx};
    double *dy[2] = {&data.rightDy, &data.leftDy};
    for (const DecentrationsRecord &entry : Init::DecentrationTable) {
        for (int side = 0; side < 2; ++side) {
            if (entry.Glascode != codes[side] || (entry.DM != diameters[side] && !entry.DM.isEmpty()))
                continue;
            *dx[side] = entry.dx;
            *dy[side] = entry.dy;
            data.diffCross = entry.DiffCross;
            if (entry.PDtype == u"N")
                m_c.setText(u"Label049"_s, m_entry.tr(u"INPUT_MSG22"_s));
            else if (entry.PDtype == u"F")
                m_c.setText(u"Label049"_s, m_entry.tr(u"INPUT_LBL049"_s));
        }
    }
}

void FramePage::ellipticalFlag(FrameLensData &data)
{
    // Gives the power of the stronger plus meridian. Sphere +1.00 with cylinder -2.00 becomes
    // -1.00 with +2.00, which sums to +1.00 and passes the test below. The axis is needed just for
    // the call.
    const auto plusMeridian = [this](Side side) {
        double sphere = number(ControlName(side, u"Sphaere"_s));
        double cylinder = number(ControlName(side, u"Zylinder"_s));
        int axis = 0;
        TransposeToPlusCyl(sphere, cylinder, axis);
        return sphere + cylinder;
    };
    const QString right = m_c.text(u"RGlasC"_s), left = m_c.text(u"LGlasC"_s);
    if ((!right.isEmpty() && plusMeridian(Side::R) >= 0) || (!left.isEmpty() && plusMeridian(Side::L) >= 0))
        data.elliptical = Init::EllipticalCodes.contains(right) || Init::EllipticalCodes.contains(left);

    // the options decide over the list: "1" makes the blank elliptical even
    // where another option says "2"
    QStringList values;
    DbConnection *catalogue = m_entry.catalogue();
    // An option without a code, a catalogue or an answer adds an empty value, which decides
    // nothing.
    for (Side side : {Side::R, Side::L}) {
        for (int i = 1; i <= 6; ++i) {
            const QString code = m_c.text(ControlName(side, u"ZuC"_s + QString::number(i)));
            QString value;
            if (catalogue && !code.isEmpty()) {
                try {
                    value = GetOptionsValue(*catalogue, code, u"FORMAENDERUNG"_s, m_state.CFSF6id).trimmed();
                } catch (const DbError &) {
                }
            }
            values.append(value);
        }
    }
    if (values.contains(u"2"_s))
        data.elliptical = false;
    if (values.contains(u"1"_s))
        data.elliptical = true;
}

// Writes the numbers back in one format before draw reads them, so the drawing uses what the
// operator sees.
void FramePage::normalise()
{
    for (int hole = 1; hole <= 6; ++hole) {
        for (Side side : {Side::R, Side::L}) {
            for (const QString &field : FormInventory::DrillFields(hole, side))
                m_c.setText(field, fixed(number(field), 5));
        }
    }
    for (const QString &field : {u"FRPD_R"_s, u"FRPD_L"_s, u"FRH_R"_s, u"FRH_L"_s})
        m_c.setText(field, fixed(number(field), 6));
}

// Geometry comes first, because the drawing is made from its result. Both inputs get the same A, B
// and side data, so outline and marks cannot drift apart.
void FramePage::draw(const FrameLensData &data, double A, double B, double bridge)
{
    FrameGeometryInput in;
    in.shape128 = m_state.CurrentShape128;
    in.omaRecord = m_state.CurrentOmaRecord;
    in.A = A;
    in.B = B;
    in.bridge = bridge;
    in.right = {data.rightInUse, number(u"FRPD_R"_s), number(u"FRH_R"_s), data.rightDx, data.rightDy};
    in.left = {data.leftInUse, number(u"FRPD_L"_s), number(u"FRH_L"_s), data.leftDx, data.leftDy};
    in.elliptical = data.elliptical;
    m_geometry = ComputeFrameGeometry(in);
    m_c.setText(u"DM_R"_s, m_geometry.right.dmText);
    m_c.setText(u"DM_L"_s, m_geometry.left.dmText);

    FrameDrawingInput picture;
    picture.size = m_size;
    picture.scale = FrameDrawingScale(m_state.OriginalGroesse, m_state.ShapeZoom, m_entry.context().ini);
    picture.mirrored = m_state.Flipsides;
    picture.A = A;
    picture.B = B;
    picture.elliptical = data.elliptical;
    picture.right = {in.right, m_c.text(u"RDurchm"_s)};
    picture.left = {in.left, m_c.text(u"LDurchm"_s)};
    picture.switches = FrameDrawingSwitches::Read(m_entry.context().ini);
    m_drawing = DrawFramePage(picture, m_geometry);
}

void FramePage::standardTabCopy(Side side)
{
    const QString s = sideLetter(side);
    const double pd = number(u"FRPD_"_s + s);
    // A PD of 0 counts as not entered and must not overwrite the standard tab. The height follows
    // the PD and is copied even when it is 0.
    if (!m_c.visible(SheetName(side, 1)) || pd == 0)
        return;
    m_c.setText(ControlName(side, u"PD"_s), fixed(pd, 6));
    m_c.setText(ControlName(side, u"H"_s), fixed(number(u"FRH_"_s + s), 6));
}

// The colour is reset before any check, so a box loses its mark as soon as the program no longer
// chooses its diameter. A manual diameter, the entry "opt" or a needed diameter of 0 leaves the
// text alone.
void FramePage::automaticDiameter(Side side)
{
    const QString box = ControlName(side, u"Durchm"_s);
    m_c.setColour(box, WindowColour);
    const double needed = number(side == Side::R ? u"DM_R"_s : u"DM_L"_s);
    const bool manual = side == Side::R ? m_state.RDMManually : m_state.LDMManually;
    DbConnection *catalogue = m_entry.catalogue();
    if (needed == 0 || manual || m_c.text(box) == u"opt" || !catalogue)
        return;
    QString diameter;
    try {
        diameter = GetNextPossibleDiameter(*catalogue, m_state.CFSF6id, m_c.text(ControlName(side, u"GlasC"_s)),
                                           needed, number(ControlName(side, u"Sphaere"_s)),
                                           number(ControlName(side, u"Zylinder"_s)),
                                           number(ControlName(side, u"Addition"_s)));
    } catch (const DbError &) {
        // a catalogue that does not answer leaves the operator's diameter
        return;
    }
    // An empty result is written too, which clears the box, but it does not get the colour of a
    // chosen diameter.
    m_c.setText(box, diameter);
    if (!diameter.isEmpty())
        m_c.setColour(box, MoneyGreen);
}
