// Prepares a demo program folder:
//   zk4demo FOLDER [ORDERS] [--supplier-answers DIR]
//
// Creates (or checks) the four databases of the folder's ZK4.INI, imports
// a small lens catalogue when the lens catalogue is empty and, when
// AUFTRAEGE is empty, stores the demo orders (or ORDERS generated ones).
// With --supplier-answers, writes the supplier stand-in's demo answers
// (the status changes of the sent demo orders) into DIR. Writes the supplier
// frame database with its standard shapes into the brand's folder.
#include "DbError.h"
#include "DemoCatalogue.h"
#include "DemoFrameDatabase.h"
#include "DemoOrders.h"
#include "DemoSupplierAnswers.h"
#include "Init.h"
#include "MainDatabases.h"
#include "OrderNumbers.h"
#include "TIniFile.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QSysInfo>
#include <QTextStream>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    QString answers;
    const qsizetype option = args.indexOf(u"--supplier-answers"_s);
    if (option > 0) {
        answers = args.value(option + 1);
        args.remove(option, std::min<qsizetype>(2, args.size() - option));
    }
    if (args.size() < 2 || (option > 0 && answers.isEmpty())) {
        QTextStream(stderr) << "usage: zk4demo FOLDER [ORDERS] [--supplier-answers DIR]\n";
        return 2;
    }
    const QString folder = QDir(args.at(1)).absolutePath();
    // the log names the workstation as the program does
    if (qEnvironmentVariableIsEmpty("COMPUTERNAME"))
        qputenv("COMPUTERNAME", QSysInfo::machineHostName().toLocal8Bit());
    Init::ProgramDir = folder;
    Init::IniFile = std::make_unique<TIniFile>(folder + u"/ZK4.INI"_s);
    Init::ConfigName = Init::IniFile->ReadString(u"MAIN"_s, u"Config"_s, u"NORVA"_s);
    Init::DbProvider = Init::IniFile->ReadString(u"MAIN"_s, u"DBPROVIDER"_s, u"SQLITE"_s);
    QDir(folder).mkpath(Init::ConfigName);
    try {
        MainDatabases databases;
        databases.openAndCheck();
        QString error;
        if (!ImportDemoCatalogue(databases.lensData6, folder, &error)) {
            QTextStream(stderr) << "the demo catalogue was not imported: " << error << '\n';
            return 1;
        }
        if (GetMaxOrderNumber(databases.orders, u"AUFTRAEGE"_s) == 0) {
            const QDate today = QDate::currentDate();
            const int count = args.size() > 2 ? args.at(2).toInt() : 0;
            InsertDemoOrders(databases.orders, count > 0 ? ManyDemoOrders(count, today) : DemoOrders(today));
        }
        if (!answers.isEmpty())
            WriteDemoSupplierAnswers(answers, QDate::currentDate());
        WriteDemoFrameDatabase(QDir(folder).filePath(Init::ConfigName));
    } catch (const DbError &error) {
        QTextStream(stderr) << error.message() << '\n';
        return 1;
    } catch (const std::runtime_error &error) {
        QTextStream(stderr) << error.what() << '\n';
        return 1;
    }
    return 0;
}
