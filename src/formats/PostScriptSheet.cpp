/*
 * Builds a one-page PostScript sheet for a pair of lenses: header texts, a drawing of box, blanks,
 * centration mark and shape outline for each side and, when a calculation result was loaded,
 * thickness columns and edge markers. CalcResultToPostScript lays out both sides first, since
 * texts and drawings use the positions and minimum diameters found there, and then appends lines
 * to one byte array. The order of output matters: font, line width and grey level stay set in
 * PostScript until changed. Lengths are in mm and become page units of 1/100 mm when drawn.
 */
#include "PostScriptSheet.h"

#include "CalcResult.h"
#include "Clock.h"
#include "Cp1252.h"
#include "Helpers.h"
#include "Thickness.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace Qt::StringLiterals;

namespace {

constexpr double S = 100.0; // page units (1/100 mm) per mm
// The drawing origin, 100 mm from the left and 110 mm from the bottom of the page: the middle
// between both boxes in x and their centre height in y.
constexpr double kOriginX = 10000.0;
constexpr double kOriginY = 11000.0;
constexpr double kDegree = std::numbers::pi / 180.0;

// Inside a string only the backslash and the parentheses need a backslash.
QString escapeString(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'\\' || c == u'(' || c == u')')
            out.append(u'\\');
        out.append(c);
    }
    return out;
}

QString F(double value, int width, int decimals)
{
    return FloatToStrFixed(value, width, decimals);
}

QString F9(double value)
{
    return FloatToStrFixed(value, 9, 0);
}

struct Point
{
    double x = 0;
    double y = 0;
};

QString pair(const Point &p)
{
    return F9(p.x) + u' ' + F9(p.y);
}

// Where one lens lies on the page.
struct SideLayout
{
    double sign = 1;   // +1 right, -1 left: the direction of x from the drawing origin
    double mirror = 1; // the caller's mirror sign
    Point boxCentre;
    Point centration;
    Point opticalCentre; // Q: where the blank is centred
    double D = 99;
    // Height of a blank over its width; it differs from 1 only for elliptical ones.
    double k = 1;
    double minD = 0;

    Point polar(const Point &centre, double radius, double angle) const
    {
        // With mirror 1, angle 0 points towards smaller x: radius 25 at 0 degrees lies 2500 units
        // left of the centre. Mirror -1 turns this round. y grows upwards on a PostScript page, so
        // it is added.
        return {centre.x - RoundHalfEven(S * mirror * radius * std::cos(angle * kDegree)),
                centre.y + RoundHalfEven(S * radius * std::sin(angle * kDegree))};
    }
};

// The blank's minimum diameter is set once both sides are laid out.
SideLayout layoutSide(const CalcSheetInput &in, const CalcSheetSide &side, const CalcResultLens &offsets,
                      bool isRight)
{
    SideLayout l;
    l.sign = isRight ? 1.0 : -1.0;
    l.mirror = in.mirror;
    const double s = in.mirror;
    // The length is cut to whole units before the sign is applied, so equal values on both sides
    // lie symmetrically about the origin. With mirror 1 a PD of 32.5 gives 13250 on the right and
    // 6750 on the left.
    const auto xFrom = [&](double v) { return kOriginX + l.sign * std::trunc(S * v) * s; };
    // Heights are measured from the lower edge of the box: with B = 40 the edge lies at 9000, and
    // H = 22 puts the centration point at 11200.
    const double bottom = kOriginY - std::trunc(S * in.B / 2.0);

    l.boxCentre = {kOriginX + l.sign * std::trunc(S * (in.DBL / 2.0 + in.A / 2.0) * s), kOriginY};
    l.centration = {xFrom(side.PD), bottom + std::trunc(S * side.H)};
    if (in.optimised) {
        // BCSGIN enters x only while both FCOC offsets are 0; x is then the same as in the case
        // that is not optimised.
        const double v = (offsets.FCOCIN != 0 || offsets.FCOCUP != 0) ? side.PD + offsets.FCOCIN
                                                                      : side.PD + offsets.FCOCIN + offsets.BCSGIN;
        l.opticalCentre = {xFrom(v), bottom + std::trunc(S * (side.H - offsets.FCOCUP - offsets.BCSGUP))};
    } else {
        l.opticalCentre = {xFrom(side.PD + offsets.BCSGIN), bottom + std::trunc(S * (side.H - offsets.BCSGUP))};
    }
    // Without an ordered diameter the sheet works with 99, which is then printed as DM in the
    // header and passed to the thickness and minimum diameter calculations.
    l.D = side.orderedDiameter == 0 ? 99 : side.orderedDiameter;
    // An elliptical blank is 10 mm lower than wide: D = 70 gives 30 / 35, a height of 60. The
    // minimum blank is drawn with the same ratio.
    l.k = in.elliptical ? (l.D / 2.0 - 5.0) / (l.D / 2.0) : 1.0;
    return l;
}

