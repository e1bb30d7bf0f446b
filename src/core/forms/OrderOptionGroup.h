#pragma once

#include <QString>

class DbConnection;
class QCheckBox;
class QLabel;
class QLineEdit;
class QWidget;

// One order-option group of the order form's free individual-parameter tab
// "99": the panel PA_<side>_<option>_99 with the name label LN_, the range
// label LB_, the hidden description label DATA_, the check box CB_ and the
// edit ED_. Each control keeps the option type in its integer property
// "Tag", the panel's being set by the form.
struct OrderOptionGroup
{
    QWidget *panel = nullptr;
    QLabel *nameLabel = nullptr;
    QLabel *rangeLabel = nullptr;
    QLabel *infoLabel = nullptr;
    QCheckBox *checkBox = nullptr;
    QLineEdit *edit = nullptr;

    // The group of a side ("R", "L") and option ("HSA", "PD", "VNW", "PL",
    // "FSW", "OBJ", "INS") among the children of the form; controls it
    // lacks stay null.
    static OrderOptionGroup find(const QWidget *form, const QString &side, const QString &option);
    bool isComplete() const;
};

// The name of the integer property that holds a control's option type.
inline constexpr char OrderOptionTagProperty[] = "Tag";

// Fills the group for the lens: the panel is hidden, and shown again with
// name, range, check box and edit set when the lens asks for the option of
// the panel's Tag (GetOrderOptionInfo). Throws DbError.
void ShowOrderOption(DbConnection &mainCatalogue, DbConnection &completeFrame, const QString &lensCode,
                     const QString &sf6Id, const OrderOptionGroup &group);

// Puts a stored value into the group's edit and check box, with the
// decimals of the step in the description label.
void ShowOrderOptionValue(const QString &storedValue, QLineEdit *edit, QCheckBox *checkBox, const QLabel *infoLabel);
