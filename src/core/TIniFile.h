#pragma once

#include <QString>

// A Windows profile file (sections in brackets, key=value lines).
//
// Section and key names match without regard to case. Every read goes to the
// file and every write goes to the file at once, so a value written anywhere
// is seen by the next read anywhere. A write changes only the line of its key
// and keeps every other line byte for byte; a new key goes at the end of its
// section, a new section at the end of the file.
//
// The file is Windows-1252 with CR LF lines; LF-only files, a missing final
// line end and a UTF-8 byte-order mark (the file is then kept in UTF-8) are
// read as well.
class TIniFile
{
public:
    static constexpr int MaxValueLength = 2047;

    explicit TIniFile(const QString &fileName);

    QString fileName() const { return m_fileName; }

    // A missing file, section or key gives the default; values are read up
    // to 2047 characters, blanks around them and one pair of enclosing quotes
    // removed.
    QString ReadString(const QString &section, const QString &key, const QString &defaultValue) const;
    // The value as a whole number (a leading "0x" or "$" marks hexadecimal);
    // anything else gives the default.
    int ReadInteger(const QString &section, const QString &key, int defaultValue) const;

    // Throw IoError naming the file when it cannot be written. Line breaks in
    // a value, a section or a key name are written as blanks (and names read
    // so), so that nothing written can add lines; blanks around a name are
    // dropped. A "]" in a section name reads back as written. A key name that
    // could not be read back as itself (empty, holding "=", starting with
    // ";" or "[") is refused with IoError, and the file is left as it was.
    // Other characters, a NUL included, are kept.
    void WriteString(const QString &section, const QString &key, const QString &value);
    void WriteInteger(const QString &section, const QString &key, int value);
    void DeleteKey(const QString &section, const QString &key);

private:
    QString m_fileName;
};
