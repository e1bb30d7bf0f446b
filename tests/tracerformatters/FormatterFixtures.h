#pragma once

#include "TraceShape.h"
#include "TracerControlEvents.h"
#include "VirtualTracer.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

struct FiredEvent
{
    int number;
    QString text;
    bool operator==(const FiredEvent &) const = default;
};

// Stands in for the control: records every event fired at it.
class RecordingControl : public TracerControlEvents
{
public:
    void LogAndFire(int event, const QString &text) override { events.append({ event, text }); }
    QList<FiredEvent> events;
};

// A zeroed record on the heap (it is 34 KB).
std::unique_ptr<TraceShape> zeroedShape();
// Both sides traced with n radii from f(side, i) (side 0 right, 1 left).
std::unique_ptr<TraceShape> shapeOf(int n, const std::function<std::int32_t(int side, int i)> &f, int sides = 3);
// A circle of the radius on both sides.
std::unique_ptr<TraceShape> circle(int n, std::int32_t radius, int sides = 3);
// An ellipse with semi-axes a and b (hundredths), radius i at 360°·i/n.
std::int32_t ellipseRadius(double a, double b, int i, int n);

// The fixed shape of the golden records (tests/data/tracerformatters).
std::unique_ptr<TraceShape> goldenShape();

// Builds with a formatter made by make: SetShape, Build; the output.
QByteArray build(VirtualTracer &formatter, TraceShape &shape);

// The lines of a CR LF text; fails the test on a line that does not end so.
QList<QByteArray> crlfLines(const QByteArray &text);
// The values of the lines with the label, in order (label "R" takes "R=...").
QList<int> labelValues(const QList<QByteArray> &lines, const QByteArray &label, int from = 0, int to = -1);
// The index of the first line that starts with prefix, -1 when none.
int lineIndex(const QList<QByteArray> &lines, const QByteArray &prefix, int from = 0);
