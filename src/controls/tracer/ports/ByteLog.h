#pragma once

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <mutex>

// The byte log of a tracer port: "Qintra.<yyyymmddhhnnss>.log" in the
// control's data folder, appended to, every byte written and read in order.
// Safe to use from two threads (the worker reads while Cancel comes from the
// GUI thread).
class ByteLog
{
public:
    ByteLog() = default;
    ~ByteLog();
    ByteLog(const ByteLog &) = delete;
    ByteLog &operator=(const ByteLog &) = delete;

    // Opens the log named after the local time in folder; no log when it
    // cannot be opened.
    void open(const QString &folder);
    bool isOpen() const;
    QString fileName() const;

    void write(const QByteArray &bytes);
    void write(const unsigned char *bytes, int count, unsigned char mask = 0);
    void close();
    // Writes the text and closes the log.
    void writeAndClose(const QByteArray &bytes);

private:
    mutable std::mutex m_mutex;
    std::FILE *m_file = nullptr;
    QString m_fileName;
};
