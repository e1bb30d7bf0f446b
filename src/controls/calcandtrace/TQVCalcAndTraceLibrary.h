#pragma once

#include "TypeLibrary.h"

#include <cstdint>

namespace calcandtrace {

// The type library TQVCalcAndTrace 1.0: the four interfaces, event
// interfaces and classes and the four enumerations, in their fixed order.
const com::TypeLibrary &typeLibrary();

// Registration settings of the four classes.
constexpr std::uint32_t MiscStatus = 0x12000; // OLEMISC_SIMPLEFRAME | OLEMISC_ACTSLIKELABEL
constexpr int TQVTraceBitmap = 1;
constexpr int TQVCalcBitmap = 2;
constexpr int TQVScreenShapeBitmap = 4;
constexpr int TQVShapeSizerBitmap = 7;

inline const char *const FileVersion = "1.1.0.0";
inline const char *const ProductVersion = "1.0.0.0";

} // namespace calcandtrace
