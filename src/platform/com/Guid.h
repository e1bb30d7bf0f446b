#pragma once

#include <QMetaType>
#include <QString>

#include <array>
#include <cstdint>

namespace com {

// A class, interface or library identifier. Its text form is
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper-case hex; parsing
// accepts either case, with or without the braces.
struct Guid
{
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0;
    std::uint16_t data3 = 0;
    std::array<std::uint8_t, 8> data4{};

    // An invalid text gives the null identifier and *ok false.
    static Guid fromString(QStringView text, bool *ok = nullptr);
    // For identifiers written in the source; an invalid text is a
    // programming error and gives the null identifier.
    static Guid literal(const char *text);

    QString toString() const;
    bool isNull() const { return *this == Guid{}; }

    friend bool operator==(const Guid &, const Guid &) = default;
};

size_t qHash(const Guid &guid, size_t seed = 0);

} // namespace com
