#pragma once

#include "ComInterfaces.h"

class QWidget;

namespace com {

// A control's widget. The control keeps owning it: a host embeds it, and
// takes it back (setParent(nullptr)) before it releases the control.
class IControlWidget : public IUnknown
{
public:
    static Guid iid() { return Guid::literal("{3F9A4C1E-7B2D-4E85-A1C6-0D5E8B7F2A93}"); }

    virtual HRESULT GetWidget(QWidget **widget) = 0;

protected:
    ~IControlWidget() = default;
};

} // namespace com
