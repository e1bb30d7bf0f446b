#pragma once

#include "TracerOMA.h"

#include <QByteArray>
#include <QList>
#include <QPair>

// What sets one tracer-led OMA driver apart from the others.
struct OmaMemberRules
{
    int readTotalTenths = 10; // each port read waits at most this long
    bool refusesTestMode = true; // -3 before any port is opened
    // checks CancelRequested after each message and reports no event of
    // its own for -9
    bool quietCancel = false;
    int eventOffset = 0; // added to the exchange events 10 to 13
    int notFsCode = -30; // a message that does not begin with FS
    bool protocolTexts = false; // "Syntax error %d in OMA protokoll ..." instead of "Error in OMA prot %d"
    QByteArray prompt = "Please press <START> on tracer.";
};

// The session of the OMA tracers that lead the exchange: the tracer sends a
// request or an answer, the host replies, until the tracer sends the traced
// shape. The member drivers differ in their rules and a few habits, which
// they add by overriding the hooks below.
class OmaSession : public TracerOMA
{
public:
    using Lines = QList<QPair<QByteArray, QByteArray>>;

    // 0 with the trace answer in Buffer, -9 cancelled, another negative
    // number on failure; the port is closed on every way out.
    int Trace() override;

protected:
    explicit OmaSession(const OmaMemberRules &rules);

    // Runs the exchange and returns the trace answer.
    virtual QByteArray exchange();
    virtual QByteArray nextMessage();
    virtual void startExchange() {}
    virtual void beforeFrame() {}
    virtual void afterPortSetup() {}
    virtual void afterExchange() {}
    virtual void beforeReceive() {}
    virtual void afterReceive(const QByteArray &) {}
    virtual void beforeFeed() {}
    virtual void onSyntaxError() {}
    virtual void onReady() {}
    virtual void beforeJobAnswer() {}
    virtual bool endsAfterEveryMessage() const { return false; }
    virtual bool promptWanted() const { return true; }

    virtual QByteArray jobAns() const { return "TRC"; }
    virtual QByteArray closingAns() const { return "TRC"; }
    virtual QByteArray iniSessionAns() const { return "INI"; }
    virtual Lines jobFormats() const = 0;
    virtual Lines iniFormats() const = 0;

    QByteArray failureText(int code) const;

    OmaMemberRules m_rules;
};
