/*
 * Lets a test validate a document: CheckAgainstSchema writes it to a temporary file, runs xmllint
 * on it and returns the verdict with the tool's error text.
 */
#pragma once

#include "TestSupport.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A document checked by xmllint against the hand-written schema of the
// order document in tests/data/transfer.
struct SchemaVerdict
{
    bool valid = false;
    QString errors;
};

inline QString TransferDataPath(const QString &name)
{
    return qEnvironmentVariable("ZK_TEST_DATA_DIR") + QStringLiteral("/transfer/") + name;
}

inline SchemaVerdict CheckAgainstSchema(const QByteArray &document)
{
    // Shared by all calls in the process and removed at its end; the counter gives each document
    // its own file name.
    static QTemporaryDir dir;
    static int count = 0;
    const QString file = dir.filePath(QStringLiteral("doc%1.xml").arg(++count));
    writeFileBytes(file, document);
    QProcess lint;
    lint.start(QStringLiteral("xmllint"),
               {QStringLiteral("--noout"), QStringLiteral("--schema"), TransferDataPath(QStringLiteral("b2bRezod.xsd")),
                file});
    // This is also the answer when xmllint could not be started.
    if (!lint.waitForFinished(waitCeilingMs()))
        return {false, QStringLiteral("xmllint did not end")};
    return {lint.exitStatus() == QProcess::NormalExit && lint.exitCode() == 0,
            QString::fromUtf8(lint.readAllStandardError())};
}
