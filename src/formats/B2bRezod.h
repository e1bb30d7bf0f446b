#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The b2bRezod order document: a plain value of one order's tree and the
// writer that turns it into XML text.
//
// Several producers write this format, and they differ in how they fill it
// (number forms, remark, reference, diameter, thickness, frame). The value
// holds texts exactly as a producer formed them; an element whose optional
// is empty is left out, an empty text gives an empty element. What differs
// in the shape of the tree itself is a B2bRezodProfile.
namespace B2bRezod {

struct Header
{
    QString cultureId; // left out when empty
    QString customerNumber; // customersOrderId, distributorsOrderId, orderParties, portalOrderId
    QDateTime created; // timeStamps/dateTime, local time
    QString softwareName;
    QString softwareVersion;
    QString catalogueName;
    std::optional<QString> catalogueVersion; // productCatalog/version
    QString catalogueRelease;
};

struct Party
{
    QString role;
    QString id;
};

struct Prism
{
    QString power;
    QString base;
};

struct Cylinder
{
    QString power;
    QString axis; // the element name is the profile's
};

struct Coating
{
    QString coatingType; // attribute, left out when empty
    QString commercialCode;
    std::optional<QString> minIntensity;
};

struct Decentration
{
    QString length;
    QString direction;
};

struct Thickness
{
    QString value;
    QString reference; // "EDGE" or "CENTER"
};

// What the sending run adds to each lens in an experimental element.
struct LensNotes
{
    std::optional<QString> remarkProduction;
    std::optional<QString> importedFromSoftware;
    std::optional<QString> shapeDataSource;
    QString orderNumber; // ZK4ConnectOrderNr
};

struct Lens
{
    QString side; // "RIGHT" or "LEFT"
    bool balancingLens = false;
    QString commercialCode;
    QString sphere;
    std::optional<Cylinder> cylinder;
    std::optional<QString> addition;
    QList<Prism> prisms;
    QList<Coating> coatings; // the colour first, then the options
    std::optional<QString> colorName; // in the first coating, after its code
    QString centrationDistance;
    QString height;
    QStringList backVertexDistances;
    QString physicalDiameter;
    std::optional<QString> opticalDiameter;
    std::optional<QString> encodedDiameter;
    std::optional<Decentration> decentration;
    std::optional<Thickness> thickness;
    std::optional<QString> baseCurve;
    QStringList insets; // the geometry's last elements
    QStringList progressionLengths;
    // After the geometry, each in an experimental element of its own.
    QStringList individualPDs;
    QStringList gravingAngles;
    // Then, where a producer writes them:
    std::optional<QString> engraving;
    std::optional<LensNotes> notes; // the lens's experimental element
};

struct DrillPoint
{
    QString x;
    QString y;
};

struct DrillHole
{
    QList<DrillPoint> points; // the hole, then the end of a slot
    QString diameter;
};

struct DrillSide
{
    QString side; // "RIGHT" or "LEFT"
    QList<DrillHole> holes;
};

struct Shape
{
    QString tracerBrand; // left out when empty
    QString tracerType;
    QString tracerVersion;
    QString binaries;
    QString binariesFormat; // attribute, left out when empty
    QString adjustion;
};

struct Frame
{
    QString material;
    // With the shape: the ordered frame's code, or else the frame's model.
    std::optional<QString> commercialCode;
    std::optional<QString> model;
    std::optional<Shape> shape;
    // Written with the shape only.
    QString boxWidth;
    QString boxHeight;
    QString distanceBetweenLenses;
    QList<DrillSide> drillHoles;
    QStringList pantoscopicAngles;
    QStringList frameBowAngles;
};

struct Position
{
    QString value;
    QString posType;
};

struct Edging
{
    QString edgingType;
    QString bevelType;
    QList<Position> positions;
    std::optional<QString> grooveDepth;
    std::optional<QString> grooveWidth;
    bool polish = false;
    QString chamfer;
    QString chamferPosition; // attribute, left out when empty
    bool withChamfer = true;
};

// A stock-lens line: a quantity of one lens instead of a pair.
struct StockLens
{
    QString quantity;
    QString commercialCode;
    QString sphere;
    std::optional<Cylinder> cylinder;
    QString physicalDiameter;
};

struct Item
{
    std::optional<QString> remark;
    std::optional<Party> shipTo;
    QString referenceNo;
    QString referenceText;
    QString manufacturer;
    QString patientId;
    QString patientName;
    std::optional<QString> pdRight; // interpupillaryDistanceRight
    std::optional<QString> pdLeft;
    QStringList nearObjectDistances;
    std::optional<Lens> right;
    std::optional<Lens> left;
    Frame frame;
    bool withFrame = true;
    std::optional<Edging> edging;
    // Written in place of the pair when set.
    std::optional<StockLens> stockLens;
    // multiplePair after the pair: the reference of the goods parts.
    std::optional<QString> multiplePairReference;
};

// The workstation the document was made on (experimental/environment after
// the items), each value that of its environment variable.
struct Environment
{
    QString computerName;
    QString clientName;
    QString userName;
};

struct Document
{
    Header header;
    QList<Item> items;
    std::optional<Environment> environment; // left out when empty
};

} // namespace B2bRezod

// How a producer's tree is shaped where the producers differ.
struct B2bRezodProfile
{
    bool declaration = true; // <?xml version="1.0" encoding="utf-8"?>
    bool indented = true; // line breaks and indentation
    QString cylinderAxis = QStringLiteral("base"); // the cylinder's axis element
    // Drill points carry the hole's diameter as z; otherwise a diameterHole
    // element follows the points.
    bool diameterInPoint = true;
    bool deliveryMethod = true; // an empty deliveryMethod after referenceText
    // The pair's matching flags as its attributes (thicknessMatching "0");
    // otherwise as elements at the pair's end, each "false".
    bool matchingAsAttributes = true;
    bool emptyManufacturer = true; // an empty manufacturer element is written
    // The shape's adjustion as the last element of its tracerData; otherwise
    // after the tracerData.
    bool adjustionInTracerData = false;
    // backVertexDistance with rxDataNeedRecalculation "false".
    bool vertexDistanceRecalculation = false;
};

// The document's XML text. Characters that XML 1.0 does not allow are left
// out of every text and attribute; everything else is escaped.
QString WriteB2bRezod(const B2bRezod::Document &document, const B2bRezodProfile &profile);

// The time stamp form of the documents: yyyy-mm-ddThh:nn:ss.0Z.
QString B2bRezodTimeStamp(const QDateTime &when);
// The text with every character that XML 1.0 does not allow left out.
QString XmlAllowedText(const QString &text);
