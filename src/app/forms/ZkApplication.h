#pragma once

#include <QApplication>

#include <memory>

class StartUpReading;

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

    // Waits until fontconfig's configuration has been read at the start (no
    // wait without a program's application object). A window's first text
    // would otherwise read it a second time beside the start-up thread.
    static void waitForFontConfiguration();

private:
    // the reading begins before the application object is made
    ZkApplication(int &argc, char **argv, std::unique_ptr<StartUpReading> reading);

    std::unique_ptr<StartUpReading> m_reading;
};
