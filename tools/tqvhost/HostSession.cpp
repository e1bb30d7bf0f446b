/*
 * Hosts one control in a ControlSite and drives it with script commands, printing the results as
 * lines. create builds the site and must come before the commands that use the control, since they
 * go through m_site directly. run carries out one command, already split into words, and throws
 * when it fails. Events of the control arrive in onEvent, which records them for later commands
 * and may call run again from inside the event. An application-wide event filter answers message
 * boxes.
 */
#include "HostSession.h"

#include "ScriptLine.h"

#include "ComInterfaces.h"
#include "ErrorInfo.h"
#include "TypeLibrary.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSaveFile>
#include <QThread>
#include <QTimer>

#include <climits>
#include <stdexcept>

using namespace com;
using namespace Qt::StringLiterals;

namespace {

// Also used for failed files and timeouts, not just wrong syntax. It does not return, so the code
// after a check can rely on the checked value.
[[noreturn]] void usage(const QString &text)
{
    throw std::runtime_error(text.toStdString());
}

} // namespace

void printLine(QTextStream &out, const QString &line)
{
    out << line << '\n';
    out.flush();
}

HostSession::HostSession(QTextStream &out, QMessageBox::StandardButton answer) : m_out(out), m_answer(answer)
{
    // On the application object the filter sees the events of all widgets, including boxes the
    // control opens itself.
    qApp->installEventFilter(this);
}

HostSession::~HostSession()
{
    // The filter goes before the control, whose teardown may still send events. The site is
    // deleted here, while the members onEvent uses still exist.
    qApp->removeEventFilter(this);
    m_site.reset();
}

bool HostSession::eventFilter(QObject *watched, QEvent *event)
{
    // a message box of the control: printed and answered, so a script never waits
    if (event->type() == QEvent::Show) {
        if (auto *box = qobject_cast<QMessageBox *>(watched)) {
            printLine(m_out, u"message box: "_s + box->text().replace(u'\n', u' '));
            QPointer<QMessageBox> guard(box);
            const auto answer = m_answer;
            // The Show event comes before a modal box runs its own event loop, so the click waits
            // for the next turn of the loop. The context object and the guard make it do nothing
            // if the box is gone by then.
            QTimer::singleShot(0, box, [guard, answer] {
                if (!guard)
                    return;
                // Null when the box lacks the wanted button, such as Yes on a box with just OK.
                // Then the default button is clicked; without one, the box is closed with the
                // answer as its result.
                QAbstractButton *b = guard->button(answer);
                if (!b)
                    b = guard->defaultButton();
                if (b)
                    b->click();
                else
                    guard->done(answer);
            });
        }
    }
    return QObject::eventFilter(watched, event);
}

void HostSession::create(const QString &classText)
{
    m_site = std::make_unique<ControlSite>();
    // Connected before the control is created, so events raised during creation are recorded too.
    connect(m_site.get(), &ControlSite::controlEvent, this, &HostSession::onEvent);
    m_site->create(classText);
    if (QWidget *w = m_site->controlWidget())
        m_site->resize(w->size().isValid() && !w->size().isEmpty() ? w->size() : w->sizeHint());
    m_site->show();
    QApplication::processEvents();
    printLine(m_out, u"created "_s + classText);
}

DispId HostSession::memberId(const QString &nameOrId) const
{
    // #12 means dispatch id 12 without a name lookup; memberName gives this form back for ids it
    // cannot name.
    if (nameOrId.startsWith(u'#')) {
        bool ok = false;
        const int id = nameOrId.mid(1).toInt(&ok);
        if (!ok)
            usage(u"bad dispatch id "_s + nameOrId);
        return id;
    }
    return m_site->idOfName(nameOrId);
}

QString HostSession::memberName(DispId id) const
{
    try {
        for (const MemberDesc &m : m_site->typeInfo().members) {
            if (m.id == id)
                return m.name;
        }
    } catch (const ComError &) {
        takeErrorInfo();
    }
    return u'#' + QString::number(id);
}