bool anyRadius(const ShapeTable &shape, std::size_t count)
{
    const std::size_t n = std::min(count, shape.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (shape[i].Radius > 0)
            return true;
    }
    return false;
}

void at(QByteArray &ps, int x, int y, const QString &text)
{
    AppendPSLine(ps, u"%1 %2 moveto"_s.arg(x).arg(y));
    AppendPSLine(ps, text);
}

// Writes one side's block of lines, 500 units (5 mm) apart downwards from top, in two columns.
// Courier is a fixed-width font, so the blanks in the labels set the column of the colons, and a
// changed label must keep its length. It has to run while the Courier font of the prolog is still
// set and after minD has been filled in.
void appendHeaderSide(QByteArray &ps, const QString &letter, const CalcSheetSide &side, const SideLayout &l,
                      int top, bool controlVariant)
{
    const QString pdLabel = controlVariant ? u"(PD                  : "_s : u"(PD                 : "_s;
    const QString minLabel = controlVariant ? u"(minimal ben. DM     : "_s : u"(minimal ben. DM    : "_s;
    const QString height = PSEscapeText(u"Höhe"_s);
    at(ps, 2000, top, u"(Seite %1    DM       : %2 mm) show"_s.arg(letter).arg(int(l.D)));
    at(ps, 2000, top - 500, u"(           Sph      : "_s + F(side.sphere, 6, 2) + u" dpt) show"_s);
    at(ps, 12000, top - 500, u"("_s + height + u" H             : "_s + F(side.H, 5, 2) + u" mm) show"_s);
    at(ps, 2000, top - 1000, u"(           Zyl      : "_s + F(side.cylinder, 6, 2) + u" dpt) show"_s);
    at(ps, 12000, top - 1000, pdLabel + F(side.PD, 5, 2) + u" mm) show"_s);
    at(ps, 2000, top - 1500, u"(           Axe      : %1 Grad) show"_s.arg(side.axis));
    at(ps, 12000, top - 1500, minLabel + F(l.minD, 5, 2) + u" mm) show"_s);
    at(ps, 2000, top - 2000, u"(           Add      : "_s + F(side.addition, 6, 2) + u" dpt) show"_s);
    at(ps, 12000, top - 2000,
       u"("_s + PSEscapeText(u"gewünschte MD"_s) + u"      : "_s + F(side.centreThickness, 5, 2) + u" mm) show"_s);
    at(ps, 12000, top - 2500,
       u"("_s + PSEscapeText(u"gewünschte RD"_s) + u"      : "_s + F(side.edgeThickness, 5, 2) + u" mm) show"_s);
}

