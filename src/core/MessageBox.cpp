/*
 * Passes questions to the installed box, or answers them itself when there is none. The
 * convenience methods all go through show(), which settles the buttons and the default before the
 * box is asked.
 */
#include "MessageBox.h"

namespace {

MessageBox *installedBox = nullptr;

int firstButton(int buttons)
{
    // Walks the bits upwards: for Yes | No (0xC) it passes 0x1 and 0x2 and returns Yes (0x4).
    for (int b = MessageBox::Ok; b <= MessageBox::Ignore; b <<= 1) {
        if (buttons & b)
            return b;
    }
    return MessageBox::Ok;
}

} // namespace

void MessageBox::install(MessageBox *box)
{
    installedBox = box;
}

MessageBox *MessageBox::installed()
{
    return installedBox;
}

int MessageBox::show(Icon icon, const QString &caption, const QString &text, int buttons, int defaultButton)
{
    if (buttons == NoButton)
        buttons = Ok;
    // A default that is not among the buttons is replaced, so an unattended answer is one the
    // caller offered.
    if (defaultButton == NoButton || !(buttons & defaultButton))
        defaultButton = firstButton(buttons);
    if (!installedBox)
        return defaultButton;
    return installedBox->ask(icon, caption, text, buttons, defaultButton);
}

void MessageBox::information(const QString &caption, const QString &text)
{
    show(Icon::Information, caption, text, Ok);
}

void MessageBox::warning(const QString &caption, const QString &text)
{
    show(Icon::Warning, caption, text, Ok);
}

void MessageBox::error(const QString &caption, const QString &text)
{
    show(Icon::Critical, caption, text, Ok);
}

bool MessageBox::question(const QString &caption, const QString &text, bool defaultYes)
{
    return show(Icon::Question, caption, text, Yes | No, defaultYes ? Yes : No) == Yes;
}
