#pragma once

#include "MessageBox.h"

// The message boxes of the running program, shown over the active window.
class WidgetMessageBox final : public MessageBox
{
public:
    int ask(Icon icon, const QString &caption, const QString &text, int buttons, int defaultButton) override;
};
