#pragma once

#include <QString>
#include <QStringList>

class TIniFile;

// The tracer settings of one workstation as the tracer dialog edits them:
// nine keys of the INI section named after the computer, every value the
// text of its field.
struct PeripherieSettings
{
    QString modell; // the model's display name; empty when none is stored or found
    QString port;
    QString dataRate;
    QString charLength;
    QString parity;
    QString stopBits;
    QString flowControl;
    QString ipAddress;
    QString ipPort;
};

// The display names of the supported models, in table order (the list
// sorts them).
QStringList SupportedTracerModelNames();

// The stored values with their defaults; parityDefault and flowDefault are
// the first parity and flow captions of the language in use. A stored
// model number that no table entry has leaves modell as given in keep.
PeripherieSettings ReadPeripherieSettings(const TIniFile &ini, const QString &section, const QString &parityDefault,
                                          const QString &flowDefault, const QString &keepModell = {});

// The TracerNr of the last table entry whose display name equals the text,
// free entries included (so an empty text gives -1); 0 when none is equal.
int TracerModelNumber(const QString &displayName);

// Writes TracerModell and the eight texts, in that order. Throws IoError.
void WritePeripherieSettings(TIniFile &ini, const QString &section, const PeripherieSettings &settings);

// Which fields a port text enables.
enum class PeripheriePortKind { Serial, Network, Usb };
PeripheriePortKind PortKind(const QString &port);

// The serial ports and USB devices the system sees, for the device button.
struct PeripherieDevice
{
    QString name;   // "COM5" or "USB 1d6b:0002"
    QString detail; // the device file or the product text
};
// Serial port n is the device the tracer control's settings in programDir
// name for COMn; listed when that device exists.
QList<PeripherieDevice> SerialPortDevices(const QString &programDir);
// The USB devices of sysfsRoot (normally /sys/bus/usb/devices).
QList<PeripherieDevice> UsbDevices(const QString &sysfsRoot = QStringLiteral("/sys/bus/usb/devices"));
