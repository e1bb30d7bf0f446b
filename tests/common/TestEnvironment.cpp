#include "TestEnvironment.h"

#include "TestEnv.h"

#include <QByteArray>
#include <QtGlobal>

void applyTestEnvironment()
{
    // ZK_TEST_LOCALE runs the tests under another locale of the C library
    // (scripts/test-locale: de_AT.UTF-8), in place of the fixed C.UTF-8
    const QByteArray locale = qgetenv("ZK_TEST_LOCALE");
    for (const char *const *entry = kTestEnvironment; *entry; ++entry) {
        const QByteArray pair(*entry);
        const qsizetype eq = pair.indexOf('=');
        const QByteArray name = pair.left(eq);
        if (name == "QT_QPA_PLATFORM" && !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            continue;
        if ((name == "LC_ALL" || name == "LANG") && !locale.isEmpty()) {
            qputenv(name.constData(), locale);
            continue;
        }
        qputenv(name.constData(), pair.mid(eq + 1));
    }
}
