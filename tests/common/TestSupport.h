#pragma once

#include <QByteArray>
#include <QString>

// A fixture file below tests/data.
QString testDataPath(const QString &relative);
// Where a test keeps what a reader may want to look at afterwards
// (screenshots, rendered sheets); the folder exists.
QString artifactPath(const QString &name);

QByteArray readFileBytes(const QString &path);
void writeFileBytes(const QString &path, const QByteArray &bytes);
