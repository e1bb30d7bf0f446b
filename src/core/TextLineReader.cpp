/*
 * Hands out an 8-bit file one decoded line at a time: a caller opens it first, by exception or by
 * result, then calls readLine until it returns false.
 */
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
    // with a longest line, no more than it and its line end is read at once
    QByteArray bytes = m_maxLineLength > 0 ? m_file.readLine(m_maxLineLength + 3) : m_file.readLine();
    if (bytes.isEmpty() && m_file.error() != QFileDevice::NoError)
        throw IoError(u"Cannot read %1: %2"_s.arg(m_file.fileName(), m_file.errorString()));
    const bool ended = bytes.endsWith('\n');
    if (ended) {
        bytes.chop(1);
        // A CR is dropped just before an LF; a last line that ends in a lone CR keeps it.
        if (bytes.endsWith('\r'))
            bytes.chop(1);
    }
    // With a limit of 10, a line of 10 characters and CR LF passes, while one of 11 still measures
    // 11 after the chop and throws.
    if (m_maxLineLength > 0 && (bytes.size() > m_maxLineLength || (!ended && !m_file.atEnd())))
        throw IoError(u"Cannot read %1: a line is longer than %2 characters"_s.arg(m_file.fileName()).arg(
            m_maxLineLength));
    *line = Cp1252::decode(bytes);
    return true;
}
