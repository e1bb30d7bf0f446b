/*
 * Sets the texts of a form's controls by object name, choosing the setter by the control's type.
 * The list form looks up each key's translation and passes it on to the single form.
 */
#include "FormTexts.h"

#include "Translations.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>

void SetControlText(QWidget *root, const QString &objectName, const QString &text)
{
    QWidget *control = root->findChild<QWidget *>(objectName);
    if (!control)
        return;
    if (auto *label = qobject_cast<QLabel *>(control)) {
        label->setText(text);
    } else if (auto *button = qobject_cast<QAbstractButton *>(control)) {
        button->setText(text);
    } else if (auto *group = qobject_cast<QGroupBox *>(control)) {
        group->setTitle(text);
    } else {
        // Any other type is tried as a tab page. The search climbs because a page's direct parent
        // is the tab widget's inner stack, not the tab widget. It ends at the nearest tab widget:
        // a control that lies deeper inside a page has index -1 there and changes nothing.
        for (QWidget *parent = control->parentWidget(); parent; parent = parent->parentWidget()) {
            if (auto *tabs = qobject_cast<QTabWidget *>(parent)) {
                const int index = tabs->indexOf(control);
                if (index >= 0)
                    tabs->setTabText(index, text);
                break;
            }
        }
    }
}

void SetTranslatedTexts(QWidget *root, const QList<QPair<QString, QString>> &controlKeys)
{
    for (const auto &[name, key] : controlKeys)
        SetControlText(root, name, GetTranslation(key));
}
