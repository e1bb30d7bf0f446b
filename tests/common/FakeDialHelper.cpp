/*
 * Writes a shell script that plays the dial-up program and reads back the calls it logged. The log
 * lies beside the script, but the marker and selection files go to the caller's working directory.
 */
#include "FakeDialHelper.h"

#include "TestSupport.h"

#include <QFile>

using namespace Qt::StringLiterals;

FakeDialHelper::FakeDialHelper(const QString &programDir)
    : m_dir(programDir)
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
    // A newly written file is not executable, so the owner's execute right is added here.
    QFile::setPermissions(path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

QStringList FakeDialHelper::calls() const
{
    const QString log = QDir(m_dir).filePath(u"rasdial.log"_s);
    return QFile::exists(log) ? QString::fromUtf8(readFileBytes(log)).split(u'\n', Qt::SkipEmptyParts) : QStringList();
}
