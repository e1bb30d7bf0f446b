#pragma once

#include "EmulatedUsbDevice.h"
#include "UsbFixture.h"
#include "UsbLibraryPort.h"

#include <QDir>
#include <QFile>

// A data folder of its own, waits shortened, port 93 loading the shipped
// libGT3_USB.so of this build, and the umockdev preload checked.
class EmulatedUsbTest : public UsbFixture
{
protected:
    void SetUp() override
    {
        UsbFixture::SetUp();
        ASSERT_TRUE(UsbEmulationAvailable()) << "run this program under umockdev-wrapper";
        m_library = OMAGT3USB::defaultLibrary();
        OMAGT3USB::setDefaultLibrary(SHIPPED_GT3_LIBRARY);
    }
    void TearDown() override
    {
        OMAGT3USB::setDefaultLibrary(m_library);
        UsbFixture::TearDown();
    }

    // TqvQintra.ini with UsbDevice95=value.
    void setUsbDevice95(const char *value)
    {
        QFile f(QDir(m_dir.path()).filePath(QStringLiteral("TqvQintra.ini")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray("[TqvQintra]\r\nUsbDevice95=") + value + "\r\n");
        f.close();
        m_settings = TracerSettings::load(m_dir.path());
    }

    QByteArray m_library;
};
