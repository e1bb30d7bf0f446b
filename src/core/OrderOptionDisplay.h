#pragma once

#include <QString>

// What an order-option group of the order form shows (a panel with a name
// label, a range label, a hidden label holding the option's description, a
// check box and an edit), as plain values; src/core/forms puts them on the
// widgets.

// The description "FELDTYP;BEZLANG;PRIORITAET;MINVAL;MAXVAL;STUFE" read.
struct OrderOptionInfo
{
    int type = 0;
    QString name;
    QString priority; // "5": always asked for; "8": the operator switches it on or off
    double minimum = 0; // in the display unit
    double maximum = 0;
    QString step;     // in hundredths: "1", "10" or "100"
    int decimals = 0;
    QString unit;     // "mm", "°" or empty
};
OrderOptionInfo ParseOrderOptionInfo(const QString &info);

// The unit shown for an option type: "mm" for 10, 22, 65, 110 and 212, "°"
// for 31 and 40, none for any other.
QString OrderOptionUnit(int feldtyp);

// "(8.00mm - 20.00mm)".
QString OrderOptionRangeCaption(const OrderOptionInfo &info);

// The check box and the edit of a shown group.
struct OrderOptionControls
{
    bool checked = false;
    bool checkEnabled = true;
    bool editEnabled = true;
};
// Priority "5" checks the box and locks it with the edit enabled; "8"
// enables the box and, when it is not checked, disables the edit; other
// priorities keep the controls as they are.
OrderOptionControls OrderOptionControlsFor(const QString &priority, OrderOptionControls current);

// A stored value put into a group. An empty value only empties the edit
// (keepsState); -1 marks "not set": "0", box unchecked, edit disabled; any
// other value is written with the decimals of the description's step (two
// for a step other than 1, 10 or 100), box checked, edit enabled.
struct OrderOptionValue
{
    QString editText;
    bool keepsState = false;
    bool checked = false;
    bool editEnabled = false;
};
OrderOptionValue OrderOptionValueFor(const QString &storedValue, const QString &info);
