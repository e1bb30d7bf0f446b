#include "TestEnvironment.h"

#include "TestEnv.h"

#include <QByteArray>
#include <QtGlobal>

#include <cstddef>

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

#if defined(__SANITIZE_THREAD__)
// ThreadSanitizer reads its options before main(), so the test environment
// above comes too late for the test program itself (the programs it starts
// inherit it): the same options, built in.
extern "C" __attribute__((no_sanitize("thread"))) const char *__tsan_default_options()
{
    // called while the runtime starts: no library function yet
    static const char prefix[] = "TSAN_OPTIONS=";
    for (const char *const *entry = kTestEnvironment; *entry; ++entry) {
        std::size_t i = 0;
        while (prefix[i] && (*entry)[i] == prefix[i])
            ++i;
        if (!prefix[i])
            return *entry + i;
    }
    return "";
}
#endif
