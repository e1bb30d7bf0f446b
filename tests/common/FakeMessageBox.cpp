/*
 * Puts itself in place of the installed message box and restores the previous one at the end, so
 * nested fakes must end in reverse order.
 */
#include "FakeMessageBox.h"

FakeMessageBox::FakeMessageBox()
    : m_previous(MessageBox::installed())
{
    MessageBox::install(this);
}

FakeMessageBox::~FakeMessageBox()
{
    MessageBox::install(m_previous);
}

int FakeMessageBox::ask(Icon icon, const QString &caption, const QString &text, int buttons, int defaultButton)
{
    m_shown.append({icon, caption, text, buttons});
    if (m_answers.isEmpty())
        return defaultButton;
    return m_answers.takeFirst();
}