void appendDrawing(QByteArray &ps, const CalcSheetSide &side, const SideLayout &l, bool hasShape, double A,
                   double B)
{
    // boxing
    AppendPSLine(ps, u"newpath [200 200] 0 setdash"_s);
    // Without a shape on either side the box is centred on the blank instead of on its place next
    // to the bridge.
    const Point c = hasShape ? l.boxCentre : l.opticalCentre;
    AppendPSLine(ps, pair({c.x - RoundHalfEven(S * A / 2.0), c.y - RoundHalfEven(S * B / 2.0)}) + u" moveto"_s);
    AppendPSLine(ps, F9(S * A) + u" 0 rlineto"_s);
    AppendPSLine(ps, u"0 "_s + F9(S * B) + u" rlineto"_s);
    AppendPSLine(ps, F9(-S * A) + u" 0 rlineto"_s);
    AppendPSLine(ps, u"0 "_s + F9(-S * B) + u" rlineto"_s);
    AppendPSLine(ps, u"closepath"_s);
    AppendPSLine(ps, u"stroke"_s);

    // The operands follow the order in which the Ellipse procedure of the prolog takes them:
    // centre, both half-axes, start and end angle. The procedure adds to the current path and does
    // not start one, hence the newpath before each call.
    const auto ellipse = [&](double diameter) {
        AppendPSLine(ps, pair(l.opticalCentre) + u' ' + F9(S * diameter / 2.0) + u' '
                             + F9(S * diameter / 2.0 * l.k) + u" 0 360 Ellipse closepath"_s);
        AppendPSLine(ps, u"stroke"_s);
    };
    // ordered blank, then the minimum blank
    AppendPSLine(ps, hasShape ? u"newpath [400 100] 0 setdash"_s : u"newpath [] 0 setdash"_s);
    ellipse(l.D);
    AppendPSLine(ps, u"newpath [100 100] 0 setdash"_s);
    ellipse(l.minD);

    // centration mark: 4 mm across, 2 mm up
    const Point &p = l.centration;
    AppendPSLine(ps, u"newpath [] 0 setdash"_s);
    AppendPSLine(ps, pair({p.x - 200, p.y}) + u" moveto"_s);
    AppendPSLine(ps, pair({p.x + 200, p.y}) + u" lineto"_s);
    AppendPSLine(ps, u"stroke"_s);
    AppendPSLine(ps, pair(p) + u" moveto"_s);
    AppendPSLine(ps, pair({p.x, p.y + 200}) + u" lineto"_s);
    AppendPSLine(ps, u"stroke"_s);

    if (!hasShape)
        return;
    // The path opens at the first point with a radius, so that a shape
    // whose point 0 has none still starts with a current point.
    bool open = false;
    const std::size_t n = std::min<std::size_t>(361, side.shape.size());
    for (std::size_t i = 0; i < n; ++i) {
        const TShapeRecord &point = side.shape[i];
        if (!(point.Radius > 0))
            continue;
        const Point at = l.polar(l.boxCentre, point.Radius, point.Angle);
        if (!open) {
            AppendPSLine(ps, u"newpath [] 0 setdash"_s);
            AppendPSLine(ps, pair(at) + u" moveto"_s);
            open = true;
        } else {
            AppendPSLine(ps, pair(at) + u" lineto"_s);
        }
    }
    // hasShape also holds when only the other side has radii. The path is then empty here, as the
    // last stroke cleared it, and closepath and stroke draw nothing.
    AppendPSLine(ps, u"closepath"_s);
    AppendPSLine(ps, u"stroke"_s);
}

// Writes the thickness block of one lens at the column x. The upper rows are texts from the
// calculation result, the last four are edge values computed for this sheet. The control variant
// takes the raw texts and prints the back and front curves in one row instead of curveText.
void appendThicknessColumn(QByteArray &ps, double x, const CalcResultLens &lens, const EdgeThickness &edges,
                           bool controlVariant)
{
    const QString column = F(x, 6, 2);
    const auto row = [&](int y, const QString &text) {
        AppendPSLine(ps, column + u" %1 moveto"_s.arg(y));
        AppendPSLine(ps, text);
    };
    // escapeString and not PSEscapeText: the caller has set plain Courier here, which lacks the
    // codes that GermanVec adds to the re-encoded fonts.
    row(6000, u"(Mittendicke        : "_s + escapeString(controlVariant ? lens.centreTextRaw : lens.centreText) +
                  u") show"_s);
    row(5500, u"(Randdicke min      : "_s + escapeString(controlVariant ? lens.minEdgeTextRaw : lens.minEdgeText) +
                  u") show"_s);
    row(5000, u"(Randdicke max      : "_s + escapeString(controlVariant ? lens.maxEdgeTextRaw : lens.maxEdgeText) +
                  u") show"_s);
    if (controlVariant)
        row(4500, u"(Kurve              : "_s + escapeString(lens.curveBackText + u" / "_s + lens.curveFrontText) +
                      u") show"_s);
    else
        row(4500, u"(Kurve aussen       : "_s + escapeString(lens.curveText) + u") show"_s);
    row(4000, u"(Gewicht            : "_s + escapeString(lens.weightText) + u") show"_s);
    row(3500, u"(Randdicke nasal    : "_s + F(edges.nasal.Value, 4, 2) + u" mm) show"_s);
    row(3000, u"(Randdicke oben     : "_s + F(edges.top.Value, 4, 2) + u" mm) show"_s);
    row(2500, u"(Randdicke temporal : "_s + F(edges.temporal.Value, 4, 2) + u" mm) show"_s);
    row(2000, u"(Randdicke unten    : "_s + F(edges.bottom.Value, 4, 2) + u" mm) show"_s);
}

