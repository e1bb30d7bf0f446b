#pragma once

#include <QString>

// The settings of the control library. It has no configuration file of its
// own: the default address of the calculation service and the trace
// control's PDF login come from install.ini in the host's program folder
// (ZK4_PROGRAM_DIR, else the folder of the host's executable), section
// [Install]. A missing value reads as empty.
namespace calcandtrace::ControlSettings {

inline const char *const CalcServiceHost = "CalcServiceHost1";
inline const char *const TracePdfManufacturer = "TracePdfManufacturer";
inline const char *const TracePdfCustomerId = "TracePdfCustomerId";
inline const char *const TracePdfPassword = "TracePdfPassword";

QString fileName();
QString value(const char *key);
// The value, or a failure (ComError E_FAIL) saying that the installation
// is not configured; the text names the key, never a value.
QString required(const char *key);

} // namespace calcandtrace::ControlSettings
