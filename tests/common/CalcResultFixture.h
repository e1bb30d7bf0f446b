/*
 * Builds a calculation answer as XML text by filling one lens template twice, right side first,
 * inside a fixed frame of session, status and VRML. Just the centre thickness can differ between
 * the sides; both share the edge values and axes, while radii, curves, weight and blank are
 * constants.
 */
#pragma once

#include <QString>

// A calculation result as the calculation service answers it, both lenses
// with centre thickness, thinnest and thickest edge, curves and blank: what
// the calculation controls read, draw and print.
inline QString CalcResultLensXml(const char *side, double centre, double minEdge = 1.10, int minAxis = 180,
                                 double maxEdge = 4.20, int maxAxis = 5)
{
    // Each arg() call fills the lowest marker still left, so the calls must follow the numbering;
    // %1 stands twice and one call fills both places. Thicknesses get two decimals and a point in
    // any locale: 1.1 becomes 1.10.
    return QStringLiteral("<lens side=\"%1\"><messages>Hinweis %1</messages><thickness><center><value>%2</value>"
                          "</center><edgeshape><min><value>%3</value><axis>%4</axis><radius>30.5</radius></min>"
                          "<max><value>%5</value><axis>%6</axis><radius>31.0</radius></max></edgeshape></thickness>"
                          "<curve><back>6.25</back><front>4.50</front></curve><weight>12.3</weight>"
                          "<blankdata><manufacturer>BLK</manufacturer><name>Blank 70</name><type>SV</type>"
                          "<basecurve>4.00</basecurve></blankdata><data3Ditems/></lens>")
        .arg(QString::fromLatin1(side))
        .arg(centre, 0, 'f', 2)
        .arg(minEdge, 0, 'f', 2)
        .arg(minAxis)
        .arg(maxEdge, 0, 'f', 2)
        .arg(maxAxis);
}

inline QString CalcResultXml(double rightCentre, double leftCentre, double minEdge = 1.10, int minAxis = 180,
                             double maxEdge = 4.20, int maxAxis = 5)
{
    return QStringLiteral("<TQCalcResult><SessionId>815</SessionId><status>0</status><statusdescriptiondetail/>"
                          "<VRML>#VRML V2.0 utf8</VRML>")
           + CalcResultLensXml("RIGHT", rightCentre, minEdge, minAxis, maxEdge, maxAxis)
           + CalcResultLensXml("LEFT", leftCentre, minEdge, minAxis, maxEdge, maxAxis)
           + QStringLiteral("</TQCalcResult>");
}
