#include "ControlNames.h"

#include <QStringView>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// The names are made by the thousand when the form is made (its inventory,
// the handlers' registrations): each is written at once into a string of
// its length, without the temporary texts of numbers and pieces.
class NameWriter
{
public:
    explicit NameWriter(qsizetype length)
        : m_name(length, Qt::Uninitialized)
        , m_out(reinterpret_cast<char16_t *>(m_name.data()))
    {
    }
    NameWriter &operator<<(QStringView piece)
    {
        std::copy(piece.utf16(), piece.utf16() + piece.size(), m_out);
        m_out += piece.size();
        return *this;
    }
    NameWriter &operator<<(QChar letter)
    {
        *m_out++ = letter.unicode();
        return *this;
    }
    NameWriter &number(int value, int digits)
    {
        for (int i = digits - 1; i >= 0; --i, value /= 10)
            m_out[i] = char16_t(u'0' + value % 10);
        m_out += digits;
        return *this;
    }
    QString take() { return std::move(m_name); }

private:
    QString m_name;
    char16_t *m_out;
};

// The digits of a sheet's number; 0 (and less) writes none.
int digitsOf(int tab)
{
    int digits = tab > 0 ? 1 : 0;
    for (int rest = tab; rest >= 10; rest /= 10)
        ++digits;
    return digits;
}

// regular spelling -> the form's spelling
struct Spelling
{
    QStringView regular;
    QStringView form;
};
constexpr Spelling kSpellings[] = {
    {u"LGravAng7", u"LGRavAng7"},
    {u"LBPD4_R", u"LBPD4_r"},
    {u"LBProgLen24_L", u"LBProglen24_L"},
};

QString spelled(QString regular)
{
    for (const Spelling &spelling : kSpellings) {
        if (regular.size() == spelling.regular.size() && regular == spelling.regular)
            return spelling.form.toString();
    }
    return regular;
}

} // namespace

QString ControlName(Side side, const QString &stem, int tab)
{
    const int digits = digitsOf(tab);
    NameWriter name(1 + stem.size() + digits);
    name << sideLetter(side) << stem;
    name.number(tab, digits);
    return spelled(name.take());
}

QString SuffixName(Side side, const QString &stem, int tab)
{
    const int digits = digitsOf(tab);
    NameWriter name(stem.size() + digits + 2);
    name << stem;
    name.number(tab, digits) << u'_' << sideLetter(side);
    return spelled(name.take());
}

QString SheetName(Side side, int tab)
{
    if (tab < 0)
        return u"IndPC"_s + sideLetter(side) + u"_TS"_s + QString::number(tab);
    const int digits = qMax(1, digitsOf(tab));
    NameWriter name(9 + digits);
    name << u"IndPC" << sideLetter(side) << u"_TS";
    name.number(tab, digits);
    return name.take();
}

QString Row99Name(Side side, const QString &stem, const QString &row)
{
    NameWriter name(stem.size() + row.size() + 6);
    name << stem << u'_' << sideLetter(side) << u'_' << row << u"_99";
    return name.take();
}
