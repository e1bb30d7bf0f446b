/*
 * Shows a QMessageBox over the active window and blocks until it is answered. ask turns the button
 * bits and the icon into Qt's values through the two toQt overloads, and finds the bit to return
 * by comparing Qt's answer with the same conversions.
 */
#include "WidgetMessageBox.h"

#include <QApplication>
#include <QMessageBox>

namespace {

QMessageBox::StandardButton toQt(int button)
{
    switch (button) {
    case MessageBox::Ok: return QMessageBox::Ok;
    case MessageBox::Cancel: return QMessageBox::Cancel;
    case MessageBox::Yes: return QMessageBox::Yes;
    case MessageBox::No: return QMessageBox::No;
    case MessageBox::Abort: return QMessageBox::Abort;
    case MessageBox::Retry: return QMessageBox::Retry;
    case MessageBox::Ignore: return QMessageBox::Ignore;
    default: return QMessageBox::NoButton;
    }
}

QMessageBox::Icon toQt(MessageBox::Icon icon)
{
    switch (icon) {
    case MessageBox::Icon::Information: return QMessageBox::Information;
    case MessageBox::Icon::Warning: return QMessageBox::Warning;
    case MessageBox::Icon::Critical: return QMessageBox::Critical;
    case MessageBox::Icon::Question: return QMessageBox::Question;
    case MessageBox::Icon::None: break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

int WidgetMessageBox::ask(Icon icon, const QString &caption, const QString &text, int buttons, int defaultButton)
{
    QMessageBox box(toQt(icon), caption, text, QMessageBox::NoButton, QApplication::activeWindow());
    // Doubling b visits one bit at a time from Ok up to Ignore, so a button must have a single bit
    // in that range to be offered.
    for (int b = Ok; b <= Ignore; b <<= 1) {
        if (buttons & b)
            box.addButton(toQt(b));
    }
    box.setDefaultButton(toQt(defaultButton));
    const int answer = box.exec();
    for (int b = Ok; b <= Ignore; b <<= 1) {
        if (answer == toQt(b))
            return b;
    }
    // Reached when the answer matches none of the buttons above: Cancel if it was offered,
    // otherwise the default button.
    return (buttons & Cancel) ? int(Cancel) : defaultButton;
}
