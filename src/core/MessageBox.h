#pragma once

#include <QString>

// Message boxes shown to the operator. Logic code asks through this seam;
// the program installs the widget implementation at start, tests install a
// fake whose answers they set. With nothing installed (a program without
// windows), the default button is the answer.
class MessageBox
{
public:
    enum class Icon { None, Information, Warning, Critical, Question };
    enum Button : int {
        NoButton = 0,
        Ok = 0x1,
        Cancel = 0x2,
        Yes = 0x4,
        No = 0x8,
        Abort = 0x10,
        Retry = 0x20,
        Ignore = 0x40,
    };

    virtual ~MessageBox() = default;
    // Shows the box and returns the button that closed it.
    virtual int ask(Icon icon, const QString &caption, const QString &text, int buttons, int defaultButton) = 0;

    // nullptr removes the installed box; the caller keeps ownership.
    static void install(MessageBox *box);
    static MessageBox *installed();

    static int show(Icon icon, const QString &caption, const QString &text, int buttons = Ok,
                    int defaultButton = NoButton);
    static void information(const QString &caption, const QString &text);
    static void warning(const QString &caption, const QString &text);
    static void error(const QString &caption, const QString &text);
    // True when the operator answers Yes.
    static bool question(const QString &caption, const QString &text, bool defaultYes = true);
};
