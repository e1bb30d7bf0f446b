// The names of the side controls as the form spells them: each pattern with
// no number, one digit and two, and the few the form spells otherwise.
#include "ControlNames.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

struct NameCase
{
    const char *what;
    // Kept as a call and not as a finished string, so that the name is built inside the loop,
    // under the trace that says which case is running.
    std::function<QString()> make;
    QString expected;
};

TEST(ControlNames, EachPatternWritesTheFormsSpelling)
{
    // The number stands between the stem and the side suffix, as in CBObj11_L, and 0 counts as no
    // number. The irregular spellings belong to one side only, so each is paired with its regular
    // twin: LGRavAng7 against RGravAng7, LBPD4_r against LBPD4_L. A rule applied to both sides
    // would break the second of each pair. An empty stem in a row of sheet 99 still keeps its
    // underscore, giving _L_PD_99.
    const NameCase cases[] = {
        {"prefix without a number", [] { return ControlName(Side::R, u"Glascode"_s); }, u"RGlascode"_s},
        {"prefix, tab 0 writes none", [] { return ControlName(Side::L, u"Ferne"_s, 0); }, u"LFerne"_s},
        {"prefix, one digit", [] { return ControlName(Side::R, u"HSA"_s, 3); }, u"RHSA3"_s},
        {"prefix, two digits", [] { return ControlName(Side::L, u"Naehe"_s, 29); }, u"LNaehe29"_s},
        {"prefix, the form's own spelling", [] { return ControlName(Side::L, u"GravAng"_s, 7); }, u"LGRavAng7"_s},
        {"prefix, the other side as usual", [] { return ControlName(Side::R, u"GravAng"_s, 7); }, u"RGravAng7"_s},
        {"suffix without a number", [] { return SuffixName(Side::R, u"LBInkl"_s); }, u"LBInkl_R"_s},
        {"suffix, two digits", [] { return SuffixName(Side::L, u"CBObj"_s, 11); }, u"CBObj11_L"_s},
        {"suffix, the form's own spelling", [] { return SuffixName(Side::R, u"LBPD"_s, 4); }, u"LBPD4_r"_s},
        {"suffix, the form's own spelling", [] { return SuffixName(Side::L, u"LBProgLen"_s, 24); },
         u"LBProglen24_L"_s},
        {"suffix, the other side as usual", [] { return SuffixName(Side::L, u"LBPD"_s, 4); }, u"LBPD4_L"_s},
        {"sheet, one digit", [] { return SheetName(Side::R, 1); }, u"IndPCR_TS1"_s},
        {"sheet, two digits", [] { return SheetName(Side::L, 99); }, u"IndPCL_TS99"_s},
        {"row of sheet 99", [] { return Row99Name(Side::R, u"ED"_s, u"HSA"_s); }, u"ED_R_HSA_99"_s},
        {"row of sheet 99, empty stem", [] { return Row99Name(Side::L, {}, u"PD"_s); }, u"_L_PD_99"_s},
    };
    // Names are compared exactly, including case, since several of the exceptions differ from the
    // pattern by a single letter's case.
    for (const NameCase &c : cases) {
        SCOPED_TRACE(c.what);
        const QString name = c.make();
        EXPECT_EQ(name, c.expected);
        EXPECT_EQ(name.size(), c.expected.size());
    }
}

} // namespace
