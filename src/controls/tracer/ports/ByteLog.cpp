/*
 * Keeps one log file behind a mutex: methods that use the stream test it under the lock, so a
 * write that comes after another thread's close does nothing. Since the mutex is not recursive, no
 * method may call another while holding it.
 */
#include "ByteLog.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;

ByteLog::~ByteLog()
{
    close();
}

void ByteLog::open(const QString &folder)
{
    std::lock_guard lock(m_mutex);
    if (m_file)
        return;
    const QString name = QDateTime::currentDateTime().toString(u"'Qintra.'yyyyMMddHHmmss'.log'"_s);
    m_fileName = QDir(folder).filePath(name);
    // Append mode matters because the name is only exact to the second: two logs opened within one
    // second share a file.
    m_file = std::fopen(QFile::encodeName(m_fileName).constData(), "ab");
}

bool ByteLog::isOpen() const
{
    std::lock_guard lock(m_mutex);
    return m_file != nullptr;
}

QString ByteLog::fileName() const
{
    std::lock_guard lock(m_mutex);
    return m_fileName;
}

void ByteLog::write(const QByteArray &bytes)
{
    std::lock_guard lock(m_mutex);
    if (!m_file)
        return;
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), m_file);
    std::fflush(m_file);
}

void ByteLog::write(const unsigned char *bytes, int count, unsigned char mask)
{
    std::lock_guard lock(m_mutex);
    if (!m_file || count <= 0)
        return;
    if (mask == 0) {
        std::fwrite(bytes, 1, size_t(count), m_file);
    } else {
        // Undoes the XOR of the wire: with mask 0x48 a byte 0x54 is logged as 0x1C.
        for (int i = 0; i < count; ++i)
            std::fputc(bytes[i] ^ mask, m_file);
    }
    std::fflush(m_file);
}

void ByteLog::close()
{
    std::lock_guard lock(m_mutex);
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
}

void ByteLog::writeAndClose(const QByteArray &bytes)
{
    // One lock covers both steps, so no other thread's bytes can land behind the closing text.
    std::lock_guard lock(m_mutex);
    if (!m_file)
        return;
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), m_file);
    std::fclose(m_file);
    m_file = nullptr;
}
