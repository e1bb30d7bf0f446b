#include "LazyComboBox.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionComboBox>

namespace {

// The events that mean the operator is about to type or pick.
bool needsCompleter(QEvent::Type type)
{
    return type == QEvent::FocusIn || type == QEvent::KeyPress || type == QEvent::InputMethod
           || type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick;
}

// One stand-in for the lists made without one of their own; it belongs to
// the application object, so it outlives every window.
QCompleter *sharedStandIn()
{
    static QPointer<QCompleter> standIn;
    if (!standIn)
        standIn = new QCompleter(QCoreApplication::instance());
    return standIn;
}

} // namespace

LazyComboBox::LazyComboBox(QCompleter *standIn, QWidget *parent)
    : QComboBox(parent)
{
    auto *edit = new QLineEdit(this);
    edit->setPalette(palette());
    // a line edit that has a completer keeps it: Qt makes none of its own
    edit->setCompleter(standIn);
    standIn->setWidget(nullptr);
    // makes the list editable, as setEditable(true) does, without the
    // drop-down's view (made in showPopup)
    setLineEdit(edit);
    edit->installEventFilter(this);
}

LazyComboBox::LazyComboBox(QWidget *parent)
    : LazyComboBox(sharedStandIn(), parent)
{
}

void LazyComboBox::makeCompleter()
{
    if (m_ownCompleter || !lineEdit())
        return;
    m_ownCompleter = true;
    // the completer Qt gives an editable combo box
    auto *completer = new QCompleter(model(), lineEdit());
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setCompletionMode(QCompleter::InlineCompletion);
    completer->setCompletionColumn(modelColumn());
    setCompleter(completer);
}

void LazyComboBox::showPopup()
{
    makeCompleter();
    if (!m_popupMade) {
        m_popupMade = true;
        // what setEditable(true) does to the view under a style whose lists drop down as popups
        QStyleOptionComboBox option;
        initStyleOption(&option);
        option.editable = false;
        if (isEditable() && style()->styleHint(QStyle::SH_ComboBox_Popup, &option, this))
            view()->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        if (m_popupMinimumWidth > 0)
            view()->setMinimumWidth(m_popupMinimumWidth);
    }
    QComboBox::showPopup();
}

bool LazyComboBox::event(QEvent *event)
{
    if (needsCompleter(event->type()))
        makeCompleter();
    return QComboBox::event(event);
}

bool LazyComboBox::eventFilter(QObject *watched, QEvent *event)
{
    // keys and clicks sent to the line edit itself
    if (watched == lineEdit() && needsCompleter(event->type()))
        makeCompleter();
    return QComboBox::eventFilter(watched, event);
}
