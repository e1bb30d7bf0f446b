#include "WidgetsWhenShown.h"

#include "Init.h"
#include "MessageBox.h"
#include "Translations.h"

#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QVBoxLayout>
#include <QWidget>

#include <exception>

using namespace Qt::StringLiterals;

WidgetsWhenShown::WidgetsWhenShown(QWidget *form, std::function<void()> make)
    : QObject(form)
    , m_form(form)
    , m_make(std::move(make))
{
    form->installEventFilter(this);
}

bool WidgetsWhenShown::ensure()
{
    if (m_state != State::Waiting)
        return m_state == State::Made;
    m_state = State::Making;
    m_form->removeEventFilter(this);
    // a size the form's caller gave it before holds over the designer form's
    const bool resized = m_form->testAttribute(Qt::WA_Resized);
    const QSize size = m_form->size();
    try {
        m_make();
        if (resized)
            m_form->resize(size);
        m_state = State::Made;
    } catch (const std::exception &error) {
        fail(QString::fromLocal8Bit(error.what()));
    }
    return m_state == State::Made;
}

void WidgetsWhenShown::fail(const QString &detail)
{
    m_state = State::Failed;
    const QString name = m_form->objectName();
    WriteLogAlways(u"Forms"_s, u"The widgets of %1 could not be made: %2"_s.arg(name, detail));
    QString text;
    try {
        text = GetTranslation(u"FORMS_MSG_NOTMADE"_s);
    } catch (const std::exception &) {
        // the message below says enough without its translation
    }
    if (text.isEmpty() || text == NoTranslation)
        text = u"This window could not be built."_s;
    text.append(u"\n\n"_s).append(detail);
    // the form shows the message where its widgets would be
    for (QWidget *child : m_form->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        child->hide();
    auto *message = new QLabel(text, m_form);
    message->setObjectName(u"WidgetsNotMade"_s);
    message->setWordWrap(true);
    message->setMargin(12);
    QLayout *layout = m_form->layout();
    if (!layout)
        layout = new QVBoxLayout(m_form);
    layout->addWidget(message);
    // told once the form's showing is done, not from inside it
    QMetaObject::invokeMethod(
        this, [this, text] { MessageBox::warning(m_form->windowTitle(), text); }, Qt::QueuedConnection);
}

bool WidgetsWhenShown::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_form)
        return false;
    // Qt asks every new widget to be polished on the next pass of the event
    // loop; the form is polished when it is first shown instead
    if (event->type() == QEvent::PolishRequest)
        return true;
    if (event->type() == QEvent::Polish)
        ensure();
    return false;
}
