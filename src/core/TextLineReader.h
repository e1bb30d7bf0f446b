#pragma once

#include <QFile>
#include <QString>

// Reads an 8-bit text file in the Windows code page line by line, never
// whole. A line ends at LF or CR LF; the last line needs no line end, and a
// line end at the very end of the file starts no further line.
class TextLineReader
{
public:
    explicit TextLineReader(const QString &path);

    // Throws IoError naming the file when it cannot be opened.
    void open();
    // False when it cannot be opened.
    bool tryOpen();
    QString errorString() const { return m_file.errorString(); }

    // The next line without its line end; false at the end of the file.
    // Throws IoError when the file cannot be read, and when a line is longer
    // than the longest line set (none by default).
    bool readLine(QString *line);
    void setMaxLineLength(qint64 characters) { m_maxLineLength = characters; }
    bool atEnd() const { return m_file.atEnd(); }
    // The bytes read so far, and the file's size.
    qint64 position() const { return m_file.pos(); }
    qint64 size() const { return m_file.size(); }

private:
    QFile m_file;
    qint64 m_maxLineLength = 0;
};
