#pragma once

#include <QString>

class DbConnection;

// A small lens catalogue for the demo: the lenses of the demo orders with
// their ranges, geometry and prices, a few options and colours, written as
// a catalogue delivery (a ZIP of the fixed-width table files) into the
// folder. Returns the archive's path; throws std::runtime_error when it
// cannot be written.
QString WriteDemoCatalogueArchive(const QString &folder);

// Imports it into the lens catalogue when that holds no lens types yet.
// False (with the reason) when the import failed.
bool ImportDemoCatalogue(DbConnection &lensCatalogue, const QString &folder, QString *error);
