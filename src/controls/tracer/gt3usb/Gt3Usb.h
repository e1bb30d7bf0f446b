#pragma once

#include <cstdint>

// The calls of libGT3_USB.so. Every call takes the caller's device record
// (Gt3DeviceRecordSize bytes, zeroed before GT3_Open), in which the library
// keeps its whole state.
//
// GT3_Open: 0 when the device vendor:product is open; -1 libusb could not
// start, -2 libusb too old, -3 no such device, -4 the device could not be
// opened or claimed.
// GT3_ReadData: the bytes delivered (at most length; 0 when none arrived
// within a short wait), GT3_DeviceGone when the device has left the bus,
// another negative number on other failures.
// GT3_WriteData: the bytes written, negative on failure.
#define GT3_EXPORT extern "C" __attribute__((visibility("default")))

constexpr int Gt3DeviceRecordSize = 652;
constexpr int GT3_DeviceGone = -19;

GT3_EXPORT int GT3_Open(std::uint16_t vendor, std::uint16_t product, void *record);
GT3_EXPORT int GT3_Close(void *record);
GT3_EXPORT int GT3_ReadData(void *record, unsigned char *buffer, int length);
GT3_EXPORT int GT3_WriteData(void *record, const unsigned char *bytes, int length);
GT3_EXPORT int GT3_ResetDevice(void *record);
GT3_EXPORT int GT3_ResetPipe(void *record);
GT3_EXPORT int GT3_ReadControl(void *record, unsigned char *buffer, int length);
GT3_EXPORT int GT3_WriteControl(void *record, const unsigned char *bytes, int length);
GT3_EXPORT int GT3_StopControl(void *record);
GT3_EXPORT int GT3_StopRead(void *record);
GT3_EXPORT int GT3_StopWrite(void *record);
