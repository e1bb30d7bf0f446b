// zk_order_drawer sqlite FILE COUNT WORKER
// zk_order_drawer mysql DATABASE COUNT WORKER
//
// Stores COUNT orders with LIEFERANT = WORKER through the order-number
// insert and prints each number it got on a line of its own. Exit code 0
// when every order was stored.

#include "DbConnection.h"
#include "DbError.h"
#include "OrderNumbers.h"

#include <QCoreApplication>
#include <QTextStream>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5)
        return 2;
    DbSettings settings;
    if (args[1] == u"mysql"_s) {
        settings.engine = DbEngine::MySQL;
        settings.hostName = u"localhost"_s;
        settings.userName = u"root"_s;
        settings.databaseName = args[2];
    } else {
        settings.fileName = args[2];
    }
    const int count = args[3].toInt();
    QTextStream out(stdout);
    try {
        DbConnection orders(settings);
        orders.open();
        for (int i = 0; i < count; ++i) {
            const int number = InsertOrderWithNextNumber(
                orders, {{u"LIEFERANT"_s, args[4]}, {u"KOMMNR"_s, QString::number(i)}, {u"STATUS"_s, u"O"_s}});
            out << number << Qt::endl;
        }
    } catch (const DbError &error) {
        QTextStream(stderr) << error.message() << Qt::endl;
        return 1;
    }
    return 0;
}
