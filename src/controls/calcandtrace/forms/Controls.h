#pragma once

#include "ActiveFormControl.h"
#include "ControlForms.h"
#include "Module.h"
#include "TQVCalcAndTraceInterfaces.h"
#include "TQVCalcControl.h"
#include "TQVTraceControl.h"
#include "TQVScreenShapeControl.h"
#include "TQVShapeSizerControl.h"

// The four controls. Until a control's own behaviour is built, its own
// properties store and return their values and its methods answer
// E_NOTIMPL (ZK_COM_DECLARE_STORED); the common members are the form's.

namespace calcandtrace {

// The library's classes and type library, for its entry points; loading
// into a process with a QApplication installs the widget message box in
// the library's own copy of the message-box seam.
const com::ModuleInfo &moduleInfo();

} // namespace calcandtrace
