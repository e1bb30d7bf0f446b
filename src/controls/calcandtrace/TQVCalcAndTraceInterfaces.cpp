/*
 * Expands the header's four member lists a second time, now to define the interfaces declared
 * there, each with its identifier, type flags and help text. List and identifier belong together
 * by name: both identifiers and help texts are plain character strings, so a swapped pair would
 * publish an interface under the wrong identifier.
 */
#include "TQVCalcAndTraceInterfaces.h"

ZK_COM_DEFINE_INTERFACE(ITQVTrace, ITQVTRACE_MEMBERS, calcandtrace::ITQVTraceId, com::TypeDesc::Kind::Interface,
                        com::TypeDual | com::TypeOleAutomation, "Dispatch-Interface für TQVTrace-Element")
ZK_COM_DEFINE_INTERFACE(ITQVCalc, ITQVCALC_MEMBERS, calcandtrace::ITQVCalcId, com::TypeDesc::Kind::Interface,
                        com::TypeDual | com::TypeOleAutomation, "Dispatch-Interface für TQVCalc-Element")
ZK_COM_DEFINE_INTERFACE(ITQVScreenShape, ITQVSCREENSHAPE_MEMBERS, calcandtrace::ITQVScreenShapeId,
                        com::TypeDesc::Kind::Interface, com::TypeDual | com::TypeOleAutomation,
                        "Dispatch-Interface für TQVScreenShape-Element")
ZK_COM_DEFINE_INTERFACE(ITQVShapeSizer, ITQVSHAPESIZER_MEMBERS, calcandtrace::ITQVShapeSizerId,
                        com::TypeDesc::Kind::Interface, com::TypeDual | com::TypeOleAutomation,
                        "Dispatch-Interface für TQVShapeSizer-Element")
