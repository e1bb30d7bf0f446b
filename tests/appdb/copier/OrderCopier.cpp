// zk_order_copier sqlite FILE AUFTNR COUNT
// zk_order_copier mysql DATABASE AUFTNR COUNT
//
// Copies the order COUNT times as the order list's copy action does and
// prints each new number on a line of its own. Exit code 0 when every copy
// was stored.

#include "DbConnection.h"
#include "DbError.h"
#include "OrderActions.h"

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
    const int auftnr = args[3].toInt();
    const int count = args[4].toInt();
    QTextStream out(stdout);
    try {
        DbConnection orders(settings);
        orders.open();
        OrderActions actions(orders, {});
        for (int i = 0; i < count; ++i) {
            const std::optional<int> number = actions.copy(false, auftnr);
            if (!number)
                return 1;
            out << *number << Qt::endl;
        }
    } catch (const DbError &error) {
        QTextStream(stderr) << error.message() << Qt::endl;
        return 1;
    }
    return 0;
}