// The point is placed around the optical centre, not the box centre. The marker's radius is half
// the thickness in page units, so a thickness of 4 mm appears as a disc 4 mm across.
void appendEdgeMarker(QByteArray &ps, const SideLayout &l, const TThickData &point)
{
    const Point at = l.polar(l.opticalCentre, point.radius, point.angle);
    DrawPointMarker(ps, F9(at.x), F9(at.y), F9(50.0 * point.Value));
}

EdgeThickness edgesOf(const CalcSheetInput &in, const CalcResult &result, const CalcSheetSide &side,
                      const CalcResultLens &offsets, const SideLayout &l, QChar letter)
{
    return EdgeThicknessExtremes(result.grid, side.shape, l.D, in.elliptical, in.DBL, letter, side.PD, side.H,
                                 offsets.BCSGIN, offsets.BCSGUP, offsets.FCOCIN, offsets.FCOCUP, in.optimised);
}

BlankSide blankSide(const CalcSheetSide &side, const CalcResultLens &offsets, double D)
{
    BlankSide b;
    b.shape = side.shape;
    b.orderedDiameter = int(D);
    b.PD = side.PD;
    b.H = side.H;
    b.BCSGIN = offsets.BCSGIN;
    b.BCSGUP = offsets.BCSGUP;
    b.FCOCIN = offsets.FCOCIN;
    b.FCOCUP = offsets.FCOCUP;
    return b;
}

} // namespace

// Prepares text for a string in one of the re-encoded fonts. Each special letter becomes a
// backslash and three octal digits; for ä, ö, ü, Ä, Ö, Ü, ß, ø and æ these are the codes GermanVec
// assigns. A new letter needs an entry in both places. The result must not be escaped again,
// because a second pass would double the backslashes and print the digits as text.
QString PSEscapeText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'\\':
        case u'(':
        case u')':
            out.append(u'\\');
            out.append(c);
            break;
        case u'ä': out.append(u"\\204"_s); break;
        case u'ö': out.append(u"\\224"_s); break;
        case u'ü': out.append(u"\\201"_s); break;
        case u'Ä': out.append(u"\\216"_s); break;
        case u'Ö': out.append(u"\\231"_s); break;
        case u'Ü': out.append(u"\\232"_s); break;
        case u'ß': out.append(u"\\341"_s); break;
        case u'ø': out.append(u"\\233"_s); break;
        case u'æ': out.append(u"\\234"_s); break;
        case u'š': out.append(u"\\235"_s); break;
        case u'Š': out.append(u"\\236"_s); break;
        default:
            out.append(c);
        }
    }
    return out;
}

// Characters go out as Windows-1252 bytes, and the line ends with LF CR. PostScript takes either
// byte as a line end, so a % comment stops there.
void AppendPSLine(QByteArray &ps, const QString &line)
{
    ps += Cp1252::encode(line);
    ps += "\n\r";
}

void DrawPointMarker(QByteArray &ps, const QString &x, const QString &y, const QString &size)
{
    const double px = StrToFloatSafe(x);
    const double py = StrToFloatSafe(y);
    // The grey level is not set back, so the cross and whatever follows on the page are grey as
    // well. Markers therefore belong at the end of the page.
    AppendPSLine(ps, u"0.5 setgray newpath [] 0 setdash"_s);
    AppendPSLine(ps, x + u' ' + y + u" moveto"_s);
    AppendPSLine(ps, x + u' ' + y + u' ' + size + u" 0 360 arc closepath"_s);
    AppendPSLine(ps, u"fill"_s);
    AppendPSLine(ps, u"newpath"_s);
    AppendPSLine(ps, pair({px - 250, py - 250}) + u" moveto"_s);
    AppendPSLine(ps, pair({px + 250, py + 250}) + u" lineto"_s);
    AppendPSLine(ps, u"closepath"_s);
    AppendPSLine(ps, u"stroke"_s);
    AppendPSLine(ps, u"newpath"_s);
    AppendPSLine(ps, pair({px + 250, py - 250}) + u" moveto"_s);
    AppendPSLine(ps, pair({px - 250, py + 250}) + u" lineto"_s);
    AppendPSLine(ps, u"closepath"_s);
    AppendPSLine(ps, u"stroke"_s);
}

