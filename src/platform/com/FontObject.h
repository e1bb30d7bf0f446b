#pragma once

#include "ComPtr.h"

#include <QString>

#include <cstdint>

namespace com {

// The values a font object carries.
struct FontData
{
    QString name = QStringLiteral("Tahoma");
    double size = 8.0; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikethrough = false;
    std::int16_t weight = 400;
    std::int16_t charset = 1;

    friend bool operator==(const FontData &, const FontData &) = default;
};

// A new font object with these values. Setting Bold also sets Weight (700
// or 400) and setting Weight above 550 sets Bold, as font objects do.
ComPtr<IFontDisp> createFont(const FontData &data);

// Reads the values of any font object through its dispatch ids, so it works
// for a font made by another library's copy of this layer.
HRESULT readFont(IDispatch *font, FontData *data);

} // namespace com
