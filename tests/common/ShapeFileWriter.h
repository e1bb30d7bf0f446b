#pragma once

// Shape files as other systems write them, made by tests/common/
// shape_file_writer.py (see its head for the dialects and the tables).

#include "TestSupport.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryFile>

#include <gtest/gtest.h>

inline bool RunShapeFileWriter(const QStringList &arguments)
{
    QProcess writer;
    writer.start(QStringLiteral("/usr/bin/python3"),
        QStringList{qEnvironmentVariable("ZK_TEST_SOURCE_DIR") + QStringLiteral("/tests/common/shape_file_writer.py")} + arguments);
    if (!writer.waitForFinished(waitCeilingMs()) || writer.exitStatus() != QProcess::NormalExit
        || writer.exitCode() != 0) {
        ADD_FAILURE() << "shape_file_writer.py " << arguments.join(u' ').toStdString() << ": "
                      << writer.readAllStandardError().toStdString();
        return false;
    }
    return true;
}

// An OMA file of the dialect (ascii, ascii-left, ascii-both, ascii-unequal,
// binary-absolute, binary-diff, binary-diff-360).
inline bool WriteOmaFile(const QString &dialect, const QString &path)
{
    return RunShapeFileWriter({QStringLiteral("oma"), dialect, path});
}

// dBASE tables in the folder as the description says (see the script).
inline bool WriteDbfTables(const QString &folder, const QJsonObject &description)
{
    QTemporaryFile descriptionFile;
    if (!descriptionFile.open())
        return false;
    descriptionFile.write(QJsonDocument(description).toJson());
    descriptionFile.flush();
    return RunShapeFileWriter({QStringLiteral("dbf"), folder, descriptionFile.fileName()});
}
