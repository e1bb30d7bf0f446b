#include "Helpers.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QString>

#include <clocale>
#include <functional>
#include <string>

using namespace Qt::StringLiterals;

// The number writers under the C library locales a shop's machine may run
// with: their digits never come from the C library (which the application
// object sets from LC_ALL), and the separator of a shown number follows the
// program's locale alone.

namespace {

// Sets the C library's locale for one test and puts the old one back.
class CLibraryLocale
{
public:
    explicit CLibraryLocale(const char *name)
        : m_old(std::setlocale(LC_ALL, nullptr))
    {
        m_set = std::setlocale(LC_ALL, name) != nullptr;
    }
    ~CLibraryLocale() { std::setlocale(LC_ALL, m_old.c_str()); }
    bool isSet() const { return m_set; }

private:
    std::string m_old;
    bool m_set = false;
};

// Sets the program's locale (the separator of shown numbers) for one test.
class ProgramLocale
{
public:
    explicit ProgramLocale(const QLocale &locale) { QLocale::setDefault(locale); }
    ~ProgramLocale() { QLocale::setDefault(m_old); }

private:
    QLocale m_old;
};

struct WriterCase
{
    const char *what;
    std::function<QString()> write;
    QString german; // the program's locale German
    QString c;      // the program's locale C
};

const WriterCase kWriters[] = {
    {"FloatToStrFixed", [] { return FloatToStrFixed(1.25, 6, 2); }, u"  1.25"_s, u"  1.25"_s},
    {"FloatToStrFixed tie", [] { return FloatToStrFixed(0.125, 0, 2); }, u"0.13"_s, u"0.13"_s},
    {"FloatToStrFixed negative tie", [] { return FloatToStrFixed(-2.5, 0, 0); }, u"-3"_s, u"-3"_s},
    {"FloatToStrFixed large", [] { return FloatToStrFixed(1234567.5, 0, 1); }, u"1234567.5"_s,
     u"1234567.5"_s},
    {"FloatToStrFixed no decimals", [] { return FloatToStrFixed(7.4, 3, 0); }, u"  7"_s, u"  7"_s},
    {"FloatToSignedStr", [] { return FloatToSignedStr(-0.5, 0, 2); }, u"-0,50"_s, u"-0.50"_s},
    {"FloatToSignedStr positive", [] { return FloatToSignedStr(1.25, 0, 2); }, u"+1,25"_s, u"+1.25"_s},
    {"FormatDecimal sign", [] { return FormatDecimal(u"1,25"_s, 0, 2, true); }, u"+1,25"_s, u"+1.25"_s},
    {"FormatDecimal padded", [] { return FormatDecimal(u"-2.25"_s, 6, 2, false); }, u"  -2,25"_s,
     u"  -2.25"_s},
    {"FormatDecimal rounds", [] { return FormatDecimal(u"0.999"_s, 0, 2, false); }, u"1,00"_s, u"1.00"_s},
    {"FormatDecimal no decimals", [] { return FormatDecimal(u"5"_s, 3, 0, false); }, u"  5,"_s, u"  5."_s},
    {"FormatSignedDecimal", [] { return FormatSignedDecimal(u"-0"_s, 0, 2, false); }, u"-0,00"_s,
     u"-0.00"_s},
    {"FormatSignedDecimal sign", [] { return FormatSignedDecimal(u"-3.5"_s, 0, 2, true); }, u"-3,50"_s,
     u"-3.50"_s},
};

} // namespace

class NumberWriters : public ::testing::TestWithParam<const char *>
{
};

TEST_P(NumberWriters, WriteTheSameDigitsUnderEveryCLibraryLocale)
{
    const CLibraryLocale cLocale(GetParam());
    ASSERT_TRUE(cLocale.isSet()) << "the locale " << GetParam() << " is missing: scripts/setup generates it";
    {
        const ProgramLocale program(QLocale(QLocale::German, QLocale::Austria));
        for (const WriterCase &c : kWriters)
            EXPECT_EQ(c.write(), c.german) << c.what << " under " << GetParam() << ", German";
    }
    {
        const ProgramLocale program(QLocale::c());
        for (const WriterCase &c : kWriters)
            EXPECT_EQ(c.write(), c.c) << c.what << " under " << GetParam() << ", C";
    }
}

TEST_P(NumberWriters, ReadWhatTheyWrite)
{
    const CLibraryLocale cLocale(GetParam());
    ASSERT_TRUE(cLocale.isSet()) << GetParam();
    const ProgramLocale program(QLocale(QLocale::German, QLocale::Austria));
    for (double v : {-12.75, -0.25, 0.0, 0.5, 1.25, 99.99, 12345.5}) {
        EXPECT_DOUBLE_EQ(StrToFloatSafe(FloatToStrFixed(v, 0, 2)), v) << v;
        EXPECT_DOUBLE_EQ(StrToFloatSafe(FormatDecimal(FloatToStrFixed(v, 0, 2), 0, 2, true)), v) << v;
    }
}

INSTANTIATE_TEST_SUITE_P(CLibraryLocales, NumberWriters, ::testing::Values("C.UTF-8", "de_AT.UTF-8"),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             return info.index == 0 ? std::string("C") : std::string("de_AT");
                         });

// scripts/test-locale's choice reaches the C library of every test program.
TEST(TestLocale, TheCLibraryRunsUnderTheChosenLocale)
{
    const QByteArray chosen = qgetenv("ZK_TEST_LOCALE");
    const char *numeric = std::setlocale(LC_NUMERIC, nullptr);
    ASSERT_TRUE(numeric);
    EXPECT_EQ(std::string(numeric), chosen.isEmpty() ? std::string("C.UTF-8") : chosen.toStdString());
}
