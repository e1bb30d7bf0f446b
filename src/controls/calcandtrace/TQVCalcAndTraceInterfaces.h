/*
 * Holds each interface as one macro list whose entries give a member's name, dispatch id and type,
 * while the argument X decides what an entry turns into. ZK_COM_DECLARE_INTERFACE expands a list
 * here and ZK_COM_DEFINE_INTERFACE expands the same list again in a source file, so declaration
 * and definition can't drift apart. Members repeated per side sit in block macros that paste a
 * prefix, R_ or L_, onto the names and count ids up from a base. The controls' own members start
 * at id 228 in all four lists. An id counts only within its interface: BoxingDBL is 285, 231 and
 * 230 in three of them.
 */
#pragma once

// The contract of the control library TQVCalcAndTrace: its fixed
// identifiers and the four dual interfaces, each the common form members
// followed by the control's own members in interface order. The program
// includes this header to reach the controls; the identifiers never change.

#include "FormMembers.h"
#include "MemberTable.h"

namespace calcandtrace {

// Names the type library as a whole, while the identifiers below name its classes and interfaces.
// They share every digit but the last two: 10 here, 11 to 14 for classes, 21 to 24 for interfaces
// and 31 to 34 for events, with the last digit standing for the same control in each group. The
// inline keyword gives the constant one definition and one address over all translation units that
// include the header.
inline const char *const LibraryId = "{5E2B7C40-91A3-4F6D-B8E2-3C7A1D9F0B10}";

// A class identifier is what COM looks up to create the control, so a client already built with it
// finds the control only while this text stays the same. Class and interface have separate
// identifiers: this one goes into the creating call, and ITQVTraceId into the query for the
// interface.
inline const char *const TQVTraceClassId = "{5E2B7C40-91A3-4F6D-B8E2-3C7A1D9F0B11}";
// Both the characters and the pointer are const, so no code can redirect the name to another
// identifier at run time. A further control needs a new identifier in each group, since two
// classes registered under one identifier would overwrite each other's entry.
inline const char *const TQVCalcClassId = "{5E2B7C40-91A3-4F6D-B8E2-3C7A1D9F0B12}";
// The text has 38 characters, braces and hyphens included, which is the form in which Windows
// writes class identifiers under the registry's CLSID key. Keep that form when comparing or
// storing it as text.
inline const char *const TQVScreenShapeClassId = "{5E2B7C40-91A3-4F6D-B8E2-3C7A1D9F0B13}";
// The identifier is held as text and not as a binary GUID, so the compiler can't notice a mistyped
// digit; a wrong one shows only at run time, when the control can't be created.
inline const char *const TQVShapeSizerClassId = "{5E2B7C40-91A3-4F6D-B8E2-3C7A1D9F0B14}";

// Covers the own ids 228 to 257 without a gap. BoxingA and BoxingB can only be read in this
// interface, whereas BoxingDBL, the next id, can also be set. In COM an interface identifier
// stands for an exact member order and exact signatures, so a client built against it would call
// the wrong slot if the list changed under the same identifier.
inline const char *const ITQVTraceId = "{5E2B7C40-91A3-4F6D-B8E2-3C7A1D9F0B21}";
// Covers the own ids 228 to 391 without a gap, 164 in all, the longest of the four lists.
// TracerBinary is write-only in this interface but can be read and written in ITQVTrace, and it
// has id 337 here and 228 there. A caller that works through dispatch ids therefore has to resolve
// them per interface and can't carry one over.
inline const char *const ITQVCalcId = "{5E2B7C40-91A3-4F6D-B8E2-3C7A1D9F0B22}";
// The own ids run from 228 to 237, skipping 232 and 234 to 236, so the next entry's id can't be
// found by counting entries. A new member needs an id that no other entry has, because two members
// with one id would leave a late-bound call ambiguous. TracerBinary is read-only in this
// interface.
inline const char *const ITQVScreenShapeId = "{5E2B7C40-91A3-4F6D-B8E2-3C7A1D9F0B23}";
// The own ids run from 228 to 243, skipping 235 to 237. The direction of each property is part of
// the contract: TracerBinary, BoxingA and BoxingB can only be written, while TracerBinaryNew,
// BoxingANew and BoxingBNew can only be read, so a caller that needs its input again has to keep
// it itself.
inline const char *const ITQVShapeSizerId = "{5E2B7C40-91A3-4F6D-B8E2-3C7A1D9F0B24}";

// Event interfaces run the other way: the client implements one and the control calls it. In COM a
// client asks the control for the connection point with this identifier, so a changed text would
// leave its event sink unconnected while the ordinary members keep working.
inline const char *const ITQVTraceEventsId = "{5E2B7C40-91A3-4F6D-B8E2-3C7A1D9F0B31}";
// Not interchangeable with ITQVCalcId: that one names the interface the control offers, this one
// the interface through which it calls its listeners. Both are plain character pointers, so
// passing the wrong one compiles and fails only at run time.
inline const char *const ITQVCalcEventsId = "{5E2B7C40-91A3-4F6D-B8E2-3C7A1D9F0B32}";
inline const char *const ITQVScreenShapeEventsId = "{5E2B7C40-91A3-4F6D-B8E2-3C7A1D9F0B33}";
inline const char *const ITQVShapeSizerEventsId = "{5E2B7C40-91A3-4F6D-B8E2-3C7A1D9F0B34}";

// A readable name through which a late-bound client such as a script reaches the class without
// knowing its identifier; the registry maps it to the class identifier. The part before the dot is
// the library's name and the part after it the class's, so a change here breaks the clients that
// use the name and not those that hold the identifier.
inline const char *const TQVTraceProgId = "TQVCalcAndTrace.TQVTrace";
// Has to map to TQVCalcClassId. A mapping to another control's class would still create an object,
// and the failure would show only at the first member that object lacks; CalcURL, for one, stands
// only in the list of ITQVCalc.
inline const char *const TQVCalcProgId = "TQVCalcAndTrace.TQVCalc";
// COM limits such a name to 39 characters, with no punctuation but the dot and no digit in front.
// This is the longest of the four with 30 characters, which leaves nine for a longer class name or
// a version suffix.
inline const char *const TQVScreenShapeProgId = "TQVCalcAndTrace.TQVScreenShape";
// Like the other three it carries no version number at the end, the form COM calls
// version-independent, so a client that uses it gets whichever version is registered.
inline const char *const TQVShapeSizerProgId = "TQVCalcAndTrace.TQVShapeSizer";

} // namespace calcandtrace

