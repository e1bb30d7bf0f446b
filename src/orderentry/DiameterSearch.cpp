/*
 * Both searches read a product's delivery ranges, keep those that fit the prescription and exceed
 * a given diameter, and turn the rest into text. One sorts first and takes the first hit; the
 * other keeps the order read and lists all hits.
 */
#include "DiameterSearch.h"

#include "DeliveryRanges.h"
#include "Helpers.h"
#include "Translations.h"

using namespace Qt::StringLiterals;

QString GetNextPossibleDiameter(DbConnection &catalogue, const QString &CFSF6id, const QString &Artikel, double MinDia,
    double Sph, double Cyl, double Add)
{
    const QList<DeliveryRange> ranges = SortedByDiameter(ReadDeliveryRanges(catalogue, Artikel, CFSF6id));
    // Sorting came first and the filter keeps that order, so first() below is the answer. With
    // MinDia 65.5, "65" fails and "70" passes.
    const QList<DeliveryRange> larger = FittingRanges(ranges, RangePowerOf(Sph, Cyl, Add), RangeTest {},
        [&](const DeliveryRange &range) { return StrToFloatSafe(range.diameter.left(2)) > MinDia; });
    return larger.isEmpty() ? QString() : larger.first().diameter.trimmed();
}

QString GetAvailableDiameter(DbConnection &catalogue, const QString &GlasC, const QString &Sphaere,
    const QString &Zylinder, const QString &Addition, const QString &MinDM, const QString &CFSF6id)
{
    const QList<DeliveryRange> ranges = ReadDeliveryRanges(catalogue, GlasC.left(6), CFSF6id);
    QString text = GetTranslation(u"INPUT_MSG30"_s);
    const int chosen = StrToIntSafe(MinDM);
    const RangePower power = RangePowerOf(StrToFloatSafe(Sphaere), StrToFloatSafe(Zylinder), StrToFloatSafe(Addition));
    const QList<DeliveryRange> larger = FittingRanges(ranges, power, RangeTest {},
        [&](const DeliveryRange &range) { return StrToIntSafe(range.diameter.left(2)) > chosen; });
    // A blank follows the lead-in, a comma the later entries.
    for (qsizetype i = 0; i < larger.size(); ++i)
        text += (i == 0 ? u" "_s : u", "_s) + larger.at(i).diameter;
    return text;
}
