#pragma once

#include "TestSupport.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A dial-up helper for the tests, written as "rasdial" into a program
// folder: it records each call in rasdial.log beside it (the arguments
// joined by "|"), dials every entry but "Fails" (no carrier), "Silent" (ends
// without a marker) and "Slow" (never ends in time), and answers a choice
// with "Mobil Funk".
class FakeDialHelper
{
public:
    explicit FakeDialHelper(const QString &programDir) : m_dir(programDir)
    {
        writeFileBytes(path(), R"(#!/bin/sh
here=$(dirname "$0")
(IFS='|'; printf '%s\n' "$*") >> "$here/rasdial.log"
case "$1" in
  d)
    case "$2" in
      Fails) echo "no carrier on $2" >&2; exit 3 ;;
      Silent) exit 0 ;;
      Slow) exec sleep 30 ;;
    esac
    echo OK > RASDial.OK ;;
  h) rm -f RASDial.OK ;;
  s) printf 'Mobil Funk\r\n' > RASDIAL.SEL ;;
esac
exit 0
)");
        QFile::setPermissions(path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    QString path() const { return QDir(m_dir).filePath(QStringLiteral("rasdial")); }
    QStringList calls() const
    {
        const QString log = QDir(m_dir).filePath(QStringLiteral("rasdial.log"));
        return QFile::exists(log) ? QString::fromUtf8(readFileBytes(log)).split(u'\n', Qt::SkipEmptyParts)
                                  : QStringList();
    }

private:
    QString m_dir;
};
