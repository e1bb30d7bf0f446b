#pragma once

#include <QApplication>

// The program's application object. An error that escapes an event handler
// (a database or file error) is shown to the operator in a message box, and
// the program goes on.
class ZkApplication : public QApplication
{
    Q_OBJECT

public:
    ZkApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;
};
