/*
 * Finds the controls of an order option by their composed names and fills them from the catalogue
 * lookup. ShowOrderOption has to run before ShowOrderOptionValue, because it leaves the option's
 * description in the hidden label from which the second one reads how to present a stored value.
 * Both use the controls without a null check, so a group should pass isComplete first.
 */
#include "OrderOptionGroup.h"

#include "CatalogueLookups.h"
#include "OrderOptionDisplay.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QVariant>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {

// The control's own enabled state, whatever its parents' (the panel may be
// hidden or disabled while the group is filled).
bool ownEnabled(const QWidget *control)
{
    // isEnabled would also be false under a disabled parent. Written back by ShowOrderOption, that
    // would disable the control itself, and it would stay so after the parent is enabled again.
    return !control->testAttribute(Qt::WA_ForceDisabled);
}

} // namespace

OrderOptionGroup OrderOptionGroup::find(const QWidget *form, const QString &side, const QString &option)
{
    // Side "R" and option "HSA" give "_R_HSA_99", so the panel looked for is "PA_R_HSA_99".
    const QString suffix = u'_' + side + u'_' + option + u"_99"_s;
    OrderOptionGroup group;
    group.panel = form->findChild<QWidget *>(u"PA"_s + suffix);
    group.nameLabel = form->findChild<QLabel *>(u"LN"_s + suffix);
    group.rangeLabel = form->findChild<QLabel *>(u"LB"_s + suffix);
    group.infoLabel = form->findChild<QLabel *>(u"DATA"_s + suffix);
    group.checkBox = form->findChild<QCheckBox *>(u"CB"_s + suffix);
    group.edit = form->findChild<QLineEdit *>(u"ED"_s + suffix);
    return group;
}

bool OrderOptionGroup::isComplete() const
{
    return panel && nameLabel && rangeLabel && infoLabel && checkBox && edit;
}

void ShowOrderOption(DbConnection &mainCatalogue, DbConnection &completeFrame, const QString &lensCode,
                     const QString &sf6Id, const OrderOptionGroup &group)
{
    // Hidden before the lookup, so the panel stays hidden both when the lens does not ask for the
    // option and when the lookup throws.
    group.panel->hide();
    const QVariant tag = group.panel->property(OrderOptionTagProperty);
    for (QWidget *control : std::initializer_list<QWidget *>{group.nameLabel, group.rangeLabel, group.infoLabel,
                                                             group.checkBox, group.edit})
        control->setProperty(OrderOptionTagProperty, tag);

    const QString info = GetOrderOptionInfo(mainCatalogue, completeFrame, lensCode, tag.toInt(), sf6Id);
    // Set even when empty, so that no description of an earlier lens remains in the label.
    group.infoLabel->setText(info);
    if (info.isEmpty())
        return;
    const OrderOptionInfo option = ParseOrderOptionInfo(info);
    group.panel->show();
    group.nameLabel->setText(option.name);

    OrderOptionControls controls;
    // The present state goes in with the priority, and whatever comes back is written to the
    // controls in full.
    controls.checked = group.checkBox->isChecked();
    controls.checkEnabled = ownEnabled(group.checkBox);
    controls.editEnabled = ownEnabled(group.edit);
    controls = OrderOptionControlsFor(option.priority, controls);
    group.checkBox->setChecked(controls.checked);
    group.checkBox->setEnabled(controls.checkEnabled);
    group.edit->setEnabled(controls.editEnabled);

    group.rangeLabel->setText(OrderOptionRangeCaption(option));
}

void ShowOrderOptionValue(const QString &storedValue, QLineEdit *edit, QCheckBox *checkBox, const QLabel *infoLabel)
{
    const OrderOptionValue value = OrderOptionValueFor(storedValue, infoLabel->text());
    edit->setText(value.editText);
    // Only the edit's text changes in this case; check box and enabled state stay as
    // ShowOrderOption left them.
    if (value.keepsState)
        return;
    checkBox->setChecked(value.checked);
    edit->setEnabled(value.editEnabled);
}
