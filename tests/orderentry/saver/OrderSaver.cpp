// zk_order_saver sqlite FILE LENSFILE COUNT WORKER
// zk_order_saver mysql DATABASE LENSDATABASE COUNT WORKER
//
// Saves COUNT new orders from an order entry on the orders and lens
// databases (commission WORKER and the order's index, both lenses chosen by
// name) and prints each number it got on a line
// of its own. Exit code 0 when every order was stored.

#include "ControlStore.h"
#include "DbConnection.h"
#include "DbError.h"
#include "Init.h"
#include "OrderEntry.h"
#include "OrderSaving.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTextStream>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 6)
        return 2;
    const auto settingsOf = [&](const QString &target) {
        DbSettings settings;
        if (args[1] == u"mysql"_s) {
            settings.engine = DbEngine::MySQL;
            settings.hostName = u"localhost"_s;
            settings.userName = u"root"_s;
            settings.databaseName = target;
        } else {
            settings.fileName = target;
        }
        return settings;
    };
    const int count = args[4].toInt();
    const QString worker = args[5];
    QTemporaryDir dir;
    Init::ProgramDir = dir.path();
    QTextStream out(stdout);
    try {
        DbConnection orders(settingsOf(args[2])), lenses(settingsOf(args[3]));
        orders.open();
        lenses.open();
        OrderEntryContext context;
        context.orders = &orders;
        context.lensCatalogue = &lenses;
        context.translate = [](const QString &key) { return key; };
        context.translationsOfKey = [](const QString &key) { return QStringList{key}; };
        OrderEntry entry(context);
        ControlStore &c = entry.controls();
        for (int i = 0; i < count; ++i) {
            entry.state().Modus = 0;
            for (const QString &box : {u"RGlascode"_s, u"LGlascode"_s}) {
                c.setText(box, u"Einstärken 1.6 Mineral"_s);
                c.operatorEvent(ControlStore::Event::Exit, box);
            }
            c.setText(u"kommtext"_s, worker);
            c.setText(u"EndKundenName"_s, QString::number(i));
            c.setText(u"RSphaere"_s, u"-1.25"_s);
            c.setText(u"LSphaere"_s, QString::number(i));
            if (entry.saving().SaveOrder(false) != OrderSaving::Result::Saved)
                return 1;
            out << c.text(u"Auftnr"_s) << Qt::endl;
        }
    } catch (const DbError &error) {
        QTextStream(stderr) << error.message() << Qt::endl;
        return 1;
    }
    return 0;
}
