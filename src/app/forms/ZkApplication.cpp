/*
 * Runs the Qt application with a start-up reading beside it and turns exceptions from event
 * handlers into message boxes.
 */
#include "ZkApplication.h"

#include "DbError.h"
#include "IoError.h"
#include "MessageBox.h"
#include "StartUpReading.h"

using namespace Qt::StringLiterals;

namespace {

void report(const QString &text)
{
    MessageBox::error(u"ZK4Connect"_s, text);
}

} // namespace

// Delegating creates the reading as an argument, hence before the QApplication base is
// constructed.
ZkApplication::ZkApplication(int &argc, char **argv)
    : ZkApplication(argc, argv, std::make_unique<StartUpReading>())
{
}

ZkApplication::ZkApplication(int &argc, char **argv, std::unique_ptr<StartUpReading> reading)
    : QApplication(argc, argv), m_reading(std::move(reading))
{
    m_reading->applicationMade();
}

ZkApplication::~ZkApplication()
{
    // Released while the QApplication base still exists.
    m_reading.reset();
}

void ZkApplication::waitForFontConfiguration()
{
    // The cast gives null for a missing or plain application object.
    if (const auto *application = qobject_cast<ZkApplication *>(QCoreApplication::instance()))
        application->m_reading->waitForFontConfiguration();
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
    // The failed event counts as not handled.
    return false;
}
