#include "ZkApplication.h"

#include "DbError.h"
#include "IoError.h"
#include "MessageBox.h"

using namespace Qt::StringLiterals;

namespace {

void report(const QString &text)
{
    MessageBox::error(u"ZK4Connect"_s, text);
}

} // namespace

ZkApplication::ZkApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
}

bool ZkApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const DbError &error) {
        report(error.message());
    } catch (const IoError &error) {
        report(error.message());
    } catch (const std::exception &error) {
        report(QString::fromLocal8Bit(error.what()));
    }
    return false;
}
