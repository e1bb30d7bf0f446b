#pragma once

// Reloads the TAN tables (TanTables.h) from the calculation service.
// ActiveSupplier := MAIN/CONFIG (default "NORVA"); ServiceTimeout :=
// MAIN/SOAPTimeout (default 50) × 100 ms. The tables are emptied first and
// stay empty, without a call, when that brand section has no Kundennr or no
// KundenID. False only when the service could not be asked or its call
// failed; an answer that cannot be read, or without a TAN list, leaves the
// tables empty with the result true.
bool LoadTanList();
