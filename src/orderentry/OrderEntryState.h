#pragma once

#include "ControlStore.h"
#include "DbProvider.h"
#include "DrillHoles.h"
#include "ShapeTypes.h"
#include "Window3D.h"

#include <QDomDocument>
#include <QDomElement>
#include <QString>
#include <QVariantMap>

#include <array>

class DbConnection;

// A range table of the lens choice, used from index 1 to 100 (entry 0 is
// unused, as the form's tables start at 1).
using RangeTable = std::array<int, 101>;

// The order row the form works on: the table it comes from, the order
// number (or none: the first row, as at the form's creation) and the row
// read. The main window points it at ARCHIV while its archive view is on.
struct OrderRowSource
{
    QString table = QStringLiteral("AUFTRAEGE");
    int auftnr = -1; // -1: "limit 1"
    QVariantMap row;
    // The engine and text tag of the connection the row was read from.
    DbEngine engine = DbEngine::SQLite;
    int textTag = 0;

    // The statement that reads the row (the order number is bound).
    QString statement() const;
    // Reads the row from the orders connection; no row leaves it empty.
    // Throws DbError.
    void open(DbConnection &orders);
    void close() { row.clear(); }
};

// The working state of the order-entry form: its named controls, the form's
// public fields in their declared order, the shape texts of the current
// frame and the order row. Every concern of the form reads and writes it;
// the widgets only mirror it.
struct OrderEntryState
{
    OrderEntryState();

    ControlStore controls;

    // Which catalogue the seven catalogue queries read: the lens catalogue
    // or, in complete-spectacles mode, the complete-frame catalogue.
    enum class Catalogue { Lens, CompleteFrame };
    Catalogue queries = Catalogue::Lens;

    quint8 Modus = 0;
    bool IsKomplettbrille = false;
    bool IsStock = false;
    quint8 MaterialR = 0, MaterialL = 0;
    QString MaterialFeldNameR, MaterialFeldNameL;
    int IndexR = 0, IndexL = 0;
    quint8 RCount = 0, LCount = 0;
    RangeTable RSphaereVon{}, RSphaereBis{}, RZylVon{}, RZylBis{}, RAddVon{}, RAddBis{}, RPriBis{}, RSphStufe{};
    RangeTable LSphaereVon{}, LSphaereBis{}, LZylVon{}, LZylBis{}, LAddVon{}, LAddBis{}, LPriBis{}, LSphStufe{};
    bool NewTrace = false;
    QDomElement RootNode;
    bool OriginalGroesse = false;
    bool ShapeCopy = false;
    bool KBtoLensCopy = false;
    bool RDMManually = false, LDMManually = false;
    int DrawMode = 0;
    ShapeTable Shape_R = MakeShapeTable(1001), Shape_L = MakeShapeTable(1001);
    bool DigiShape = false;
    QString DigiShapeXML_R, DigiShapeXML_L;
    double R_PD = 0, L_PD = 0, R_H = 0, L_H = 0;
    double Boxing_Steg = 0, Boxing_A = 0, Boxing_B = 0;
    bool DrillGrooved = false;
    double ShapeZoom = 0;
    int IndivTyp = 0;
    Window3D *Window3D_0 = nullptr, *Window3D_1 = nullptr, *Window3D_2 = nullptr;
    bool FIOrganisch = false, FIMineralisch = false, FIPolycarbonat = false, FITrivex = false,
         FIEinstaerken = false, FIBifo = false, FITrifo = false, FIGleitsicht = false, FIOffice = false;
    DrillHoleTable R_Drillholes0, R_Drillholes1, R_Drillholes2, L_Drillholes0, L_Drillholes1, L_Drillholes2;
    bool Flipsides = false;
    QString RMDMCode, LMDMCode;
    QDomElement CFFrameNode, CFGlasingNode;
    QString CFFrameCode, CFGlasingCode, CFSF6id;
    QString AL;
    QString AL2;
    QString Fassungsname;
    QString RefOrder;
    QString SF6Type;
    bool EditFromImport = false;
    // The drawing state of the tracing page: which sides have a lens, a
    // pending change of the drawing, and the ordered diameters.
    bool hasRight = false, hasLeft = false, DoAlter = false;
    int R_Dia = 0, L_Dia = 0, R_Dia2 = 0, L_Dia2 = 0;

    // The form's documents: the shape database's, the complete-frame
    // catalogue structure and the chosen frame's configuration.
    QDomDocument XMLShapeDB, CFStructure, CFConfiguration;

    // The current frame shape: shape128 text and OMA record in storage
    // form. A shape exists while either is not empty.
    QString CurrentShape128;
    QString CurrentOmaRecord;
    bool hasShape() const { return !CurrentShape128.isEmpty() || !CurrentOmaRecord.isEmpty(); }

    OrderRowSource QAuftrag;

    // The piece-count mode is on while Stueckzahl is shown.
    bool pieceCountMode() const { return controls.visible(QStringLiteral("Stueckzahl")); }
};

