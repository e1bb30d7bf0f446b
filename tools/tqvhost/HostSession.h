#pragma once

#include "ControlSite.h"

#include <QMessageBox>
#include <QObject>
#include <QStringList>
#include <QTextStream>

#include <memory>

// One control in a ControlSite, driven by script commands. Each command
// prints one line per result; a failure throws (ComError or
// std::runtime_error) with the text to print.
class HostSession : public QObject
{
    Q_OBJECT

public:
    HostSession(QTextStream &out, QMessageBox::StandardButton answer);
    ~HostSession() override;

    void create(const QString &classText);
    void run(const QStringList &words);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    com::DispId memberId(const QString &nameOrId) const;
    QString memberName(com::DispId id) const;
    QString eventName(com::DispId id) const;
    void onEvent(int id, QVariantList &args);
    QWidget *widgetAt(QPoint pos) const;

    QTextStream &m_out;
    QMessageBox::StandardButton m_answer;
    std::unique_ptr<com::ControlSite> m_site;
    QStringList m_events;
    // the first value of every event, for waitfor; m_seenFrom is where the
    // next waitfor starts looking
    QList<int> m_eventNumbers;
    qsizetype m_seenFrom = 0;
    // "on NUMBER COMMAND...": commands the host's handler runs once, in the
    // order given, inside the first later event whose first value is NUMBER
    QList<QPair<int, QStringList>> m_onEvent;
    Qt::MouseButtons m_buttons = Qt::NoButton;
};

void printLine(QTextStream &out, const QString &line);
