#pragma once

#include "ITQCalcService.h"

#include <memory>

// The calculation service at the first address of Init::CalcServiceUrls
// (entries 1 to 10, empty ones skipped) whose CheckStatus answers exactly
// "OK", through its WSDL with timeoutMs as the extra receive time-out;
// Init::CalcServiceIndex := that entry. Every call starts again at entry 1.
// None (and CalcServiceIndex unchanged) when no address answers; a failed
// address is neither shown nor logged, and nothing is raised.
std::shared_ptr<ITQCalcService> GetCalcService(int timeoutMs);

// Init::FtpHost, FtpUser, FtpPassword := the three ";"-separated parts of
// MAIN/FORCEFTP when that is set, else of the service's INFO_FTPZK4C answer
// (asked with the login of the brand section named by MAIN/CONFIG and
// ServiceTimeout); a missing part gives the empty text. False, with the
// three values as they were, when the service could not be asked.
bool LoadFtpAccess();
