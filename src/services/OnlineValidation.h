#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// What the online-validation run shows: three steps, each ending with an
// OK or a failed mark, and the answer's error list one entry a line.
class OnlineValidationView
{
public:
    virtual ~OnlineValidationView() = default;

    // The error list emptied, every mark hidden, every step waiting.
    virtual void reset() = 0;
    // Step 1 (the request), 2 (the call) or 3 (the answer) ended; its
    // waiting text is emptied.
    virtual void stepEnded(int step, bool ok) = 0;
    virtual void addLine(const QString &line) = 0;
    // Lets the window paint what changed.
    virtual void processEvents() { }
};

// The validation of the order open in the order entry by the supplier's
// public service: the request is built (step 1) and kept as VALI.XML in
// the program folder, sent to ValidateB2B_3, the answer kept as
// VALIRESU.XML (replaced only when an answer came), and its error list
// shown (step 3 fails when the list has entries). A failing call or an
// answer that cannot be read marks steps 2 and 3 failed; no message is
// shown. A failure to build or to save the request reaches the caller.
class OnlineValidation
{
public:
    explicit OnlineValidation(OnlineValidationView &view)
        : m_view(view)
    {
    }

    void run(const std::function<QString()> &buildRequest);

    static QString requestFile();
    static QString answerFile();

private:
    OnlineValidationView &m_view;
};

// The texts of the children of the answer's ValidateB2B/errorlist, each
// decoded a second time only where it was decoded once too often. Throws
// std::runtime_error for an answer that is no XML, carries a document type
// declaration or lacks either element.
QStringList ValidationErrorList(const QString &answer);
