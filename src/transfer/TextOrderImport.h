#pragma once

#include <QDate>
#include <QString>

#include <functional>

class DbConnection;
class TIniFile;

// The fixed-column text order import: one lens order per line, fields at
// fixed character positions, lines read in Windows-1252.

// One line cut into its fields (positions count from 1; a field is shorter
// or empty when the line is).
struct TextOrderLine
{
    QString kommnr;           // 1-6, trimmed
    QString rightCode;        // 7-12; "000000" no right lens
    QString leftCode;         // 13-18
    QString rightDiameter;    // 19-20
    QString leftDiameter;     // 21-22
    QString rightSphere;      // 23-27, hundredths
    QString leftSphere;       // 28-32
    QString rightCylinder;    // 33-36
    QString leftCylinder;     // 37-40
    QString rightAxis;        // 41-44, degrees
    QString leftAxis;         // 45-48
    QString rightAddition;    // 49-51, hundredths
    QString leftAddition;     // 52-54
    QString option;           // 59-64; empty for "000000"
    QString text1;            // 131-150, trimmed
    QString text2;            // 151-156, trimmed

    // A lens is there unless its code field is "000000" (an empty field
    // counts as a lens, whose look-ups then fail).
    bool hasRight() const { return rightCode != QLatin1String("000000"); }
    bool hasLeft() const { return leftCode != QLatin1String("000000"); }
};

TextOrderLine CutTextOrderLine(const QString &line);

// The import of one file. All lines that pass the catalogue checks are
// stored in one transaction; MAIN/AUFTRAGSNR follows the stored rows; the
// file gets ".done" appended (an older file of that name is replaced).
class TextOrderImport
{
public:
    struct Context
    {
        DbConnection *orders = nullptr;       // AUFTRAEGE
        DbConnection *lensCatalogue = nullptr; // LENSTYPE, LENSRANGE, OPTIONS
        TIniFile *ini = nullptr;              // MAIN/AUFTRAGSNR
        QString supplier;                      // LIEFERANT: the configuration name
        QDate today;                           // DATUM
        // one progress line ("Importing Order ... : OK")
        std::function<void(const QString &)> memoLine;
    };

    struct Result
    {
        int stored = 0;
        int rejected = 0;
        bool renamed = false;
        // empty on success; otherwise why nothing was stored
        QString error;
    };

    explicit TextOrderImport(Context context);

    // A file that cannot be read or a database failure stores nothing,
    // keeps the file's name and reports the reason in the result.
    Result run(const QString &path);

private:
    struct LensCheck
    {
        bool known = false;
        QString name;     // BEZEICHNUNG
        QString material; // MATERIAL as text
        QString diameter; // DURCHMESSER chosen
    };
    LensCheck checkLens(const QString &code, const QString &diameterField);
    QString optionName(const QString &code);

    Context m_context;
};
