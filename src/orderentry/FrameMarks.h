#pragma once

#include <QPoint>

#include <array>

class ControlStore;
class FramePixelMap;
class QPainter;

// One drill hole as its edits give it: centre, diameter and the slot's end
// (mm from the box centre, x in the drawing's direction, y up).
struct FrameHole
{
    double x = 0, y = 0, dm = 0, x1 = 0, y1 = 0;
    bool marked = false;
};

struct FrameMarksSide
{
    bool inUse = false;
    QPoint boxCentre; // pixels
    QPoint pupil;     // pixels
    std::array<FrameHole, 6> holes;
};

// What the drill holes and the lens marks of the frame drawing need.
struct FrameMarksInput
{
    FrameMarksSide right, left;
    double engravingAngle = 0; // degrees, 0 for none
    bool progressive = false;  // lens type "3" or "4"
    double nearMin = 0, nearMax = 0, inset = 0, diffCross = 0;
    double progressionLength = 0;
    bool showMarks = false; // the stamp circle
    int nearType = 0;       // 0: the near point filled white, else hollow
};

// Drill holes and slots, the engraving line and the marks of progressive
// and office lenses, drawn over the frame drawing with its scale.
void DrawFrameMarks(QPainter &p, const FramePixelMap &map, const FrameMarksInput &in);

// The form's values the marks are drawn from.
std::array<FrameHole, 6> ReadFrameHoles(const ControlStore &c, bool right);
// The engraving angle of the individual sheet 7 or 8 shown, 0 otherwise.
double ReadEngravingAngle(const ControlStore &c);
// The progression length: the sheets shown, the options' names, then the
// lens names; each source found replaces the one before.
double ReadProgressionLength(const ControlStore &c);
