/*
 * Delivers the plain shape without circ3d values, once ShapeValid is set.
 */
#include "INDOOMA.h"

#include "PlainOmaShape.h"

int INDOOMA::GetShape(TraceShape *shape)
{
    if (!ShapeValid)
        return -99;
    return PlainOmaShape(DataSet, TracerTyp, shape, -99, false);
}