// Writes the procedures, fonts and scale that the later lines depend on, so it must come first. A
// PostScript point is 1/72 inch and an inch is 2540 units of 1/100 mm; the scale of 72 / 2540
// therefore makes one unit 1/100 mm. The text ends with a frame of 185 by 267 mm whose lower left
// corner is at 15 and 10 mm, and leaves 4 mm Courier-German as the current font.
void AppendPSPrologAndPage(QByteArray &ps, const QString &creator)
{
    static const char *const prolog[] = {
        "%!PS-Adobe-2.0",
        "%% --------------------------------------------------",
        "%% --------------------------------------------------",
        nullptr, // creator
        "%% Parameter : Skalierung in 1000tel Millimeter",
        "%%             Liniendicke 5tdel Millimeter",
        "%%             Courier Schrift in 4 mm ",
        "/Ellipsedict 7 dict def",
        "/Ellipse                              % x y xrad yrad startwinkel endwinkel Ellipse",
        "{ Ellipsedict begin                   % lokale Namen der Prozedur",
        "  /endangle exch def                  % Endwinkel",
        "  /startangle exch def                % Startwinkel",
        "  /yrad exch def                      % senkrechte Halbachse",
        "  /xrad exch def                      % waagrechte Halbachse",
        "  /y exch def                         % Mittelpunkt y",
        "  /x exch def                         % Mittelpunkt x",
        "  /savematrix matrix currentmatrix def % Matrix merken (sieben Namen im Verzeichnis)",
        "  x y translate                       % Ursprung in den Mittelpunkt",
        "  xrad yrad scale                     % Einheitskreis wird zur Ellipse",
        "  0 0 1 startangle endangle arc       % Bogen an den Pfad anhaengen",
        "  savematrix setmatrix                % Matrix zurueck, der Pfad bleibt",
        "  end",
        "} def",
        "/Reencsmalldict 12 dict def",
        "/ReEncodeSmall                        % Grundschrift neuerName [Code /Glyphe ...] ReEncodeSmall",
        "{ Reencsmalldict begin                % lokale Namen der Prozedur",
        "  /newcodesandnames exch def          % Paare aus Code und Glyphenname",
        "  /newfontname exch def               % Name der neuen Schrift",
        "  /basefontname exch def              % Name der Grundschrift",
        "  /basefontdict basefontname findfont def",
        "  /newfont basefontdict maxlength dict def",
        "  basefontdict                        % alles ausser FID kopieren",
        "  { exch dup /FID ne",
        "    { dup /Encoding eq",
        "      { exch dup length array copy newfont 3 1 roll put }  % Kodierung als Kopie",
        "      { exch newfont 3 1 roll put } ifelse",
        "    }",
        "    { pop pop } ifelse",
        "  } forall",
        "  newfont /FontName newfontname put   % neuer Schriftname",
        "  newcodesandnames aload pop          % Paare auf den Stapel",
        "  newcodesandnames length 2 idiv      % Anzahl der Paare",
        "  { newfont /Encoding get 3 1 roll put } repeat  % Glyphen eintragen",
        "  newfontname newfont definefont pop  % neue Schrift anmelden",
        "  end",
        "} def",
        "/GermanVec [                          % deutsche Sonderzeichen",
        "8#201 /udieresis",
        "8#204 /adieresis",
        "8#216 /Adieresis",
        "8#224 /odieresis",
        "8#231 /Odieresis",
        "8#232 /Udieresis",
        "8#233 /oslash",
        "8#234 /ae",
        "8#341 /germandbls",
        "] def",
        "%%EndProlog",
        "/Courier /Courier-German GermanVec ReEncodeSmall",
        "/Times-Roman /Times-Roman-German GermanVec ReEncodeSmall",
        "72 2540 div dup scale",
        "5 setlinewidth",
        "/Courier-German findfont 400 scalefont setfont",
        "newpath",
        "1500 1000 moveto",
        "0 26700 rlineto",
        "18500 0 rlineto",
        "0 -26700 rlineto",
        "-18500 0 rlineto",
        "closepath",
        "stroke",
    };
    // The null entry marks the place of the creator line, which is a PostScript comment and so
    // needs no escaping of parentheses.
    for (const char *line : prolog)
        AppendPSLine(ps, line ? QString::fromLatin1(line) : u"%% Ersteller : "_s + creator);
}

