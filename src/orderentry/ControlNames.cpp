#include "ControlNames.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace {

QString number(int tab)
{
    return tab > 0 ? QString::number(tab) : QString();
}

// regular spelling -> the form's spelling
const QHash<QString, QString> &exceptions()
{
    static const QHash<QString, QString> table = {
        {u"LGravAng7"_s, u"LGRavAng7"_s},
        {u"LBPD4_R"_s, u"LBPD4_r"_s},
        {u"LBProgLen24_L"_s, u"LBProglen24_L"_s},
    };
    return table;
}

QString spelled(const QString &regular)
{
    return exceptions().value(regular, regular);
}

} // namespace

QString ControlName(Side side, const QString &stem, int tab)
{
    return spelled(sideLetter(side) + stem + number(tab));
}

QString SuffixName(Side side, const QString &stem, int tab)
{
    return spelled(stem + number(tab) + u'_' + sideLetter(side));
}

QString SheetName(Side side, int tab)
{
    return u"IndPC"_s + sideLetter(side) + u"_TS"_s + QString::number(tab);
}

QString Row99Name(Side side, const QString &stem, const QString &row)
{
    return stem + u'_' + sideLetter(side) + u'_' + row + u"_99"_s;
}