// ---- calculation control -------------------------------------------------

// the 22 inputs of one side; base is the side's first dispatch id
#define ZK_CALC_SIDE_INPUTS(X, S, base)                                                                                \
    ZK_COM_TEXT_RW(X, S##commercialcode, (base) + 0)                                                                   \
    ZK_COM_TEXT_RW(X, S##diameter, (base) + 1)                                                                         \
    ZK_COM_RW(X, S##Sphere, (base) + 2, double)                                                                        \
    ZK_COM_RW(X, S##Cylinder, (base) + 3, double)                                                                      \
    ZK_COM_RW(X, S##Axis, (base) + 4, std::int32_t)                                                                    \
    ZK_COM_RW(X, S##Addition, (base) + 5, double)                                                                      \
    ZK_COM_RW(X, S##Prism1Power, (base) + 6, double)                                                                   \
    ZK_COM_RW(X, S##Prism1Axis, (base) + 7, std::int32_t)                                                              \
    ZK_COM_RW(X, S##Prism2Power, (base) + 8, double)                                                                   \
    ZK_COM_RW(X, S##Prism2Axis, (base) + 9, std::int32_t)                                                              \
    ZK_COM_RW(X, S##Basecurve, (base) + 10, double)                                                                    \
    ZK_COM_RW(X, S##DecentrationLength, (base) + 11, double)                                                           \
    ZK_COM_RW(X, S##DecentrationDirection, (base) + 12, std::int32_t)                                                  \
    ZK_COM_RW(X, S##EdgeThickness, (base) + 13, double)                                                                \
    ZK_COM_RW(X, S##CenterThickness, (base) + 14, double)                                                              \
    ZK_COM_RW(X, S##PD, (base) + 15, double)                                                                           \
    ZK_COM_RW(X, S##H, (base) + 16, double)                                                                            \
    ZK_COM_TEXT_RW(X, S##ForceCalcSupplier, (base) + 17)                                                               \
    ZK_COM_TEXT_RW(X, S##ForceCalcCode, (base) + 18)                                                                   \
    ZK_COM_TEXT_RW(X, S##ForceCalcDiameter, (base) + 19)                                                               \
    ZK_COM_TEXT_RW(X, S##CribDiameter, (base) + 20)                                                                    \
    ZK_COM_TEXT_RW(X, S##DigiShape, (base) + 21)

// the 18 read-only results of one side
#define ZK_CALC_SIDE_RESULTS(X, S, base)                                                                               \
    ZK_COM_RO(X, S##CT, (base) + 0, double)                                                                            \
    ZK_COM_RO(X, S##ETMinValue, (base) + 1, double)                                                                    \
    ZK_COM_RO(X, S##ETMinDirection, (base) + 2, std::int32_t)                                                          \
    ZK_COM_RO(X, S##ETMaxValue, (base) + 3, double)                                                                    \
    ZK_COM_RO(X, S##ETMaxDirection, (base) + 4, std::int32_t)                                                          \
    ZK_COM_RO(X, S##BlankCurveIn, (base) + 5, double)                                                                  \
    ZK_COM_RO(X, S##BlankCurveOut, (base) + 6, double)                                                                 \
    ZK_COM_RO(X, S##Weight, (base) + 7, double)                                                                        \
    ZK_COM_TEXT_RO(X, S##BlankSupplier, (base) + 8)                                                                    \
    ZK_COM_TEXT_RO(X, S##BlankName, (base) + 9)                                                                        \
    ZK_COM_RO(X, S##BlankBasecurve, (base) + 10, double)                                                               \
    ZK_COM_RO(X, S##ETUp, (base) + 11, double)                                                                         \
    ZK_COM_RO(X, S##ETDown, (base) + 12, double)                                                                       \
    ZK_COM_RO(X, S##ETNas, (base) + 13, double)                                                                        \
    ZK_COM_RO(X, S##ETTemp, (base) + 14, double)                                                                       \
    ZK_COM_RO(X, S##diameterMinimal, (base) + 15, double)                                                              \
    ZK_COM_RO(X, S##Errorcode, (base) + 16, std::int32_t)                                                              \
    ZK_COM_TEXT_RO(X, S##ErrorMessage, (base) + 17)

// direction and distance of the edge thickness at the four extreme points
#define ZK_CALC_SIDE_EXTREMES(X, S, base)                                                                              \
    ZK_COM_RO(X, S##ETUpDirection, (base) + 0, std::int32_t)                                                           \
    ZK_COM_RO(X, S##ETUpRadius, (base) + 1, double)                                                                    \
    ZK_COM_RO(X, S##ETDownDirection, (base) + 2, std::int32_t)                                                         \
    ZK_COM_RO(X, S##ETDownRadius, (base) + 3, double)                                                                  \
    ZK_COM_RO(X, S##ETNasDirection, (base) + 4, std::int32_t)                                                          \
    ZK_COM_RO(X, S##ETNasRadius, (base) + 5, double)                                                                   \
    ZK_COM_RO(X, S##ETTempDirection, (base) + 6, std::int32_t)                                                         \
    ZK_COM_RO(X, S##ETTempRadius, (base) + 7, double)

// the eight centre values of one side
#define ZK_CALC_SIDE_CENTRES(X, S, base)                                                                               \
    ZK_COM_RO(X, S##BCOCIN, (base) + 0, double)                                                                        \
    ZK_COM_RO(X, S##BCOCUP, (base) + 1, double)                                                                        \
    ZK_COM_RO(X, S##BCSGIN, (base) + 2, double)                                                                        \
    ZK_COM_RO(X, S##BCSGUP, (base) + 3, double)                                                                        \
    ZK_COM_RO(X, S##FCOCIN, (base) + 4, double)                                                                        \
    ZK_COM_RO(X, S##FCOCUP, (base) + 5, double)                                                                        \
    ZK_COM_RO(X, S##FCSGIN, (base) + 6, double)                                                                        \
    ZK_COM_RO(X, S##FCSGUP, (base) + 7, double)

// The six option texts of one side take six ids from base on. R_ with base 380 gives R_Option1 at
// 380 up to R_Option6 at 385, and L_ follows directly with 386 to 391. A seventh option would put
// R_Option7 on 386, which L_Option1 already has, so the block can't grow in place; new members
// need ids past 391. The parentheses around base keep the sum right when an expression is passed,
// and each line but the last has to end in its backslash.
#define ZK_CALC_SIDE_OPTIONS(X, S, base)                                                                               \
    ZK_COM_TEXT_RW(X, S##Option1, (base) + 0)                                                                          \
    ZK_COM_TEXT_RW(X, S##Option2, (base) + 1)                                                                          \
    ZK_COM_TEXT_RW(X, S##Option3, (base) + 2)                                                                          \
    ZK_COM_TEXT_RW(X, S##Option4, (base) + 3)                                                                          \
    ZK_COM_TEXT_RW(X, S##Option5, (base) + 4)                                                                          \
    ZK_COM_TEXT_RW(X, S##Option6, (base) + 5)

// The ids don't ascend throughout: CalcUser, 230, follows Calculate, 325, and PDFCalc to
// TracerBinary, 334 to 337, follow the centre values, which end at 377. Clients that call through
// the virtual table depend on a member's position and late-bound ones on its id, so sorting the
// list by id would break the former. The side blocks fill their ranges exactly: the right inputs
// take 22 ids from 236 to 257 and the left ones start at 258; the right results take 18 from 287
// to 304 and the left ones start at 305.
#define ITQVCALC_OWN_MEMBERS(X)                                                                                        \
    ZK_COM_TEXT_RW(X, CalcURL, 228)                                                                                    \
    ZK_COM_TEXT_RW(X, CalcSupplier, 229)                                                                               \
    ZK_COM_TEXT_RW(X, CalcPassword, 231)                                                                               \
    ZK_COM_RW(X, Zoom, 232, double)                                                                                    \
    ZK_COM_RW(X, FlipSides, 233, std::int32_t)                                                                         \
    ZK_COM_RW(X, DisplayMode, 234, std::int32_t)                                                                       \
    ZK_COM_RW(X, CutAxis, 235, std::int32_t)                                                                           \
    ZK_CALC_SIDE_INPUTS(X, R_, 236)                                                                                    \
    ZK_CALC_SIDE_INPUTS(X, L_, 258)                                                                                    \
    ZK_COM_RW(X, Elliptical, 280, std::int32_t)                                                                        \
    ZK_COM_RW(X, GeoDec_X, 281, double)                                                                                \
    ZK_COM_RW(X, GeoDec_Y, 282, double)                                                                                \
    ZK_COM_RW(X, BoxingA, 283, double)                                                                                 \
    ZK_COM_RW(X, BoxingB, 284, double)                                                                                 \
    ZK_COM_RW(X, BoxingDBL, 285, double)                                                                               \
    ZK_COM_RW(X, Optimized, 286, std::int32_t)                                                                         \
    ZK_CALC_SIDE_RESULTS(X, R_, 287)                                                                                   \
    ZK_CALC_SIDE_RESULTS(X, L_, 305)                                                                                   \
    ZK_COM_TEXT_RW(X, CalcXML, 323)                                                                                    \
    ZK_COM_TEXT_RO(X, CalcVRML, 324)                                                                                   \
    X(method, Calculate, 325, 0, (), "", (), ())                                                                       \
    ZK_COM_RW(X, CalcUser, 230, std::int32_t)                                                                          \
    ZK_COM_RO(X, CalcSessionId, 326, std::int32_t)                                                                     \
    ZK_COM_TEXT_RO(X, CalcCalculatedBy, 327)                                                                           \
    ZK_COM_TEXT_RO(X, R_CalcMessage, 328)                                                                              \
    ZK_COM_TEXT_RO(X, L_CalcMessage, 329)                                                                              \
    ZK_COM_RO(X, R_ETMinRadius, 330, double)                                                                           \
    ZK_COM_RO(X, R_ETMaxRadius, 331, double)                                                                           \
    ZK_COM_RO(X, L_ETMinRadius, 332, double)                                                                           \
    ZK_COM_RO(X, L_ETMaxradius, 333, double)                                                                           \
    X(method, SetDrillhole, 338, 0, (), "",                                                                            \
      (const QString &Side, std::int32_t Nr, double PosX, double PosY, double Dia, double ToPosX, double ToPosY),      \
      (Side, Nr, PosX, PosY, Dia, ToPosX, ToPosY))                                                                     \
    X(method, DrawCalc, 339, 0, (), "", (), ())                                                                        \
    X(method, TracerBinary2DigiShapeXML, 340, 0, (), "", (const QString &TracerBinary, const QString &Side),           \
      (TracerBinary, Side))                                                                                            \
    ZK_COM_RO(X, NeedToRecalc, 341, std::int32_t)                                                                      \
    ZK_COM_RW(X, ShowBoxing, 342, std::int32_t)                                                                        \
    ZK_COM_RW(X, ShowOrderDiameter, 343, std::int32_t)                                                                 \
    ZK_COM_RW(X, ShowMinDiameter, 344, std::int32_t)                                                                   \
    ZK_COM_RW(X, ShowThickGrid, 345, std::int32_t)                                                                     \
    ZK_CALC_SIDE_EXTREMES(X, R_, 346)                                                                                  \
    ZK_CALC_SIDE_EXTREMES(X, L_, 354)                                                                                  \
    ZK_CALC_SIDE_CENTRES(X, R_, 362)                                                                                   \
    ZK_CALC_SIDE_CENTRES(X, L_, 370)                                                                                   \
    X(method, PDFCalc, 334, 0, (), "", (const QString &Title, const QString &Commission, const QString &ProductName),   \
      (Title, Commission, ProductName))                                                                                \
    ZK_COM_TEXT_RO(X, DigiShapeXML, 335)                                                                               \
    ZK_COM_TEXT_RO(X, PDF, 336)                                                                                        \
    ZK_COM_TEXT_WO(X, TracerBinary, 337)                                                                               \
    X(method, ClearCalculation, 378, 0, (), "", (), ())                                                                \
    ZK_COM_TEXT_RW(X, LanguageId, 379)                                                                                 \
    ZK_CALC_SIDE_OPTIONS(X, R_, 380)                                                                                   \
    ZK_CALC_SIDE_OPTIONS(X, L_, 386)

// Puts the form members in front, so each own member's position depends on how many entries
// ZK_ACTIVEFORM_MEMBERS has: adding one there moves the own members of all four interfaces. In a
// method entry the last two groups are the parameter declarations and the bare argument names, and
// they have to agree in order, as Side, Nr, PosX, PosY, Dia, ToPosX, ToPosY do in SetDrillhole.
// The parentheses around each group are needed because the preprocessor would otherwise take every
// comma as the start of a new macro argument.
#define ITQVCALC_MEMBERS(X) ZK_ACTIVEFORM_MEMBERS(X) ITQVCALC_OWN_MEMBERS(X)
// Stands outside the calcandtrace namespace, so the interface type is global while its identifier
// is reached as calcandtrace::ITQVCalcId. The list's name is passed without an argument list and
// therefore stays unexpanded until the interface macro supplies X. The list and the side blocks it
// uses have to be defined above this line, since this is where they are first expanded.
ZK_COM_DECLARE_INTERFACE(ITQVCalc, ITQVCALC_MEMBERS)

// ---- trace control -------------------------------------------------------

#define ITQVTRACE_OWN_MEMBERS(X)                                                                                       \
    ZK_COM_TEXT_RW(X, TracerBinary, 228)                                                                               \
    ZK_COM_RO(X, BoxingA, 229, double)                                                                                 \
    ZK_COM_RO(X, BoxingB, 230, double)                                                                                 \
    ZK_COM_RW(X, BoxingDBL, 231, double)                                                                               \
    ZK_COM_RW(X, Zoom, 232, double)                                                                                    \
    ZK_COM_RW(X, GeoDec_X, 233, double)                                                                                \
    ZK_COM_RW(X, GeoDec_Y, 234, double)                                                                                \
    ZK_COM_RW(X, Elliptical, 235, std::int32_t)                                                                        \
    ZK_COM_RW(X, R_Show, 236, std::int32_t)                                                                            \
    ZK_COM_RW(X, L_Show, 237, std::int32_t)                                                                            \
    ZK_COM_RW(X, R_PD, 238, double)                                                                                    \
    ZK_COM_RW(X, L_PD, 239, double)                                                                                    \
    ZK_COM_RW(X, R_H, 240, double)                                                                                     \
    ZK_COM_RW(X, L_H, 241, double)                                                                                     \
    ZK_COM_TEXT_RW(X, R_orderdia, 242)                                                                                 \
    ZK_COM_TEXT_RW(X, L_orderdia, 243)                                                                                 \
    ZK_COM_RO(X, R_curve, 244, double)                                                                                 \
    ZK_COM_RO(X, L_curve, 245, double)                                                                                 \
    ZK_COM_RO(X, R_cribdia, 246, double)                                                                               \
    ZK_COM_RO(X, L_cribdia, 247, double)                                                                               \
    X(method, DrawShape, 248, 0, (), "", (), ())                                                                       \
    X(method, SetDrillhole, 249, 0, (), "",                                                                            \
      (const QString &Side, std::int32_t Nr, double PosX, double PosY, double Dia, double ToPosX, double ToPosY),      \
      (Side, Nr, PosX, PosY, Dia, ToPosX, ToPosY))                                                                     \
    ZK_COM_RO(X, drillpivotdistance, 250, double)                                                                      \
    ZK_COM_RW(X, GravingAngle, 251, double)                                                                            \
    ZK_COM_RW(X, FlipSides, 252, std::int32_t)                                                                         \
    X(method, TracerBinary2DigiShapeXML, 253, 0, (), "", (const QString &TracerBinary, const QString &Side),           \
      (TracerBinary, Side))                                                                                            \
    X(method, PDFShape, 254, 0, (), "", (const QString &Title, const QString &Commission, const QString &FrameType),    \
      (Title, Commission, FrameType))                                                                                  \
    ZK_COM_TEXT_RO(X, DigiShapeXML, 255)                                                                               \
    ZK_COM_TEXT_RO(X, PDF, 256)                                                                                        \
    ZK_COM_TEXT_RW(X, LanguageId, 257)

#define ITQVTRACE_MEMBERS(X) ZK_ACTIVEFORM_MEMBERS(X) ITQVTRACE_OWN_MEMBERS(X)
ZK_COM_DECLARE_INTERFACE(ITQVTrace, ITQVTRACE_MEMBERS)

// ---- shape-capture control -----------------------------------------------

#define ITQVSCREENSHAPE_OWN_MEMBERS(X)                                                                                 \
    ZK_COM_RW(X, BoxingA, 228, double)                                                                                 \
    ZK_COM_RW(X, BoxingB, 229, double)                                                                                 \
    ZK_COM_RW(X, BoxingDBL, 230, double)                                                                               \
    X(method, ClearDrawing, 231, 0, (), "", (), ())                                                                    \
    ZK_COM_TEXT_RO(X, TracerBinary, 233)                                                                               \
    X(method, CreateTracerBinary, 237, 0, (), "", (), ())

#define ITQVSCREENSHAPE_MEMBERS(X) ZK_ACTIVEFORM_MEMBERS(X) ITQVSCREENSHAPE_OWN_MEMBERS(X)
ZK_COM_DECLARE_INTERFACE(ITQVScreenShape, ITQVSCREENSHAPE_MEMBERS)

// ---- shape-sizer control -------------------------------------------------

#define ITQVSHAPESIZER_OWN_MEMBERS(X)                                                                                  \
    ZK_COM_TEXT_WO(X, TracerBinary, 228)                                                                               \
    ZK_COM_WO(X, BoxingA, 229, double)                                                                                 \
    ZK_COM_WO(X, BoxingB, 230, double)                                                                                 \
    ZK_COM_TEXT_RO(X, TracerBinaryNew, 231)                                                                            \
    ZK_COM_RO(X, BoxingANew, 232, double)                                                                              \
    ZK_COM_RO(X, BoxingBNew, 233, double)                                                                              \
    ZK_COM_RW(X, FlipSides, 234, std::int32_t)                                                                         \
    ZK_COM_RO(X, SizingMode, 238, std::int32_t)                                                                        \
    ZK_COM_RO(X, NewSizeUpper, 239, double)                                                                            \
    ZK_COM_RO(X, NewSizeLower, 240, double)                                                                            \
    ZK_COM_RO(X, NewSizeNasahl, 241, double)                                                                           \
    ZK_COM_RO(X, NewSizeTemporal, 242, double)                                                                         \
    ZK_COM_TEXT_RW(X, LanguageId, 243)

#define ITQVSHAPESIZER_MEMBERS(X) ZK_ACTIVEFORM_MEMBERS(X) ITQVSHAPESIZER_OWN_MEMBERS(X)
ZK_COM_DECLARE_INTERFACE(ITQVShapeSizer, ITQVSHAPESIZER_MEMBERS)
