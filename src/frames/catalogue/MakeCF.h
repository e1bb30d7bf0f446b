#pragma once

#include "CompleteFrameCatalogue.h"

#include <QStringList>
#include <QVariantMap>

#include <array>

// The steps of the dialog that turns a stored lens order into a
// complete-spectacles order (TMakeCF): the frame tree and quick select, the
// choice of a frame (its labels, picture, low-stock warning and the glazing
// offers that hold the order's lens code), the choice of an offer, the
// availability question, the refresh of the frame list and the take-over
// of the chosen offer into the public fields. The form shows what this
// class holds and hands it the operator's selections.
class MakeCF
{
public:
    struct Hooks
    {
        // A Yes/No question; true for Yes. Unset: No.
        std::function<bool(const QString &text)> ask;
        // A message with an OK button.
        std::function<void(const QString &text)> tell;
    };

    MakeCF(CompleteFrameCatalogue catalogue, Hooks hooks);

    // in: the lens code of the order being converted
    QString LensCode;
    // the chosen frame and offer (elements of the loaded documents)
    QDomElement CFFrameNode, CFGlasingNode;
    // out: set together by BTContinueCFClick; CFSF6id empty means nothing was chosen
    QString CFFrameCode, CFGlasingCode, CFSF6id, ShapeDataOMA;
    struct DrillPoint
    {
        double X = 0, Y = 0, DM = 0, X1 = 0, Y1 = 0;
    };
    std::array<DrillPoint, 5> DP_R, DP_L;
    double BoxingA = 0, BoxingB = 0, Stegbreite = 0;
    QString FrameMaterial, EdgingType, EdgingPosType, EdgingPosTypeValue, EdgingPolish, EdgingChamfer, Beveltype;
    double GrooveWidth = 0, GrooveDepth = 0;

    // What the form shows.
    CatalogueNodes frameNodes;   // TreeView1
    QStringList quickSelect;     // CBQuickSelect, sorted
    CatalogueNodes offerNodes;   // TreeView2
    QVariantMap labels;          // LBKB_* and LBFrameCode by control name
    QString picture = QStringLiteral("about:blank"); // the picture file, or "about:blank"
    bool continueEnabled = false; // BTContinueCF

    // The dialog is shown: the frame list loaded, the result emptied.
    void FormShow();
    // Loads the frame list: the structure fetched when missing, or after 30
    // days when the operator agrees; a failed fetch keeps the old one.
    void LoadCFList();
    // The refresh button: fetches the structure whatever its age; an answer
    // without archive is stored as received (its error shows in the tree);
    // a failure keeps the old file and shows the message.
    void BitBtn1Click();
    // The operator selected node `at` of TreeView1 (-1: none).
    void TreeView1Change(int at);
    // The operator selected node `at` of TreeView2 (-1: none).
    void TreeView2Change(int at);
    // The quick select: every frame node of that code chosen in turn; the
    // last match's index, -1 when none.
    int CBQuickSelectExit(const QString &code);
    void BTFrameAvailClick();
    void BTContinueCFClick();

    // The order columns the convert action writes from the results.
    QVariantMap orderColumns() const;

    const CompleteFrameCatalogue &catalogue() const { return m_catalogue; }

private:
    void tell(const QString &text) const;
    void frameLabels(const QDomElement &frame);
    void clearResults();

    CompleteFrameCatalogue m_catalogue;
    Hooks m_hooks;
    QDomDocument m_structure, m_configuration;
};

class DbConnection;

// Writes the convert action's columns into the order row of that number
// in one bound statement; false when no row of that number is left.
bool WriteCompleteFrameColumns(DbConnection &orders, int auftnr, const QVariantMap &columns);
