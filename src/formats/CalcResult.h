#pragma once

#include "ThickData.h"

#include <QString>

#include <stdexcept>

// The calculation result of the supplier's calculation service (document
// element TQCalcResult), read into the values that the calculation sheet
// prints. Every lookup is by element name below a given element, a direct
// child first (FindNodeByName); a missing element reads as empty text and
// as 0.

// The values of one lens element.
struct CalcResultLens
{
    QString messages;    // the service's notes, UTF-8 bytes as characters
    QString centreText;  // "2.10 mm"
    QString minEdgeText; // "1.53 mm / 180"
    QString maxEdgeText;
    QString curveText;   // "4.25 dpt"
    QString weightText;  // "12.3 g"
    // the three thickness texts as composed, before trimming
    QString centreTextRaw;
    QString minEdgeTextRaw;
    QString maxEdgeTextRaw;
    QString curveBackText; // curve/back and curve/front as written
    QString curveFrontText;
    double curveBack = 0;  // curve of the blank, back and front
    double curveFront = 0;
    double weight = 0;
    QString blankManufacturer; // blankdata
    QString blankName;
    QString blankType;
    double blankBasecurve = 0;
    TThickData centre;
    TThickData minEdge;
    TThickData maxEdge;
    // offsets of the optical centre, mm
    double BCOCIN = 0, BCOCUP = 0, BCSGIN = 0, BCSGUP = 0;
    double FCOCIN = 0, FCOCUP = 0, FCSGIN = 0, FCSGUP = 0;
};

struct CalcResult
{
    bool loaded = false; // the text is a well-formed XML document
    QString parseError;  // why it is not (empty when loaded or when the text was empty)
    bool hasRoot = false;
    QString status;      // "0": a result is present
    QString sessionId;   // the service's number of this calculation
    QString statusDetail; // statusdescriptiondetail, read whatever the status
    QString calcManufacturer; // calcsupplier: who calculated
    QString calcLensCode;
    QString vrml;        // the 3D model, status "0" only
    bool hasRight = false;
    bool hasLeft = false;
    CalcResultLens right;
    CalcResultLens left;
    TThickGrid grid;     // both lenses, right first, in document order
};

// An element whose text is needed holds elements instead of a text.
class CalcResultError : public std::runtime_error
{
public:
    explicit CalcResultError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    QString message() const { return m_message; }

private:
    QString m_message;
};

// Reads the document. An empty or malformed text, a document with a
// document type declaration, a document without TQCalcResult or with a
// status other than "0" yields no lens values (loaded and hasRoot say how
// far it went). Throws CalcResultError when an element whose text is read
// holds child elements.
CalcResult ReadCalcResult(const QString &xml);
