/*
 * Builds a member list that stays inert until a macro is passed as X; each entry then gives X the
 * accessor kind, name, dispatch id, flags, parameter list and argument names. ZK_AF_RW yields a
 * getter and a by-value setter under one id, ZK_AF_RO the getter alone. Caption and HelpFile are
 * spelled out because their setters take a const reference, and Font because it passes an
 * interface pointer and adds a putref entry. The list takes ids 201 to 227 and four negative ones,
 * so a control's own members need others.
 */
#pragma once

// The members every control interface of a control library begins with:
// the accessors of the form's 31 common properties, in interface order,
// with their dispatch ids, and the ids of the ten form events. A control's
// member list is ZK_ACTIVEFORM_MEMBERS(X) followed by its own members;
// ActiveFormControl (forms) implements the common ones.

#include "MemberTable.h"

#include <cstdint>

// The fixed 32-bit type sets the width of the slot a getter writes through its pointer. The
// numbers are what callers pass, so existing ones must keep their meaning: a style inserted in the
// middle would make a caller's 2 stand for something other than afbSunken.
enum class TxActiveFormBorderStyle : std::int32_t { afbNone = 0, afbSingle = 1, afbSunken = 2, afbRaised = 3 };
// A scoped enum needs an explicit cast from a number: 2 becomes poPrintToFit, but the cast also
// lets through a value such as 7 that matches no enumerator.
enum class TxPrintScale : std::int32_t { poNone = 0, poProportional = 1, poPrintToFit = 2 };
// Consecutive numbers, not bits: mbLeft is 0 and mbRight 1, so combining the two with a bitwise or
// would give just mbRight.
enum class TxMouseButton : std::int32_t { mbLeft = 0, mbRight = 1, mbMiddle = 2 };
// A value-initialised TxPopupMode is pmNone, since that enumerator is 0.
enum class TxPopupMode : std::int32_t { pmNone = 0, pmAuto = 1, pmExplicit = 2 };

// These have to follow the enum definitions they name. The name is passed a second time as text,
// so renaming an enum means changing both arguments to keep them alike.
ZK_COM_ENUM(TxActiveFormBorderStyle, "TxActiveFormBorderStyle")
ZK_COM_ENUM(TxPrintScale, "TxPrintScale")
ZK_COM_ENUM(TxMouseButton, "TxMouseButton")
ZK_COM_ENUM(TxPopupMode, "TxPopupMode")

#define ZK_AF_RW(X, Name, id, flags, Type)                                                                             \
    X(get, Name, id, flags, (), "", (Type * value), (value))                                                           \
    X(put, Name, id, flags, (), "", (Type value), (value))
#define ZK_AF_RO(X, Name, id, flags, Type) X(get, Name, id, flags, (), "", (Type * value), (value))

#define ZK_ACTIVEFORM_MEMBERS(X)                                                                                       \
    ZK_AF_RW(X, Visible, 201, com::Hidden, bool)                                                                       \
    ZK_AF_RW(X, AutoScroll, 202, 0, bool)                                                                              \
    ZK_AF_RW(X, AutoSize, 203, 0, bool)                                                                                \
    ZK_AF_RW(X, AxBorderStyle, 204, 0, TxActiveFormBorderStyle)                                                        \
    X(get, Caption, -518, 0, (), "", (QString * value), (value))                                                       \
    X(put, Caption, -518, 0, (), "", (const QString &value), (value))                                                  \
    ZK_AF_RW(X, Color, -501, 0, com::OleColor)                                                                         \
    X(get, Font, -512, 0, (), "", (com::IFontDisp * *value), (value))                                                  \
    X(put, Font, -512, 0, (), "", (com::IFontDisp * value), (value))                                                   \
    X(putref, Font, -512, 0, (), "", (com::IFontDisp * value), (value))                                                \
    ZK_AF_RW(X, KeyPreview, 205, 0, bool)                                                                              \
    ZK_AF_RW(X, PixelsPerInch, 206, 0, std::int32_t)                                                                   \
    ZK_AF_RW(X, PrintScale, 207, 0, TxPrintScale)                                                                      \
    ZK_AF_RW(X, Scaled, 208, 0, bool)                                                                                  \
    ZK_AF_RO(X, Active, 209, com::Hidden, bool)                                                                        \
    ZK_AF_RW(X, DropTarget, 210, com::Hidden, bool)                                                                    \
    X(get, HelpFile, 211, com::Hidden, (), "", (QString * value), (value))                                             \
    X(put, HelpFile, 211, com::Hidden, (), "", (const QString &value), (value))                                        \
    ZK_AF_RW(X, PopupMode, 212, com::Hidden, TxPopupMode)                                                              \
    ZK_AF_RW(X, ScreenSnap, 213, com::Hidden, bool)                                                                    \
    ZK_AF_RW(X, SnapBuffer, 214, com::Hidden, std::int32_t)                                                            \
    ZK_AF_RW(X, DockSite, 215, com::Hidden, bool)                                                                      \
    ZK_AF_RW(X, DoubleBuffered, 216, com::Hidden, bool)                                                                \
    ZK_AF_RO(X, AlignDisabled, 217, com::Hidden, bool)                                                                 \
    ZK_AF_RO(X, MouseInClient, 218, com::Hidden, bool)                                                                 \
    ZK_AF_RO(X, VisibleDockClientCount, 219, com::Hidden, std::int32_t)                                                \
    ZK_AF_RW(X, ParentDoubleBuffered, 220, com::Hidden, bool)                                                          \
    ZK_AF_RW(X, UseDockManager, 221, com::Hidden, bool)                                                                \
    ZK_AF_RW(X, Enabled, -514, com::Hidden, bool)                                                                      \
    ZK_AF_RO(X, ExplicitLeft, 222, com::Hidden, std::int32_t)                                                          \
    ZK_AF_RO(X, ExplicitTop, 223, com::Hidden, std::int32_t)                                                           \
    ZK_AF_RO(X, ExplicitWidth, 224, com::Hidden, std::int32_t)                                                         \
    ZK_AF_RO(X, ExplicitHeight, 225, com::Hidden, std::int32_t)                                                        \
    ZK_AF_RW(X, AlignWithMargins, 226, 0, bool)                                                                        \
    ZK_AF_RW(X, ParentCustomHint, 227, 0, bool)

namespace com {

// The dispatch ids of the ten form events of every control.
namespace FormEvent {
// These ids overlap the property ids above: 202 is AutoScroll when invoked on the control but
// OnClick when fired at its sink. They do not clash because an event goes to the sink's own
// IDispatch, where the id tells one event from another. An event that a control adds therefore
// needs an id outside 201 to 210.
constexpr DispId OnActivate = 201;
constexpr DispId OnClick = 202;
constexpr DispId OnCreate = 203;
constexpr DispId OnDblClick = 204;
constexpr DispId OnDestroy = 205;
constexpr DispId OnDeactivate = 206;
constexpr DispId OnKeyPress = 207;
constexpr DispId OnMouseEnter = 208;
constexpr DispId OnMouseLeave = 209;
constexpr DispId OnPaint = 210;
} // namespace FormEvent

} // namespace com
