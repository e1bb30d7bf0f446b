/*
 * Turns one side of a stored order row into an OrderLineInput. OrderLineFromStoredColumns selects
 * the columns by side letter; numeric columns pass through storedNumberText, staying text for the
 * powers and base curve and becoming doubles for the measurements. ForPriceInformation then adapts
 * a filled line, replacing its individual measurements with fixed values.
 */
#include "OrderLineInput.h"

#include "DbProvider.h"
#include "FieldReaders.h"
#include "Helpers.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <charconv>

using namespace Qt::StringLiterals;

namespace {

// The shortest fixed-point text that reads back as the stored number: at
// single precision on MySQL, whose FLOAT has four bytes; empty for NULL.
QString storedNumberText(const FieldRow &row, const QString &column)
{
    const int index = FieldIndex(row, column); // throws DbError naming the column
    const QVariant &value = row.value(index);
    if (value.isNull())
        return {};
    // Values the driver delivers as text are only trimmed, not reformatted.
    if (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray)
        return value.toString().trimmed();
    char buffer[64];
    std::to_chars_result written;
    // Narrowing to float drops widening noise: a FLOAT 0.1 arrives as 0.10000000149 and is written
    // as "0.1".
    if (row.engine() == DbEngine::MySQL)
        written = std::to_chars(buffer, buffer + sizeof buffer, float(value.toDouble()), std::chars_format::fixed);
    else
        written = std::to_chars(buffer, buffer + sizeof buffer, value.toDouble(), std::chars_format::fixed);
    // Fixed notation of a huge double can exceed the 64 bytes; six decimals are used then.
    if (written.ec != std::errc())
        return QString::number(value.toDouble(), 'f', 6);
    // to_chars writes no terminating zero, so the length comes from its end pointer.
    return QString::fromLatin1(buffer, int(written.ptr - buffer));
}

double storedNumber(const FieldRow &row, const QString &column)
{
    return StrToFloatSafe(storedNumberText(row, column));
}

} // namespace

// Works on its own copy, so the caller's line keeps its measurements.
OrderLineInput ForPriceInformation(OrderLineInput line)
{
    line.checkIndividualValues = false;
    line.inset = line.objectDistance = line.vertexDistance = line.pantoscopicTilt = line.wrapAngle = 0;
    line.pupilDistance = line.progressionLength = 0;
    line.tan.clear();
    line.framePupilDistance = 32;
    line.fittingHeight = 18;
    line.honourSupplierSwitch = true;
    line.quiet = false;
    return line;
}

OrderLineInput OrderLineFromStoredColumns(const FieldRow &row, OrderSide side)
{
    const QString p = side == OrderSide::Right ? u"R"_s : u"L"_s;
    const auto text = [&](const QString &column) { return FieldAsText(row, column); };
    OrderLineInput line;
    line.lensCode = text(p + u"GLASCODE"_s);
    const QString diameter = text(p + u"DURCHM"_s);
    // "opt" in DURCHM is a marker, not a size; the diameter then comes from DURCHM2.
    line.thicknessOptimisation = diameter.trimmed() == u"opt"_s;
    line.diameter = line.thicknessOptimisation ? text(p + u"DURCHM2"_s) : diameter;
    line.sphere = storedNumberText(row, p + u"SPHAERE"_s);
    line.cylinder = storedNumberText(row, p + u"ZYLINDER"_s);
    line.addition = storedNumberText(row, p + u"ADDITION"_s);
    // Options 0 to 5 come from columns ZU1 to ZU6, so the right side's first is RZU1.
    for (int i = 0; i < 6; ++i)
        line.options[size_t(i)] = text(p + u"ZU"_s + QString::number(i + 1));
    // The brackets are added even around an empty code, giving "[]".
    line.colour = u'[' + text(p + u"FARBCODE"_s) + u']';
    line.colourText = text(p + u"FARBZUSAT"_s);
    line.honourSupplierSwitch = false;
    line.checkIndividualValues = true;
    line.inset = storedNumber(row, p + u"IMITTE"_s);
    line.objectDistance = storedNumber(row, p + u"INAEHE"_s);
    line.vertexDistance = storedNumber(row, p + u"HSA"_s);
    line.pantoscopicTilt = storedNumber(row, p + u"INKLINATION"_s);
    line.wrapAngle = storedNumber(row, p + u"WRAP"_s);
    line.pupilDistance = storedNumber(row, p + u"INDPD"_s);
    line.progressionLength = storedNumber(row, p + u"PROGLEN"_s);
    // TANCODE, like SF6ID below, has no side letter: both sides read the same column.
    line.tan = text(u"TANCODE"_s);
    line.baseCurve = storedNumberText(row, p + u"KURVE"_s);
    // Here the side letter comes last: PD_R and H_R, not RPD.
    line.framePupilDistance = storedNumber(row, u"PD_"_s + p);
    line.fittingHeight = storedNumber(row, u"H_"_s + p);
    line.sf6Id = text(u"SF6ID"_s);
    line.quiet = true;
    return line;
}
