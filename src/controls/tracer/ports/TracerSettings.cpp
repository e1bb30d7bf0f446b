/*
 * Reads the control's ini file once into a value object that answers questions about folders,
 * devices and texts. Both folder settings pass through folderSetting, which makes them absolute.
 * The setters change only the object in memory, and nothing here writes the file back.
 */
#include "TracerSettings.h"

#include "Paths.h"
#include "TIniFile.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace {

const QString Section = u"TqvQintra"_s;

QString folderSetting(const TIniFile &ini, const QString &key, const QString &programDir)
{
    const QString value = ini.ReadString(Section, key, QString()).trimmed();
    if (value.isEmpty())
        return programDir;
    const QString local = LocalPath(value);
    // An absolute path is kept, a relative one is joined to programDir: "../data" under /opt/app
    // becomes /opt/data.
    return QDir::cleanPath(QDir(programDir).absoluteFilePath(local));
}

} // namespace

TracerSettings::TracerSettings()
    : TracerSettings(DetermineProgramDir())
{
}

TracerSettings::TracerSettings(const QString &programDir)
    : m_programDir(programDir)
    , m_dataFolder(programDir)
    , m_rootFolder(programDir)
{
}

TracerSettings TracerSettings::load(const QString &programDir)
{
    TracerSettings s(programDir);
    const TIniFile ini(QDir(programDir).filePath(u"TqvQintra.ini"_s));
    s.m_dataFolder = folderSetting(ini, u"DataFolder"_s, programDir);
    s.m_rootFolder = folderSetting(ini, u"RootFolder"_s, programDir);
    // Port n sits at index n - 1. A missing key is stored as an empty string, which comDevice
    // later turns into the default.
    for (int n = 1; n <= MaxComPort; ++n)
        s.m_comDevices[n - 1] = ini.ReadString(Section, u"COM%1"_s.arg(n), QString()).trimmed();
    s.m_usbDevice95 = ini.ReadString(Section, u"UsbDevice95"_s, QString()).trimmed();
    s.m_vendorWeb = ini.ReadString(Section, u"VendorWeb"_s, QString());
    s.m_notice1 = ini.ReadString(Section, u"Notice1"_s, QString());
    s.m_notice2 = ini.ReadString(Section, u"Notice2"_s, QString());
    return s;
}

TracerSettings TracerSettings::loadForProgram()
{
    return load(DetermineProgramDir());
}

QString TracerSettings::comDevice(int n) const
{
    if (n < 1 || n > MaxComPort)
        return {};
    const QString &set = m_comDevices[n - 1];
    // The default device numbers start at 0, so port 3 gives /dev/ttyS2.
    return set.isEmpty() ? u"/dev/ttyS%1"_s.arg(n - 1) : set;
}

// A number out of range is ignored, and an empty device brings the default back.
void TracerSettings::setComDevice(int n, const QString &device)
{
    if (n >= 1 && n <= MaxComPort)
        m_comDevices[n - 1] = device;
}

// QDir::filePath returns an absolute name unchanged and does not check that the file exists.
QString TracerSettings::dataFile(const QString &name) const
{
    return QDir(m_dataFolder).filePath(name);
}

QString TracerSettings::rootFile(const QString &name) const
{
    return QDir(m_rootFolder).filePath(name);
}
