#pragma once

#include "ControlNames.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>

class CalcControls;
class ControlStore;
class OrderEntry;
class Window3D;
struct OrderEntryState;

// The calculation page: loading the order into the three calculation
// controls (0 uncut, 1 thickness-optimised, 2 alternative product), their
// results in the page's labels, the display options of the drawings, the
// alternative product's diameter switches, the centration edits that go
// back to the frame page, and each control's sheet as PDF and 3D view.
class CalculationPage
{
public:
    explicit CalculationPage(OrderEntry &entry);
    ~CalculationPage();

    // Writes login, lenses, frame, display switches and drill holes into the
    // controls (the third only with an alternative product, its drill holes
    // always) and the boxing captions. Control failures raise ComError; what
    // was written before stays.
    void SetCalcData();
    // Fills the result labels of each control that holds a result.
    void DisplayCalcresults();

    void CBDarstellungChange();
    void CBCutAxisChange();
    void CB_AltOptiClick();
    // The copy buttons: the diameter of one side's alternative list to the other.
    void CopyAlt(Side from);
    // Leaving EDPD_R/EDH_R/...: the frame page's field takes the text.
    void CentrationExit(const QString &edit);
    void TrackBar2Change();

    // The PDF and 3D buttons of a tab (0 to 2). Failures are shown in the
    // error box; nothing is opened then.
    void PDFClick(int member);
    void View3DClick(int member);

    // "Berechnen": loads the order, resets the summary, checks the
    // centration and calculates the uncut variant, the optimised one (with a
    // shape, or again when it holds a result) and the alternative product
    // (when one is chosen), each under the wait window; a failing variant is
    // told and cleared, and the run goes on. While it runs the button is
    // disabled and a second click does nothing.
    void CalculateItClick();
    // Whether a run is going on (the form does not close then).
    bool calculating() const { return m_calculating; }
    // The page's switches set the lens page's thickness optimisation.
    void CalcMDOCBClick(Side side);
    // Both lenses optimised when none is, else neither.
    void BTActivateMDMClick();
    // The alternative products of the order's lens type ("name\tcode").
    void CB_R_PRODEnter();
    // The chosen product's diameters in both diameter lists.
    void CB_R_PRODChange();
    // The detail window of a variant (0 to 2) and its lines.
    void DetailsClick(int member);
    QStringList detailLines(int member) const;

    // "als PDF anzeigen" of the frame page: the order's document from the
    // source turned into a PDF by the calculation service, written to the
    // user's private temporary folder as TQVTrace.PDF and opened. Without a
    // source the button is disabled and the click does nothing.
    void setOrderXmlSource(std::function<QString()> orderXml);
    void BTPrintShapePDFClick();

    // The drawing mode of a display text (0 to 2), -1 for another text.
    int drawModeOf(const QString &text) const;
    // The alternative product's code: column 1 of CB_R_PROD's entry.
    QString alternativeCode() const;

private:
    struct Login
    {
        QString supplier;
        int user = 0;
        QString password;
    };
    Login login() const;
    void registerRunHandlers();
    bool lacksCentration(Side side) const;
    void resetSummary();
    void calculate(int member, bool processAfter);
    bool elliptical() const;
    void shapesAndBoxing();
    void load(int control, bool elliptical, const Login &login);
    void loadSide(int control, Side side, const QString &alternative);
    void drillHoles(int control);
    void boxingCaptions();
    void displayControl(int control);
    void sendDisplay();
    void makePdf(int member);
    void make3D(int member);
    void makeOrderPdf();
    QString mainSetting(const QString &key, const QString &defaultValue) const;

    OrderEntry &m_entry;
    OrderEntryState &m_state;
    ControlStore &m_c;
    std::array<std::unique_ptr<Window3D>, 3> m_windows;
    bool m_calculating = false;
    std::function<QString()> m_orderXml;
};
