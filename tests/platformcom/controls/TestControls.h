/*
 * Ties the controls to their descriptions through shared ids and member tables. Each table is a
 * macro that takes another macro X and applies it to every row, so the declaration here and the
 * definition in TestControlsInterfaces.cpp expand the same rows. The declaration yields the
 * interface and its Boundary template; a control derives from the latter and supplies an impl_
 * method for each row. A changed row therefore needs a matching change in the control.
 */
#pragma once

// Two small controls that the layer's tests load through the registry file:
// a dual control with a widget and form events, and a dispatch-only control
// with persisted properties whose events come from a worker thread.

#include "ComInterfaces.h"
#include "MemberTable.h"

#include <cstdint>

// The numbers are fixed by hand because the type library of the dual control lists the same three
// values again.
enum class TestMode : std::int32_t { Off = 0, Slow = 1, Fast = 2 };
// The name must stay equal to the one library() in DualTestControl.cpp passes to addEnum.
ZK_COM_ENUM(TestMode, "TxTestMode")

namespace testcontrols {

// These texts differ only in their last two digits. The interfaces themselves use 04, 15 and 16 in
// TestControlsInterfaces.cpp, so a new id has to avoid those as well.
inline const char *const libraryIdText = "{0B6C2E71-4F3A-4D59-8E21-7A9C5D3B1E01}";
inline const char *const dualClassText = "{0B6C2E71-4F3A-4D59-8E21-7A9C5D3B1E02}";
// Used twice by the dual control, for the event type in its library and for eventInterface of its
// class; both must name the same id.
inline const char *const dualEventsText = "{0B6C2E71-4F3A-4D59-8E21-7A9C5D3B1E03}";
inline const char *const dispLibraryIdText = "{0B6C2E71-4F3A-4D59-8E21-7A9C5D3B1E11}";
inline const char *const dispClassText = "{0B6C2E71-4F3A-4D59-8E21-7A9C5D3B1E12}";
inline const char *const dispEventsText = "{0B6C2E71-4F3A-4D59-8E21-7A9C5D3B1E13}";
// The property page is a class of its own in the module of the dispatch-only control, and so has
// its own class id and ProgID.
inline const char *const pageClassText = "{0B6C2E71-4F3A-4D59-8E21-7A9C5D3B1E14}";

inline const char *const dualProgId = "TestDual.DualControl";
inline const char *const dispProgId = "TestDisp.DispControl.1";
inline const char *const pageProgId = "TestDisp.PropPage.1";

// event ids of the dual control
constexpr com::DispId OnClick = 202;
// Carries one I2 argument, the key, which the sink may overwrite; for a typed key, 0 drops it.
constexpr com::DispId OnKeyPress = 207;
// Carries the new caption and is fired on every write to Caption, even when the text is the same.
constexpr com::DispId OnChanged = 300;
// event id of the dispatch-only control: (I2 number, BSTR text)
constexpr com::DispId Progress = 1;

} // namespace testcontrols

// A row gives the accessor kind, name, dispatch id, flags, default value in brackets, help text,
// C++ parameters and the bare argument names for passing them on. The rows of one property share
// an id: Font has three, for get, put and putref. Negative ids are COM's standard ones, such as
// -512 for the font. Ticks has no put row and is therefore read-only. Swap carries NoRetval, since
// its last pointer is an argument to be changed and not a result like the sum of Add. Every row
// but the last must end in a backslash.
#define ITESTDUAL_MEMBERS(X)                                                                                            \
    X(get, Caption, -518, 0, (), "Caption", (QString * value), (value))                                                 \
    X(put, Caption, -518, 0, (), "Caption", (const QString &value), (value))                                            \
    X(get, Counter, 1, 0, (), "", (std::int32_t * value), (value))                                                      \
    X(put, Counter, 1, 0, (), "", (std::int32_t value), (value))                                                        \
    X(get, Level, 2, 0, (), "", (std::int16_t * value), (value))                                                        \
    X(put, Level, 2, 0, (), "", (std::int16_t value), (value))                                                          \
    X(get, Ratio, 3, 0, (), "", (double *value), (value))                                                               \
    X(put, Ratio, 3, 0, (), "", (double value), (value))                                                                \
    X(get, Color, -501, 0, (), "", (com::OleColor * value), (value))                                                    \
    X(put, Color, -501, 0, (), "", (com::OleColor value), (value))                                                      \
    X(get, Font, -512, 0, (), "", (com::IFontDisp * *value), (value))                                                   \
    X(put, Font, -512, 0, (), "", (com::IFontDisp * value), (value))                                                    \
    X(putref, Font, -512, 0, (), "", (com::IFontDisp * value), (value))                                                 \
    X(get, Enabled, -514, com::Hidden, (), "", (bool *value), (value))                                                  \
    X(put, Enabled, -514, com::Hidden, (), "", (bool value), (value))                                                   \
    X(get, Mode, 4, 0, (), "", (TestMode * value), (value))                                                             \
    X(put, Mode, 4, 0, (), "", (TestMode value), (value))                                                               \
    X(get, Ticks, 5, 0, (), "", (std::int32_t * value), (value))                                                        \
    X(method, Add, 10, 0, (), "adds two numbers", (std::int32_t a, std::int32_t b, std::int32_t * sum), (a, b, sum))    \
    X(method, Swap, 11, com::NoRetval, (), "", (QString * a, QString * b), (a, b))                                      \
    X(method, FailAfterChange, 12, 0, (), "", (std::int32_t counter), (counter))                                        \
    X(method, PressKey, 13, 0, (), "", (std::int16_t key, std::int16_t * delivered), (key, delivered))                  \
    X(method, NotBuilt, 14, 0, (), "", (), ())                                                                           \
    X(method, Describe, 15, 0, (), "", (const QVariant &value, QString *text), (value, text))                          \
    X(method, Ask, 16, 0, (), "", (const QString &text, std::int32_t *answer), (text, answer))

// Takes the table's name without arguments, so that the macro can apply the table to row macros of
// its own.
ZK_COM_DECLARE_INTERFACE(ITestDual, ITESTDUAL_MEMBERS)

#define DTESTDISP_MEMBERS(X)                                                                                            \
    X(get, Mode, 1, com::Persisted, (10), "property Mode", (std::int16_t * value), (value))                             \
    X(put, Mode, 1, com::Persisted, (10), "property Mode", (std::int16_t value), (value))                               \
    X(get, Rate, 4, com::Persisted, (19200), "property Rate", (std::int32_t * value), (value))                          \
    X(put, Rate, 4, com::Persisted, (19200), "property Rate", (std::int32_t value), (value))                            \
    X(get, Address, 11, 0, (), "property Address", (std::uint32_t * value), (value))                                    \
    X(put, Address, 11, 0, (), "property Address", (std::uint32_t value), (value))                                      \
    X(get, AddressAlt, 15, 0, (), "property AddressAlt", (std::int32_t * value), (value))                               \
    X(put, AddressAlt, 15, 0, (), "property AddressAlt", (std::int32_t value), (value))                                 \
    X(method, Start, 8, 0, (), "method Start", (std::int16_t count, std::int16_t * result), (count, result))

ZK_COM_DECLARE_INTERFACE(DTestDisp, DTESTDISP_MEMBERS)

#define DTESTPAGE_MEMBERS(X)
ZK_COM_DECLARE_INTERFACE(DTestPage, DTESTPAGE_MEMBERS)