QByteArray CalcResultToPostScript(const CalcSheetInput &in)
{
    const CalcResult result = ReadCalcResult(in.resultXml);
    const CalcSheetSide &R = in.right;
    const CalcSheetSide &L = in.left;
    SideLayout right = layoutSide(in, R, result.right, true);
    SideLayout left = layoutSide(in, L, result.left, false);
    const MinimumDiameterResult minimum =
        MinimumDiameters(blankSide(R, result.right, right.D), blankSide(L, result.left, left.D), in.elliptical, in.A,
                         in.B, in.DBL, in.optimised);
    right.minD = minimum.rightMinimum;
    left.minD = minimum.leftMinimum;

    QByteArray ps;
    AppendPSPrologAndPage(ps, u"ZK4"_s);

    // header
    const QDateTime now = Clock::now();
    at(ps, 2000, 25000, u"(Calc-Session ID     : "_s + escapeString(result.sessionId) + u") show"_s);
    at(ps, 2000, 24500, u"(Druckdatum          : "_s + now.toString(u"dd.MM.yyyy hh:mm"_s) + u") show"_s);
    at(ps, 2000, 24000, u"(Kommission          : "_s + PSEscapeText(in.commission) + u") show"_s);
    at(ps, 2000, 23500, u"(Produkt             : "_s + PSEscapeText(in.product) + u") show"_s);
    at(ps, 2000, 22800,
       u"(Boxing              : Breite: "_s + F(in.A, 4, 2) + u" mm   "_s + PSEscapeText(u"Höhe"_s) + u": "_s
           + F(in.B, 4, 2) + u" mm   Steg: "_s + F(in.DBL, 4, 2) + u" mm) show"_s);
    appendHeaderSide(ps, u"R"_s, R, right, 22000, in.controlVariant);
    appendHeaderSide(ps, u"L"_s, L, left, 19000, in.controlVariant);

    // title and side labels
    const bool swapped = in.mirror == -1;
    AppendPSLine(ps, u"stroke"_s);
    AppendPSLine(ps, u"15 setlinewidth"_s);
    AppendPSLine(ps, u"/Times-Roman-German findfont 800 scalefont setfont"_s);
    at(ps, 2000, 26000, u"("_s + PSEscapeText(in.title) + u") show"_s);
    AppendPSLine(ps, u"5 setlinewidth"_s);
    AppendPSLine(ps, u"15 setlinewidth"_s);
    // The label R stands on the side where the right lens is drawn: mirror -1 moves that lens to
    // the left half of the page.
    at(ps, swapped ? 2000 : 18000, 13500, u"(R) show"_s);
    at(ps, swapped ? 18000 : 2000, 13500, u"(L) show"_s);

    // footer
    AppendPSLine(ps, u"5 setlinewidth"_s);
    AppendPSLine(ps, u"2 setlinewidth"_s);
    AppendPSLine(ps, u"/Times-Roman-German findfont 200 scalefont setfont"_s);
    at(ps, 1700, 1200, u"(Created by Quarvex 3) show"_s);

    EdgeThickness rightEdges;
    EdgeThickness leftEdges;
    // Edge values need the grid of a loaded result. Without one, the sheet ends after the
    // drawings, and thickness columns and markers are left out.
    if (result.loaded) {
        rightEdges = edgesOf(in, result, R, result.right, right, u'R');
        leftEdges = edgesOf(in, result, L, result.left, left, u'L');
    }

    // One answer for both sides: a shape on either of them makes both drawings place their box
    // beside the bridge and dash the ordered blank.
    const bool hasShape = anyRadius(R.shape, 1001) || anyRadius(L.shape, 1001);
    appendDrawing(ps, R, right, hasShape, in.A, in.B);
    appendDrawing(ps, L, left, hasShape, in.A, in.B);

    if (result.loaded) {
        AppendPSLine(ps, u"5 setlinewidth"_s);
        AppendPSLine(ps, u"/Courier findfont 400 scalefont setfont"_s);
        // The columns change places with the lenses, so the values of a lens stay on its half of
        // the page.
        appendThicknessColumn(ps, swapped ? 11500 : 2000, result.left, leftEdges, in.controlVariant);
        appendThicknessColumn(ps, swapped ? 2000 : 11500, result.right, rightEdges, in.controlVariant);
        appendEdgeMarker(ps, left, result.left.minEdge);
        appendEdgeMarker(ps, left, result.left.maxEdge);
        appendEdgeMarker(ps, right, result.right.minEdge);
        appendEdgeMarker(ps, right, result.right.maxEdge);
    }

    AppendPSLine(ps, u"showpage"_s);
    return ps;
}
