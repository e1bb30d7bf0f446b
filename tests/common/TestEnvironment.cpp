#include "TestEnvironment.h"

#include "TestEnv.h"

#include <QByteArray>
#include <QtGlobal>

void applyTestEnvironment()
{
    for (const char *const *entry = kTestEnvironment; *entry; ++entry) {
        const QByteArray pair(*entry);
        const qsizetype eq = pair.indexOf('=');
        const QByteArray name = pair.left(eq);
        if (name == "QT_QPA_PLATFORM" && !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            continue;
        qputenv(name.constData(), pair.mid(eq + 1));
    }
}