// Event names are looked up in the source interface, not in the control's own. The way there leads
// from the control's interface to a coclass that has it as default, then to that coclass's default
// source. The result is empty when a link is missing, which onEvent prints as a question mark.
QString HostSession::eventName(DispId id) const
{
    try {
        const TypeDesc &type = m_site->typeInfo();
        if (const TypeLibrary *lib = type.library) {
            for (const TypeDesc &t : lib->types) {
                if (t.kind != TypeDesc::Kind::CoClass || t.defaultInterface != type.name)
                    continue;
                if (const TypeDesc *events = lib->find(t.defaultSource)) {
                    for (const MemberDesc &m : events->members) {
                        if (m.id == id)
                            return m.name;
                    }
                }
            }
        }
    } catch (const ComError &) {
        takeErrorInfo();
    }
    return QString();
}

void HostSession::onEvent(int id, QVariantList &args)
{
    // unique_ptr clears its pointer before it deletes the site, so events raised during the
    // destructor's teardown end here.
    if (!m_site)
        return;
    QStringList shown;
    for (const QVariant &a : args)
        shown << formatValue(a);
    const QString name = eventName(id);
    m_events << u"event %1 #%2(%3)"_s.arg(name.isEmpty() ? u"?"_s : name).arg(id).arg(shown.join(u", "_s));
    bool isNumber = false;
    const int number = args.isEmpty() ? 0 : args.first().toInt(&isNumber);
    // Every recorded event gets an entry, so positions follow the order of arrival; INT_MIN fills
    // in when the first value is no number. A text such as "12" converts and counts as one.
    m_eventNumbers << (isNumber ? number : INT_MIN);
    if (!isNumber)
        return;
    // taken out first: a command may raise the same event again
    QList<QStringList> due;
    // takeAt moves the rest down, so i advances only past entries that stay. With entries for 3, 5
    // and 3, event 3 takes both 3s in order and leaves 5. Each entry works once.
    for (qsizetype i = 0; i < m_onEvent.size();) {
        if (m_onEvent[i].first == number)
            due << m_onEvent.takeAt(i).second;
        else
            ++i;
    }
    for (const QStringList &words : std::as_const(due)) {
        printLine(m_out, u"in event %1: %2"_s.arg(number).arg(words.join(u' ')));
        try {
            run(words);
        } catch (const std::exception &e) {
            // Caught here because the caller is the control raising its event, not the script. The
            // remaining due commands still run.
            printLine(m_out, u"in event %1: error %2"_s.arg(number).arg(QString::fromLocal8Bit(e.what())));
        }
    }
}

QWidget *HostSession::widgetAt(QPoint pos) const
{
    QWidget *w = m_site->childAt(pos);
    return w ? w : m_site.get();
}

