#include "TextLineReader.h"

#include "Cp1252.h"
#include "IoError.h"

using namespace Qt::StringLiterals;

TextLineReader::TextLineReader(const QString &path) : m_file(path) { }

void TextLineReader::open()
{
    if (!tryOpen())
        throw IoError(u"Cannot read %1: %2"_s.arg(m_file.fileName(), m_file.errorString()));
}

bool TextLineReader::tryOpen()
{
    return m_file.open(QIODevice::ReadOnly);
}

bool TextLineReader::readLine(QString *line)
{
    if (m_file.atEnd())
        return false;
    QByteArray bytes = m_file.readLine();
    if (bytes.isEmpty() && m_file.error() != QFileDevice::NoError)
        throw IoError(u"Cannot read %1: %2"_s.arg(m_file.fileName(), m_file.errorString()));
    if (bytes.endsWith('\n')) {
        bytes.chop(1);
        if (bytes.endsWith('\r'))
            bytes.chop(1);
    }
    *line = Cp1252::decode(bytes);
    return true;
}
