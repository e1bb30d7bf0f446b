/*
 * File and timeout helpers for the tests, steered by environment variables read at each call.
 * Reading and writing throw on failure, so a missing fixture cannot pass for an empty one.
 */
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

QString testDataPath(const QString &relative)
{
    return QDir(qEnvironmentVariable("ZK_TEST_DATA_DIR")).filePath(relative);
}

QString artifactPath(const QString &name)
{
    QString dir = qEnvironmentVariable("ZK_TEST_ARTIFACT_DIR");
    if (dir.isEmpty())
        dir = QDir::tempPath();
    QDir().mkpath(dir);
    return QDir(dir).filePath(name);
}

double testTimeoutScale()
{
    bool ok = false;
    const double scale = qEnvironmentVariable("ZK_TEST_TIMEOUT_SCALE").toDouble(&ok);
    // An unset or unreadable value counts as 1, and so does one below 1: the scale can only
    // lengthen waits. With 2.5 the default ceiling of 30000 ms becomes 75000, with 0.5 it stays
    // 30000.
    return ok && scale >= 1 ? scale : 1.0;
}

int waitCeilingMs(int baseMs)
{
    return int(baseMs * testTimeoutScale());
}

QByteArray readFileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return file.readAll();
}

void writeFileBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}
