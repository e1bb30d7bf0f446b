#pragma once

#include "ActiveFormControl.h"
#include "ShapeSizer.h"
#include "TQVCalcAndTraceInterfaces.h"
#include "TQVShapeSizerForm.h"

ZK_COM_DECLARE_STORED(ITQVShapeSizerStored, ITQVSHAPESIZER_OWN_MEMBERS)

namespace calcandtrace {

// The shape sizer: the operator grows, stretches, scales or turns a traced
// shape on one of five pages; the host reads the changed record back.
class TQVShapeSizerControl final
    : public ITQVShapeSizerStored<com::ActiveFormControl<TQVShapeSizerForm, ITQVShapeSizerBoundary<TQVShapeSizerControl>>>
{
public:
    explicit TQVShapeSizerControl(const com::ClassInfo &info);

    com::HRESULT impl_put_TracerBinary(const QString &value);

    void SizeShape();
    void Zeichnen();

private:
    void pageChanged(int index);
    void step(const char *labelName, double delta);
    void useBoxingValues();
    SizerAmounts amounts() const;
    double labelValue(const char *name) const;
    void setLabel(const char *name, const QString &text);

    double m_zoom = 46.0 / 12.0;
    double m_boxingANew = 0;
    double m_boxingBNew = 0;
    ShapeExtremes m_right;
    ShapeExtremes m_left;
    bool m_restarting = false;
};

} // namespace calcandtrace
