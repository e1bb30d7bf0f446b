#pragma once

#include <QString>

// The settings side of the calculation-service address list and the
// update-server access (the service calls themselves are in src/services).

// Start-up: FtpHost, FtpUser, FtpPassword := the built-in update-server
// access of install.ini.
void SetBuiltInFtpAccess();

// Start-up: CalcServiceUrls := ten entries, entry 1 the WSDL address on the
// primary host and entry 2 on the secondary host (swapped when
// MAIN/USESERVICENR is not 1), the rest empty; CalcServiceIndex := 1.
// Entries are numbered from 1 as the service index is: CalcServiceUrls[0]
// is unused and always empty.
void FillCalcServiceUrls();

// The WSDL address of the calculation service on a host ("" for no host).
QString CalcServiceWsdlUrl(const QString &host);

// The service code of a brand configuration: "VEJK" for NORVA, "VKQ" for
// BRAVIK, "KWJ" for TOLMIK, empty for any other name (exact comparison).
QString GetSupplierShortCode(const QString &configName);
