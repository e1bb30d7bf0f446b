#pragma once

#include <QApplication>

#include <future>

// The program's application object. An error that escapes an event handler
// (a database or file error) is shown to the operator in a message box, and
// the program goes on.
class ZkApplication : public QApplication
{
    Q_OBJECT

public:
    ZkApplication(int &argc, char **argv);
    // Waits for the fonts and pictures read at the start (a program that
    // ends at once, a second instance, would take Qt away under them).
    ~ZkApplication() override;

    bool notify(QObject *receiver, QEvent *event) override;

private:
    std::future<void> m_warmUp;
};
