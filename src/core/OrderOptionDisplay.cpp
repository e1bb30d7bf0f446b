/*
 * Turns the semicolon-separated description of an order option and its stored value into the texts
 * and switch states that a form group shows. The parsed description supplies the range caption
 * with limits, decimals and unit, while the stored value is formatted separately from the same
 * description's step. Nothing is kept between calls, so the results depend on the arguments alone.
 */
#include "OrderOptionDisplay.h"

#include "CatalogueLookups.h"
#include "Helpers.h"

using namespace Qt::StringLiterals;

namespace {

// The decimals of a step in hundredths; otherDecimals for any other step.
int decimalsOfStep(const QString &step, int otherDecimals)
{
    if (step == u"1"_s)
        return 2;
    if (step == u"10"_s)
        return 1;
    if (step == u"100"_s)
        return 0;
    // The fallback differs by caller: range limits pass 0 and stored values pass 2, so an unusual
    // step shows "8 - 20" beside a value of "8.00".
    return otherDecimals;
}

QString fixed(double value, int decimals)
{
    return FloatToStrFixed(value, 5, decimals).trimmed();
}

} // namespace

QString OrderOptionUnit(int feldtyp)
{
    switch (feldtyp) {
    case 10:
    case 22:
    case 65:
    case 110:
    case 212:
        return u"mm"_s;
    case 31:
    case 40:
        return u"°"_s;
    default:
        return {};
    }
}

OrderOptionInfo ParseOrderOptionInfo(const QString &info)
{
    OrderOptionInfo option;
    option.type = StrToIntSafe(GetListItem(info, 0));
    option.name = GetListItem(info, 1);
    option.priority = GetListItem(info, 2);
    // The limits arrive in hundredths: "800" with step "1" becomes 8.0 and is captioned as 8.00.
    option.minimum = StrToFloatSafe(GetListItem(info, 3)) / 100;
    option.maximum = StrToFloatSafe(GetListItem(info, 4)) / 100;
    option.step = GetListItem(info, 5);
    option.decimals = decimalsOfStep(option.step, 0);
    option.unit = OrderOptionUnit(option.type);
    return option;
}

QString OrderOptionRangeCaption(const OrderOptionInfo &info)
{
    return u"("_s + fixed(info.minimum, info.decimals) + info.unit + u" - "_s + fixed(info.maximum, info.decimals)
        + info.unit + u")"_s;
}

OrderOptionControls OrderOptionControlsFor(const QString &priority, OrderOptionControls current)
{
    if (priority == u"5"_s) {
        current.checked = true;
        current.checkEnabled = false;
        current.editEnabled = true;
    } else if (priority == u"8"_s) {
        current.checkEnabled = true;
        // A checked box leaves editEnabled as the caller passed it.
        if (!current.checked)
            current.editEnabled = false;
    }
    return current;
}

OrderOptionValue OrderOptionValueFor(const QString &storedValue, const QString &info)
{
    OrderOptionValue value;
    if (storedValue.isEmpty()) {
        value.keepsState = true;
        return value;
    }
    const double number = StrToFloatSafe(storedValue);
    if (number == -1.0) {
        value.editText = u"0"_s;
        return value;
    }
    // Unlike the limits, a stored value is not divided by 100; it is already in the display unit.
    value.editText = fixed(number, decimalsOfStep(GetListItem(info, 5), 2));
    value.checked = true;
    value.editEnabled = true;
    return value;
}
