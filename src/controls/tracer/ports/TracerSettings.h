#pragma once

#include <QString>

// The tracer control's own settings: TqvQintra.ini in the program folder,
// section [TqvQintra]. A missing file or key gives the default.
//
//   DataFolder   where the control keeps the files it writes and the marker
//                files it looks for (default: the program folder)
//   RootFolder   where the files that a Windows installation kept at the root
//                of drive C go (default: the program folder)
//   COM1..COM97  the device of serial port n (default /dev/ttyS<n-1>)
//   UsbDevice95  vendor:product of the USB tracer on port 95, in hex
//   VendorWeb    the web address the control gives as its maker's
//   Notice1, Notice2  the two notice lines the control draws
//
// Relative folders count from the program folder; Windows paths are turned
// into local ones.
class TracerSettings
{
public:
    static constexpr int MaxComPort = 97;

    // Defaults for the program folder of this process.
    TracerSettings();
    // Reads programDir/TqvQintra.ini.
    static TracerSettings load(const QString &programDir);
    // load() for the program folder of this process.
    static TracerSettings loadForProgram();

    QString programDir() const { return m_programDir; }
    QString dataFolder() const { return m_dataFolder; }
    QString rootFolder() const { return m_rootFolder; }
    // The device of serial port n; empty for a number outside 1..97.
    QString comDevice(int n) const;
    QString usbDevice95() const { return m_usbDevice95; }
    QString vendorWeb() const { return m_vendorWeb; }
    QString notice1() const { return m_notice1; }
    QString notice2() const { return m_notice2; }

    // A file in the data folder (the control's "current folder").
    QString dataFile(const QString &name) const;
    // A file in the root folder.
    QString rootFile(const QString &name) const;

    void setDataFolder(const QString &folder) { m_dataFolder = folder; }
    void setRootFolder(const QString &folder) { m_rootFolder = folder; }
    void setComDevice(int n, const QString &device);

private:
    explicit TracerSettings(const QString &programDir);

    QString m_programDir;
    QString m_dataFolder;
    QString m_rootFolder;
    QString m_comDevices[MaxComPort];
    QString m_usbDevice95;
    QString m_vendorWeb;
    QString m_notice1;
    QString m_notice2;
};
