/*
 * Uses the shared session's hooks to report its progress as events numbered 199, and picks the
 * announced formats by tracer type. Cancelling raises no event of its own.
 */
#pragma once

#include "OmaSession.h"

// Tracer types 36, 37, 38, 39, 96 and 136. Every message is read into a
// fresh data set, so each reply sees only the message it answers.
class eTess : public OmaSession
{
public:
    eTess()
        : OmaSession({.quietCancel = true})
    {
    }

protected:
    void beforeFrame() override { Message(199, "eTess::GetForm"); }
    // Not reached when the exchange throws or the values do not decode, so this event appears only
    // after a readable trace answer.
    void afterExchange() override { Message(199, "eTess::GetForm past session"); }
    void startExchange() override
    {
        TestMode = false;
        Message(199, "eTess::Session");
    }
    void beforeReceive() override { Message(199, "eTess::Session before getMessage"); }
    void afterReceive(const QByteArray &) override { Message(199, "eTess::Session past getMessage"); }
    // Has to come before the feed: the reply is built from DataSet afterwards, and the last
    // message's data must stay for GetShape.
    void beforeFeed() override { DataSet.reset(); }
    void onSyntaxError() override { Message(199, "eTess::Session SyntaxError"); }
    void onReady() override { Message(199, "eTess::Session ready"); }
    QByteArray jobAns() const override { return DataSet.requestText; }
    QByteArray closingAns() const override { return DataSet.requestText; }
    Lines jobFormats() const override { return formats(); }
    Lines iniFormats() const override { return formats(); }

private:
    Lines formats() const
    {
        Lines lines;
        if (TracerTyp == 39)
            lines = {{"TRCFMT", "1;800;E;B"}, {"ZFMT", "1;200;E;B"}};
        else
            lines = {{"TRCFMT", "4;800;E;B"}, {"ZFMT", "4;200;E;B"}};
        // Type 38 sends the two format 4 lines and this third one.
        if (TracerTyp == 38)
            lines.append(qMakePair(QByteArray("DRLFMT"), QByteArray("C")));
        return lines;
    }
};
