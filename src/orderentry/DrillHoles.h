#pragma once

#include "ControlNames.h"

#include <QPoint>
#include <QSize>
#include <QString>

#include <optional>

class ControlStore;
class OrderEntry;
struct OrderEntryState;

// Where a click on the frame drawing lands: the lens and its coordinates
// (mm from the lens's box centre, x in the drawing's direction, y up, both
// on 0.1 mm), and which half of the drawing took it.
struct DrillClick
{
    Side lens = Side::R;
    bool rightHalf = true;
    double x = 0, y = 0;
};

// Pixel of a drawing of the given size to lens coordinates with the
// drawing's scale; none on the middle line or for a scale of 0.
std::optional<DrillClick> MapDrillClick(QPoint pixel, QSize size, double scale, double A, double bridge,
                                        bool flipsides);

// The drill holes of the frame page: six rows per lens with their slot
// switches and marks, the lookup of a frame's holes in the drill-hole
// database, placing and selecting holes by clicks on the drawing and the
// distance of a hole to the shape edge.
class DrillHoles
{
public:
    explicit DrillHoles(OrderEntry &entry);

    // The edits into the state's hole tables.
    void ConvertDrillholes();
    // The slot switch of a row: checked shows its end point, unchecked
    // hides it and empties it.
    void SlotClick(Side side, int hole);
    void MarkClick();
    void SucheFassungClick();
    // The holes of the frame named in Fassungsliste from drillholes.xml;
    // a missing or unreadable file changes nothing and says nothing.
    void FassungslisteChange();
    // A press on the drawing of the given size.
    void PaintBox1MouseDown(QPoint pixel, QSize size);
    void DistanceClick(Side side, int hole);

    // The drill-hole assistant of one half of the drawing (the right
    // button's, or the left's): each press marks the next of the points 1 to
    // 5 of its lens, so the next click on the drawing places it; after point
    // 5 it is idle again. Its state is its caption and the marks.
    void BohrAssiClick(bool rightButton);
    // All six points of one lens mirrored onto the other (x negated);
    // CopyLeftClick is right to left, CopyRightClick left to right.
    void CopyLeftClick() { copyHoles(Side::R, Side::L); }
    void CopyRightClick() { copyHoles(Side::L, Side::R); }
    // The step actions on the marked points: 0.1 mm up, down, right, left,
    // larger, smaller (never below 0).
    enum class Step { Up, Down, Left, Right, Bigger, Smaller };
    void StepDrill(Step step);
    static QString ActionName(Step step);

    // The distance of a hole to the edge of the current shape (mm), -99
    // where its circle never reaches it.
    double EdgeDistance(Side side, int hole);
    bool anyMarked() const;

    static QString Field(int hole, Side side, const QString &axis);
    static QString SlotSwitch(Side side, int hole);
    static QString Mark(Side side, int hole);

private:
    void copyHoles(Side from, Side to);
    void readEntry(const class QDomElement &entry);

    OrderEntry &m_entry;
    OrderEntryState &m_state;
    ControlStore &m_c;
};
