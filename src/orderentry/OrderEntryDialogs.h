#pragma once

#include <QString>
#include <QStringList>

// The modal dialogs the order-entry form opens, one call each: the caller
// fills the request, the dialog runs modally, the result says how it closed
// and what was chosen. The dialogs' forms implement it (installed by the
// program's form creation); tests answer through the stand-in.

struct EasyReklaResult
{
    bool accepted = false;
    QString EasyText; // the chosen complaint text
    QString RefOrder; // the reference order typed in the dialog
};

class OrderEntryDialogs
{
public:
    virtual ~OrderEntryDialogs() = default;

    // The complaint-text dialog.
    virtual EasyReklaResult EasyRekla() = 0;
};

// Answers every dialog as cancelled, unless a test queued an answer, and
// records which dialogs were asked for.
class OrderEntryDialogsStandIn final : public OrderEntryDialogs
{
public:
    const QStringList &asked() const { return m_asked; }
    void queueEasyRekla(const EasyReklaResult &result) { m_easyRekla = result; }

    EasyReklaResult EasyRekla() override
    {
        m_asked.append(QStringLiteral("EasyRekla"));
        const EasyReklaResult result = m_easyRekla;
        m_easyRekla = {};
        return result;
    }

private:
    QStringList m_asked;
    EasyReklaResult m_easyRekla;
};
