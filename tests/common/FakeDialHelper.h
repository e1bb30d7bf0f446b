#pragma once

#include <QDir>
#include <QString>
#include <QStringList>

// A dial-up helper for the tests, written as "rasdial" into a program
// folder: it records each call in rasdial.log beside it (the arguments
// joined by "|"), dials every entry but "Fails" (no carrier), "Silent" (ends
// without a marker) and "Slow" (never ends in time), and answers a choice
// with "Mobil Funk".
class FakeDialHelper
{
public:
    explicit FakeDialHelper(const QString &programDir);

    QString path() const { return QDir(m_dir).filePath(QStringLiteral("rasdial")); }
    QStringList calls() const;

private:
    QString m_dir;
};
