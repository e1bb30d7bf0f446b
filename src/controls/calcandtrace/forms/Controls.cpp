/*
 * Assembles the module description through which the controls are registered and created.
 * moduleInfo() builds it once, with one ClassInfo per control that carries the ids, the bitmap
 * number and a pointer to a createControl() instance. Each entry and the module point to the one
 * static library from typeLibrary(). Creating a control also sets up the message box if none is
 * installed.
 */
#include "Controls.h"

#include "MessageBox.h"
#include "TQVCalcAndTraceLibrary.h"
#include "WidgetMessageBox.h"

#include <QApplication>

using namespace com;
using namespace Qt::StringLiterals;

namespace calcandtrace {

namespace {

template <class T>
IUnknown *createControl(const ClassInfo &info)
{
    // the widget message box, once a QApplication exists, unless the
    // process (a test) installed its own
    static WidgetMessageBox widgetBox;
    // Tested at each creation, so a QApplication that starts later is still noticed; with a plain
    // QCoreApplication no widget box is installed.
    if (!MessageBox::installed() && qobject_cast<QApplication *>(QCoreApplication::instance()))
        MessageBox::install(&widgetBox);
    return createObject<T>(info);
}

// The name, class id and event id must be those typeLibrary() uses for the same control, as the
// two tables are filled separately.
ClassInfo control(const QString &name, const char *clsid, const char *progId, const char *events, int bitmap,
                  IUnknown *(*create)(const ClassInfo &))
{
    ClassInfo c;
    c.clsid = Guid::literal(clsid);
    c.name = name;
    c.progId = QString::fromLatin1(progId);
    c.userTypeName = name + u" Element"_s;
    c.library = &typeLibrary();
    c.eventInterface = Guid::literal(events);
    c.miscStatus = MiscStatus;
    c.toolboxBitmap = bitmap;
    c.create = create;
    return c;
}

} // namespace

const ModuleInfo &moduleInfo()
{
    // The lambda runs once, on the first call, and C++ guards that initialisation against
    // concurrent callers.
    static const ModuleInfo info = [] {
        ModuleInfo m;
        m.library = &typeLibrary();
        m.classes = {
            control(u"TQVTrace"_s, TQVTraceClassId, TQVTraceProgId, ITQVTraceEventsId, TQVTraceBitmap,
                    &createControl<TQVTraceControl>),
            control(u"TQVCalc"_s, TQVCalcClassId, TQVCalcProgId, ITQVCalcEventsId, TQVCalcBitmap,
                    &createControl<TQVCalcControl>),
            control(u"TQVScreenShape"_s, TQVScreenShapeClassId, TQVScreenShapeProgId, ITQVScreenShapeEventsId,
                    TQVScreenShapeBitmap, &createControl<TQVScreenShapeControl>),
            control(u"TQVShapeSizer"_s, TQVShapeSizerClassId, TQVShapeSizerProgId, ITQVShapeSizerEventsId,
                    TQVShapeSizerBitmap, &createControl<TQVShapeSizerControl>),
        };
        return m;
    }();
    return info;
}

} // namespace calcandtrace
