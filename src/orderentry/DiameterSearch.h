#pragma once

#include <QString>

class DbConnection;

// The diameters of a lens product whose delivery range holds a side's
// prescription, for the frame page and the checks before saving. Both run
// on the catalogue the order entry's range query is bound to (the
// complete-frame catalogue while the order uses a data set) and read the
// ranges of the data set only when its id is not empty. The plano and
// balancing marks (sphere 90, 93) fit no range. A failing statement throws
// DbError.

// The smallest diameter above the needed one (mm): the first, in the text
// order of the diameters, whose first two characters read as a number are
// more than minDia, trimmed ("65"); empty when none. The code is compared
// whole; sphere, cylinder (either sign) and addition in dioptres.
QString GetNextPossibleDiameter(DbConnection &catalogue, const QString &CFSF6id, const QString &Artikel, double MinDia,
    double Sph, double Cyl, double Add);

// "<INPUT_MSG30> d1, d2, ..." with every fitting diameter above the chosen
// one, in the catalogue's delivery order, each as the padded field reader
// gives it ("70  "); the lead-in alone when none fits. The first six
// characters of GlasC are the code; the texts are read as the order form's
// fields (empty counts as 0); diameters compare as whole millimetres.
QString GetAvailableDiameter(DbConnection &catalogue, const QString &GlasC, const QString &Sphaere,
    const QString &Zylinder, const QString &Addition, const QString &MinDM, const QString &CFSF6id);
