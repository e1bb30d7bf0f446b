#pragma once

#include <QString>

#include <memory>

class QLockFile;

// A scratch folder "<prefix>XXXXXX" beside an archive, for extracting it. A
// lock file "<folder>.lock" names the process that uses the folder; the
// folder and its lock go when the object goes. A process killed meanwhile
// leaves both behind: making a new folder first removes every folder of the
// same prefix that no living process holds, so they never pile up.
class ExtractionFolder
{
public:
    ExtractionFolder(const QString &parent, const QString &prefix);
    ~ExtractionFolder();
    ExtractionFolder(const ExtractionFolder &) = delete;
    ExtractionFolder &operator=(const ExtractionFolder &) = delete;

    bool isValid() const { return !m_path.isEmpty(); }
    QString path() const { return m_path; }
    QString errorString() const { return m_error; }

    // Removes the folders "<prefix>XXXXXX" in parent (and their locks) that
    // no living process holds; returns how many went.
    static int RemoveStale(const QString &parent, const QString &prefix);

private:
    QString m_path;
    QString m_error;
    std::unique_ptr<QLockFile> m_lock;
};
