/*
 * Copies a parsed data set into a TraceShape: radii and Z values, a 128-slot summary of the right
 * side, and the measurements sent with them. A missing left side is mirrored from the right, and a
 * missing right side still gets its summary from the left.
 */
#include "PlainOmaShape.h"

#include "TracerOMA.h"

#include <cmath>

namespace {

// Reflects an index left to right around the circle: of 400 points, 0 goes to 200, while 100 and
// 300 stay where they are.
int mirrorIndex(int i, int count)
{
    const int k = int(std::floor(1.5 * count - i));
    return ((k % count) + count) % count;
}

} // namespace

int PlainOmaShape(OmaDataSet &d, int tracerType, TraceShape *shape, int noAnswer, bool withCirc3d)
{
    shape->clear();
    shape->tracerType = tracerType;
    if (d.answerMode != 2 || d.radiusCount <= 0)
        return noAnswer;
    int n = 0, m = 0, unused = 0;
    // Both sides are fitted to the same radiusCount, so n serves as the bound for L as well.
    const auto R = TracerOMA::fitted(d.rightRadii, d.radiusCount, n);
    const auto L = TracerOMA::fitted(d.leftRadii, d.radiusCount, unused);
    const auto RZ = TracerOMA::fitted(d.rightZ, d.zCount, m);
    const auto LZ = TracerOMA::fitted(d.leftZ, d.zCount, unused);
    for (int i = 0; i < n; ++i) {
        // Of 400 points, 0 to 3 fall into slot 0 and 4 starts slot 1; the first nonzero radius of
        // a slot is kept.
        const int b = (128 * i) / n;
        if (d.rightPresent) {
            shape->rightRadii[i] = R[size_t(i)];
            if (shape->right128[b] == 0)
                shape->right128[b] = R[size_t(i)];
        } else {
            // The same reflection as mirrorIndex for 128 slots, 192 being 1.5 times 128: slot 0
            // goes to 64.
            int &slot = shape->right128[(192 - b) % 128];
            if (slot == 0)
                slot = L[size_t(i)];
        }
        if (d.leftPresent)
            shape->leftRadii[i] = L[size_t(i)];
        else
            shape->leftRadii[mirrorIndex(i, n)] = R[size_t(i)];
    }
    for (int j = 0; j < m; ++j) {
        if (d.rightPresent)
            shape->rightZ[j] = RZ[size_t(j)];
        if (d.leftPresent)
            shape->leftZ[j] = LZ[size_t(j)];
        else
            shape->leftZ[mirrorIndex(j, m)] = RZ[size_t(j)];
    }
    shape->zCount = m;
    shape->radiusCount = n;
    shape->vboxRight = d.vboxRight;
    shape->vboxLeft = d.vboxLeft;
    shape->hboxRight = d.hboxRight;
    shape->hboxLeft = d.hboxLeft;
    shape->dbl = d.dbl;
    shape->fcrvRight = d.fcrvRight;
    shape->fcrvLeft = d.fcrvLeft;
    shape->ztiltRight = d.ztiltRight;
    shape->ztiltLeft = d.ztiltLeft;
    shape->circRight = d.circRight;
    shape->circLeft = d.circLeft;
    if (withCirc3d) {
        shape->circ3dRight = d.circ3dRight;
        shape->circ3dLeft = d.circ3dLeft;
    }
    shape->sidesPresent = 3;
    const OmaTraceFormat *format = d.currentFormat();
    const int type = format ? format->traceType : 0;
    // Types 1, 2 and 3 become 0, 1 and 2; anything else, or no current format, becomes 9.
    shape->traceType = type == 1 ? 0 : type == 2 ? 1 : type == 3 ? 2 : 9;
    return 0;
}
