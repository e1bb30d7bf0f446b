#pragma once

#include "MessageBox.h"

#include <QList>
#include <QString>

// Records every box the code shows and answers with the queued buttons
// (the default button once the queue is empty). Installed for its lifetime.
class FakeMessageBox final : public MessageBox
{
public:
    struct Shown
    {
        Icon icon;
        QString caption;
        QString text;
        int buttons;
    };

    FakeMessageBox();
    ~FakeMessageBox() override;

    void queueAnswer(int button) { m_answers.append(button); }
    const QList<Shown> &shown() const { return m_shown; }
    void clear() { m_shown.clear(); }

    int ask(Icon icon, const QString &caption, const QString &text, int buttons, int defaultButton) override;

private:
    QList<int> m_answers;
    QList<Shown> m_shown;
    MessageBox *m_previous;
};
