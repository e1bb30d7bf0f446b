/*
 * Checks two value helpers on their own, with no control involved: reading and printing a Guid,
 * and coerce, which turns a QVariant into the type a VarType names and reports through an HRESULT.
 * The Guid test parses one text, looks at the fields, prints it again and then feeds in malformed
 * texts. The coerce test is a table of CoerceCase rows run by one loop, so a new rule needs a new
 * row and no new code.
 */
#include "Guid.h"
#include "Variant.h"

#include <gtest/gtest.h>

#include <limits>

using namespace com;

TEST(Guid, TextRoundTripsInEitherCaseAndRefusesMalformedText)
{
    bool ok = false;
    const Guid g = Guid::fromString(u"{0b6c2e71-4f3a-4d59-8e21-7a9c5d3b1e01}", &ok);
    ASSERT_TRUE(ok);
    // The groups are read as hexadecimal numbers; the last two fill data4 byte by byte, so "8e21"
    // starts it with 0x8E and "7a9c5d3b1e01" ends it with 0x01.
    EXPECT_EQ(g.data1, 0x0B6C2E71u);
    EXPECT_EQ(g.data2, 0x4F3A);
    EXPECT_EQ(g.data4[0], 0x8E);
    EXPECT_EQ(g.data4[7], 0x01);
    EXPECT_EQ(g.toString(), QStringLiteral("{0B6C2E71-4F3A-4D59-8E21-7A9C5D3B1E01}"));
    EXPECT_EQ(Guid::fromString(u"0B6C2E71-4F3A-4D59-8E21-7A9C5D3B1E01"), g);

    // The third text is one digit short, the fourth has the right length but a G among its digits,
    // the fifth has a plus where a hyphen belongs.
    for (const char *bad : {"", "{}", "{0B6C2E71-4F3A-4D59-8E21-7A9C5D3B1E0}", "{0B6C2E71-4F3A-4D59-8E21-7A9C5D3B1EG1}",
                            "{0B6C2E71+4F3A-4D59-8E21-7A9C5D3B1E01}", "TestDual.DualControl"}) {
        Guid::fromString(QString::fromLatin1(bad), &ok);
        EXPECT_FALSE(ok) << bad;
    }
}

struct CoerceCase
{
    const char *name;
    QVariant from;
    VarType to;
    HRESULT result;
    // Its stored type counts as well as its value. Rows that expect a refusal leave it empty, and
    // it is not read for them.
    QVariant expected;
};

TEST(Coerce, ConvertsToTheMembersTypeOrRefuses)
{
    // 2147483648, the first value past the 32-bit range; the sum is done in 64 bits because adding
    // 1 to the 32-bit maximum would overflow.
    const qlonglong beyond32 = qlonglong(std::numeric_limits<std::int32_t>::max()) + 1;
    const CoerceCase cases[] = {
        {"true is -1 as a number", true, VarType::I4, S_OK, -1},
        {"true is -1 as I2", true, VarType::I2, S_OK, QVariant::fromValue(short(-1))},
        {"true does not fit UI4", true, VarType::UI4, DISP_E_OVERFLOW, {}},
        {"numeric text", QStringLiteral(" 42 "), VarType::I4, S_OK, 42},
        {"text that is no number", QStringLiteral("abc"), VarType::I4, DISP_E_TYPEMISMATCH, {}},
        {"empty text is no number", QString(), VarType::R8, DISP_E_TYPEMISMATCH, {}},
        {"beyond 32 bits", beyond32, VarType::I4, DISP_E_OVERFLOW, {}},
        {"I2 upper bound", 32767, VarType::I2, S_OK, QVariant::fromValue(short(32767))},
        {"I2 beyond", 32768, VarType::I2, DISP_E_OVERFLOW, {}},
        {"real rounds half to even", 2.5, VarType::I4, S_OK, 2},
        {"real rounds half to even upward", 3.5, VarType::I4, S_OK, 4},
        {"decimal text to integer", QStringLiteral("7.6"), VarType::I2, S_OK, QVariant::fromValue(short(8))},
        {"decimal text with point", QStringLiteral("1.25"), VarType::R8, S_OK, 1.25},
        {"empty value is 0", QVariant(), VarType::I4, S_OK, 0},
        {"negative to UI4", -1, VarType::UI4, DISP_E_OVERFLOW, {}},
        {"system colour as signed number", int(0x8000000F), VarType::Color, S_OK, uint(0x8000000F)},
        {"colour beyond 32 bits", qlonglong(0x100000000), VarType::Color, DISP_E_OVERFLOW, {}},
        {"text true", QStringLiteral("True"), VarType::Bool, S_OK, true},
        {"text 0", QStringLiteral("0"), VarType::Bool, S_OK, false},
        {"text yes is no boolean", QStringLiteral("yes"), VarType::Bool, DISP_E_TYPEMISMATCH, {}},
        {"number to text", 12, VarType::Bstr, S_OK, QStringLiteral("12")},
        {"boolean to text", false, VarType::Bstr, S_OK, QStringLiteral("False")},
        {"text to dispatch", QStringLiteral("x"), VarType::Dispatch, DISP_E_TYPEMISMATCH, {}},
        {"dispatch to number", QVariant::fromValue(DispatchRef()), VarType::I4, DISP_E_TYPEMISMATCH, {}},
        {"variant keeps anything", QStringLiteral("x"), VarType::Variant, S_OK, QStringLiteral("x")},
    };
    for (const CoerceCase &c : cases) {
        // A marker value, so that a refused conversion can be shown to leave the caller's variable
        // alone.
        QVariant out = QStringLiteral("untouched");
        EXPECT_EQ(coerce(c.from, c.to, &out), c.result) << c.name;
        if (c.result == S_OK) {
            EXPECT_EQ(out, c.expected) << c.name;
            // QVariant treats an int 8 and a short 8 as equal, so the type has to be compared
            // separately.
            EXPECT_EQ(out.metaType(), c.expected.metaType()) << c.name;
        } else {
            EXPECT_EQ(out, QVariant(QStringLiteral("untouched"))) << c.name;
        }
    }
}