void HostSession::run(const QStringList &words)
{
    if (words.isEmpty())
        return;
    const QString cmd = words[0];
    auto need = [&](int n, const char *form) {
        if (words.size() != n)
            usage(u"usage: "_s + QString::fromLatin1(form));
    };
    auto value = [](const QString &word) {
        QVariant v;
        QString error;
        if (!parseScriptValue(word, &v, &error))
            usage(error);
        return v;
    };

    if (cmd == u"set"_s) {
        need(2, "set NAME=VALUE");
        const qsizetype eq = words[1].indexOf(u'=');
        // -1 is a missing sign and 0 an empty name. Only the first = splits, so set Text=a=b gives
        // Text the value a=b.
        if (eq <= 0)
            usage(u"usage: set NAME=VALUE"_s);
        const DispId id = memberId(words[1].left(eq));
        m_site->set(id, value(words[1].mid(eq + 1)));
        printLine(m_out, u"set %1"_s.arg(memberName(id)));
    } else if (cmd == u"get"_s) {
        need(2, "get NAME");
        const DispId id = memberId(words[1]);
        printLine(m_out, u"%1 = %2"_s.arg(memberName(id), formatValue(m_site->get(id))));
    } else if (cmd == u"call"_s) {
        if (words.size() < 2)
            usage(u"usage: call NAME ARG..."_s);
        const DispId id = memberId(words[1]);
        QVariantList args;
        for (qsizetype i = 2; i < words.size(); ++i)
            args << value(words[i]);
        // Kept to find the arguments the call changed; only those are printed, counted from 1.
        const QVariantList sent = args;
        const QVariant result = m_site->call(id, args);
        printLine(m_out, u"%1 = %2"_s.arg(memberName(id), formatValue(result)));
        for (qsizetype i = 0; i < args.size(); ++i) {
            if (args[i] != sent[i])
                printLine(m_out, u"  argument %1 = %2"_s.arg(i + 1).arg(formatValue(args[i])));
        }
    } else if (cmd == u"render"_s) {
        if (words.size() != 2 && words.size() != 3)
            usage(u"usage: render FILE.png [WxH]"_s);
        if (words.size() == 3) {
            const QStringList wh = words[2].split(u'x');
            bool okW = false;
            bool okH = false;
            const int w = wh.value(0).toInt(&okW);
            const int h = wh.value(1).toInt(&okH);
            // 800x600 passes; 800 alone fails because the missing second number does not convert.
            // Each side may be 1 to 10000.
            if (wh.size() != 2 || !okW || !okH || w <= 0 || h <= 0 || w > 10000 || h > 10000)
                usage(u"bad size "_s + words[2]);
            m_site->resize(w, h);
        }
        QApplication::processEvents();
        const QImage image = m_site->grab().toImage();
        if (!image.save(words[1], "PNG"))
            usage(u"cannot write "_s + words[1]);
        printLine(m_out, u"rendered %1 %2x%3"_s.arg(words[1]).arg(image.width()).arg(image.height()));
    } else if (cmd == u"mouse"_s) {
        need(4, "mouse down|move|up X Y");
        bool okX = false;
        bool okY = false;
        const QPoint pos(words[2].toInt(&okX), words[3].toInt(&okY));
        if (!okX || !okY)
            usage(u"usage: mouse down|move|up X Y"_s);
        QEvent::Type type = QEvent::MouseMove;
        Qt::MouseButton button = Qt::NoButton;
        if (words[1] == u"down"_s) {
            type = QEvent::MouseButtonPress;
            button = Qt::LeftButton;
            // Kept between commands, so that a move after down carries the held button, as in a
            // drag. A release event no longer lists its own button as held.
            m_buttons = Qt::LeftButton;
        } else if (words[1] == u"up"_s) {
            type = QEvent::MouseButtonRelease;
            button = Qt::LeftButton;
            m_buttons = Qt::NoButton;
        } else if (words[1] != u"move"_s) {
            usage(u"usage: mouse down|move|up X Y"_s);
        }
        QWidget *target = widgetAt(pos);
        // X and Y are relative to the site. The widget under them is looked up anew for each mouse
        // command and gets the position in its own coordinates.
        const QPointF local = target->mapFrom(m_site.get(), QPointF(pos));
        QMouseEvent e(type, local, target->mapToGlobal(local), button, m_buttons, Qt::NoModifier);
        QApplication::sendEvent(target, &e);
        QApplication::processEvents();
        printLine(m_out, u"mouse %1 %2 %3"_s.arg(words[1]).arg(pos.x()).arg(pos.y()));
    } else if (cmd == u"key"_s) {
        need(2, "key TEXT");
        QVariant text = value(words[1]);
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : m_site->controlWidget();
        if (!target)
            target = m_site.get();
        // The key code is 0, so only the text tells the control which character it is. The target
        // was chosen above and stays the same for the whole text.
        for (const QChar c : text.toString()) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(target, &press);
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(target, &release);
        }
        QApplication::processEvents();
        printLine(m_out, u"key "_s + formatValue(text));
    } else if (cmd == u"wait"_s) {
        need(2, "wait MS");
        bool ok = false;
        const int ms = words[1].toInt(&ok);
        if (!ok || ms < 0)
            usage(u"usage: wait MS"_s);
        QElapsedTimer timer;
        timer.start();
        // The body runs at least once, so wait 0 still handles pending events.
        do {
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        } while (timer.elapsed() < ms);
        printLine(m_out, u"waited %1"_s.arg(ms));
    } else if (cmd == u"waitfor"_s) {
        // an event whose first value is NUMBER, after the one the previous
        // waitfor found; a session's posted events come in while it waits
        need(3, "waitfor NUMBER MS");
        bool okNumber = false;
        bool okMs = false;
        const int number = words[1].toInt(&okNumber);
        const int ms = words[2].toInt(&okMs);
        if (!okNumber || !okMs || ms < 0)
            usage(u"usage: waitfor NUMBER MS"_s);
        QElapsedTimer timer;
        timer.start();
        for (;;) {
            // With events 1, 5, 5 the first waitfor 5 stops at index 1 and the second at index 2.
            // A waitfor 1 after that no longer sees index 0.
            const qsizetype at = m_eventNumbers.indexOf(number, m_seenFrom);
            if (at >= 0) {
                m_seenFrom = at + 1;
                break;
            }
            if (timer.elapsed() >= ms)
                usage(u"no event %1 within %2 ms"_s.arg(number).arg(ms));
            QApplication::processEvents(QEventLoop::AllEvents, 10);
            // processEvents returns at once when nothing is pending; the pause keeps the loop from
            // using a full core.
            QThread::msleep(5);
        }
        printLine(m_out, u"event %1 came"_s.arg(number));
    } else if (cmd == u"on"_s) {
        // the host calls the control back from inside its event handler
        bool ok = false;
        const int number = words.value(1).toInt(&ok);
        if (words.size() < 3 || !ok)
            usage(u"usage: on NUMBER COMMAND..."_s);
        // The command is stored unchecked: a mistake in it shows only when the event comes.
        m_onEvent.append({number, words.mid(2)});
        printLine(m_out, u"on %1: %2"_s.arg(number).arg(words.mid(2).join(u' ')));
    } else if (cmd == u"events"_s) {
        need(1, "events");
        QApplication::processEvents();
        for (const QString &e : std::as_const(m_events))
            printLine(m_out, e);
        printLine(m_out, u"events: %1"_s.arg(m_events.size()));
        // Only the texts go; m_eventNumbers stays, because m_seenFrom is an index into it.
        m_events.clear();
    } else if (cmd == u"save"_s || cmd == u"load"_s || cmd == u"reset"_s) {
        auto persist = m_site->queryInterface<IPersistProperties>();
        if (cmd == u"reset"_s) {
            need(1, "reset");
            ControlSite::check(persist->InitNew(), u"reset"_s);
            printLine(m_out, u"reset"_s);
        } else if (cmd == u"save"_s) {
            need(2, "save FILE");
            QVariantMap values;
            ControlSite::check(persist->Save(&values, true), u"save"_s);
            // An existing file is replaced only at commit, so a failed save leaves the old one in
            // place.
            QSaveFile file(words[1]);
            if (!file.open(QIODevice::WriteOnly) ||
                file.write(QJsonDocument(QJsonObject::fromVariantMap(values)).toJson()) < 0 || !file.commit())
                usage(u"cannot write "_s + words[1]);
            printLine(m_out, u"saved %1 (%2 properties)"_s.arg(words[1]).arg(values.size()));
        } else {
            need(2, "load FILE");
            QFile file(words[1]);
            if (!file.open(QIODevice::ReadOnly))
                usage(u"cannot read "_s + words[1]);
            QJsonParseError parseError;
            const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parseError);
            // Text that does not parse gives a null document, so this one test covers broken files
            // as well as JSON that is not an object.
            if (!doc.isObject())
                usage(u"%1 holds no saved properties"_s.arg(words[1]));
            ControlSite::check(persist->Load(doc.object().toVariantMap()), u"load"_s);
            printLine(m_out, u"loaded %1"_s.arg(words[1]));
        }
    } else {
        usage(u"unknown command "_s + cmd);
    }
}
