/*
 * Translates the tracer settings of one INI section to and from the texts a dialog edits, and
 * lists the ports and devices found on the machine. The model is held as a display name but stored
 * as a number, so reading looks the number up in Init::TracerTable and writing goes back through
 * TracerModelNumber. The other eight values pass through as plain text without being checked. The
 * device lists are built afresh from the file system on each call.
 */
#include "PeripherieSettings.h"

#include "TIniFile.h"
#include "TracerModels.h"
#include "TracerSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// A file that cannot be opened gives an empty text, which UsbDevices relies on to recognise
// missing attributes. sysfs ends its values with a line feed, hence the trimming.
QString readSmallFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.read(256)).trimmed();
}

} // namespace

QStringList SupportedTracerModelNames()
{
    QStringList names;
    // Bounded by the table's size as well as by TracerSlots, whose own index is still included.
    for (int i = 0; i < Init::TracerTable.size() && i <= Init::TracerSlots; ++i) {
        if (Init::TracerTable[i].Supported)
            names.append(Init::TracerTable[i].TracerNameQintra);
    }
    return names;
}

PeripherieSettings ReadPeripherieSettings(const TIniFile &ini, const QString &section, const QString &parityDefault,
                                          const QString &flowDefault, const QString &keepModell)
{
    PeripherieSettings s;
    s.modell = keepModell;
    const int stored = ini.ReadInteger(section, u"TracerModell"_s, 0);
    // ReadInteger gives 0 for a missing key as well as for a stored 0, so the raw text decides
    // whether there is a number to look up. Without a match, modell keeps keepModell.
    if (!ini.ReadString(section, u"TracerModell"_s, QString()).isEmpty()) {
        for (const TracerRecord &entry : Init::TracerTable) {
            if (entry.TracerNr == stored)
                s.modell = entry.TracerNameQintra;
        }
    }
    s.port = ini.ReadString(section, u"TracerPort"_s, u"COM1"_s);
    s.dataRate = ini.ReadString(section, u"TracerDataRate"_s, u"9600"_s);
    s.charLength = ini.ReadString(section, u"TracerCharLength"_s, u"8"_s);
    s.parity = ini.ReadString(section, u"TracerParity"_s, parityDefault);
    s.stopBits = ini.ReadString(section, u"TracerStopBits"_s, u"1"_s);
    s.flowControl = ini.ReadString(section, u"TracerFlowControl"_s, flowDefault);
    s.ipAddress = ini.ReadString(section, u"TracerIPAddress"_s, u"192.168.0.1"_s);
    s.ipPort = ini.ReadString(section, u"TracerIPPort"_s, u"50000"_s);
    return s;
}

// The loop runs on after a match, so the last of several equal names decides, just as the last
// equal number does when reading.
int TracerModelNumber(const QString &displayName)
{
    int number = 0;
    for (const TracerRecord &entry : Init::TracerTable) {
        if (entry.TracerNameQintra == displayName)
            number = entry.TracerNr;
    }
    return number;
}

void WritePeripherieSettings(TIniFile &ini, const QString &section, const PeripherieSettings &s)
{
    ini.WriteInteger(section, u"TracerModell"_s, TracerModelNumber(s.modell));
    ini.WriteString(section, u"TracerPort"_s, s.port);
    ini.WriteString(section, u"TracerDataRate"_s, s.dataRate);
    ini.WriteString(section, u"TracerCharlength"_s, s.charLength);
    ini.WriteString(section, u"TracerParity"_s, s.parity);
    ini.WriteString(section, u"TracerStopBits"_s, s.stopBits);
    ini.WriteString(section, u"TracerFlowControl"_s, s.flowControl);
    ini.WriteString(section, u"TracerIPAddress"_s, s.ipAddress);
    ini.WriteString(section, u"TracerIPPort"_s, s.ipPort);
}

// Only the beginning of the text counts, and case matters. "COM5", an empty text and anything else
// unrecognised come out as Serial.
PeripheriePortKind PortKind(const QString &port)
{
    if (port.left(5) == u"TCPIP"_s)
        return PeripheriePortKind::Network;
    if (port.left(3) == u"USB"_s)
        return PeripheriePortKind::Usb;
    return PeripheriePortKind::Serial;
}

QList<PeripherieDevice> SerialPortDevices(const QString &programDir)
{
    const TracerSettings settings = TracerSettings::load(programDir);
    QList<PeripherieDevice> devices;
    for (int n = 1; n <= TracerSettings::MaxComPort; ++n) {
        const QString device = settings.comDevice(n);
        if (!device.isEmpty() && QFileInfo::exists(device))
            devices.append({u"COM%1"_s.arg(n), device});
    }
    return devices;
}

QList<PeripherieDevice> UsbDevices(const QString &sysfsRoot)
{
    QList<PeripherieDevice> devices;
    const QDir root(sysfsRoot);
    // The entries of the sysfs folder are links to directories, which QDir::Dirs includes; sorting
    // by name keeps the order stable between calls.
    for (const QString &entry : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString vendor = readSmallFile(root.filePath(entry + u"/idVendor"_s));
        const QString product = readSmallFile(root.filePath(entry + u"/idProduct"_s));
        if (vendor.isEmpty() || product.isEmpty())
            continue; // an interface, not a device
        QString detail = readSmallFile(root.filePath(entry + u"/manufacturer"_s));
        const QString name = readSmallFile(root.filePath(entry + u"/product"_s));
        // Either text may be missing: the detail is then the other one alone, without a stray
        // blank, or empty when both are.
        if (!name.isEmpty())
            detail = detail.isEmpty() ? name : detail + u' ' + name;
        devices.append({u"USB %1:%2"_s.arg(vendor, product), detail});
    }
    return devices;
}
