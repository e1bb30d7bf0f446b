/*
 * Follows complete runs of the conversion from the old files to the new tables. The first test
 * converts open and archived orders with their side files, compares the stored rows column by
 * column and then checks which files are left in the folder. The second does the same for the
 * eight lens lists of the brand folder. Both use the fixture to write the input, run the
 * conversion and read the databases back. Upper and lower case in the file names is mixed on
 * purpose, since the lookup must not depend on it.
 */
#include "ConversionFixture.h"
#include "FixedClock.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;

namespace {

// The values are text, as a dBASE record holds them. Fields left out, such as RP2_CODE or
// RMITTENDIC, are blank in the file, and the test expects them as empty text or 0. RZU6BEZ and
// LZU6BEZ hold packed individual values instead of a description. The leading blank and the umlaut
// in KOMMTEXT must survive the conversion.
QVariantMap order12()
{
    return {
        { u"AUFTNR"_s, u"12"_s },
        { u"LIEFERANT"_s, u"NORVA"_s },
        { u"KOMMNR"_s, u"K-4711"_s },
        { u"KOMMTEXT"_s, u" Frau Müller"_s },
        { u"RGLASCODE"_s, u"ABC123"_s },
        { u"RGLASBEZ"_s, u"Einstärken 1.6"_s },
        { u"RDURCHM"_s, u"65"_s },
        { u"RSPHAERE"_s, u"-2.25"_s },
        { u"RZYLINDER"_s, u"-0.50"_s },
        { u"RADDITION"_s, u"0.00"_s },
        { u"RACHSE"_s, u"175"_s },
        { u"RFARBCODE"_s, u"BR"_s },
        { u"RFARBZUSAT"_s, u"25%"_s },
        { u"RDURCHM2"_s, u"70"_s },
        { u"RP1_CODE"_s, u"I"_s },
        { u"RP1_WERT"_s, u"1.50"_s },
        { u"RP1_ACHSE"_s, u"90"_s },
        { u"RRANDDICKE"_s, u"1.5"_s },
        { u"RZU1"_s, u"HC"_s },
        { u"RZU1BEZ"_s, u"Hartschicht"_s },
        { u"RZU5"_s, u"AR"_s },
        { u"RZU5BEZ"_s, u"Entspiegelung"_s },
        { u"RZU6"_s, u"XX"_s },
        { u"RZU6BEZ"_s, u"35.040.538,0 13  8"_s },
        { u"LGLASCODE"_s, u"ABC124"_s },
        { u"LSPHAERE"_s, u"-1.75"_s },
        { u"LACHSE"_s, u"5"_s },
        { u"LP2_CODE"_s, u"A"_s },
        { u"LP2_WERT"_s, u"0.75"_s },
        { u"LP2_ACHSE"_s, u"270"_s },
        { u"LMITTENDIC"_s, u"2.1"_s },
        { u"LZU6BEZ"_s, u"  34"_s },
        { u"DATUM"_s, u"12.03.05"_s },
        { u"STATUS"_s, u"O"_s },
        { u"PD_R"_s, u"32.5"_s },
        { u"PD_L"_s, u"31.0"_s },
        { u"H_R"_s, u"22"_s },
        { u"H_L"_s, u"21.5"_s },
        { u"BOX_A"_s, u"52"_s },
        { u"BOX_B"_s, u"38"_s },
        { u"BOX_STEG"_s, u"18"_s },
    };
}

// The frame information of order 12, one line of fixed columns.
QString frameInformation12()
{
    // The widths fix the offsets: five columns of 20 put "true" at 100, the single "x" at 104 and
    // the chamfer at 105, and this first part ends at 165. Decimal comma and decimal point are
    // mixed because both have to be read as numbers.
    QList<std::pair<QString, int>> values = {
        { u"Metall"_s, 20 },
        { u"Facette"_s, 20 },
        { u"Spitzfacette"_s, 20 },
        { u"Mitte"_s, 20 },
        { u"0,5"_s, 20 },
        { u"true"_s, 4 },
        { u"x"_s, 1 },
        { u"  klein"_s, 20 },
        { u"0,8"_s, 20 },
        { u"0.4"_s, 20 },
    };
    // Odd i is an X and even i a Y, for points 1 to 4: i = 1 gives DP1_R_X = 1.5, i = 2 gives
    // DP1_R_Y = 2.5 and i = 8 gives DP4_R_Y = 8.5.
    for (int i = 1; i <= 8; ++i)
        values.append({ u"%1,5"_s.arg(i), 7 }); // DPn_R_X/Y
    for (int i = 1; i <= 8; ++i)
        values.append({ u"-%1"_s.arg(i), 7 }); // DPn_L_X/Y
    // The digit before the placeholder marks the group: 11 to 18 here and 21 to 28 for the left
    // side, so a value read from the wrong group is noticed.
    for (int i = 1; i <= 8; ++i)
        values.append({ u"1%1"_s.arg(i), 7 }); // DPn_R_X1/Y1
    for (int i = 1; i <= 8; ++i)
        values.append({ u"2%1"_s.arg(i), 7 }); // DPn_L_X1/Y1
    // The diameters have one value for each point and are six characters wide, not seven. The 32
    // coordinates end at 165 + 224 = 389 and the 8 diameters at 437.
    for (int i = 1; i <= 4; ++i)
        values.append({ u"1.%1"_s.arg(i), 6 }); // DPn_R_DM
    for (int i = 1; i <= 4; ++i)
        values.append({ u"2.%1"_s.arg(i), 6 }); // DPn_L_DM
    // The size correction takes up 437 to 442, and the frame name the last 50 characters from 443.
    values.append({ u"0,3"_s, 6 });
    values.append({ u"  Modell Aurora"_s, 50 });
    return columns(values);
}

} // namespace

TEST_F(ConversionTest, OrdersArriveWithTheirSideFilesAndTheFilesAreRenamed)
{
    // The fixed day decides the century of two-digit years: with it, 12.03.05 in order 12 becomes
    // 12.03.2005.
    FixedClock clock(QDateTime(QDate(2025, 6, 30), QTime(9, 0)));

    // This order has a shape file and a TAN file but no frame information, which is the case where
    // the shape is not taken over.
    QVariantMap order13 = { { u"AUFTNR"_s, u"13"_s }, { u"LIEFERANT"_s, u"NORVA"_s }, { u"DATUM"_s, u"01.04.2006"_s },
        { u"STATUS"_s, u"S"_s } };
    QVariantMap deleted = { { u"AUFTNR"_s, u"99"_s }, { u"LIEFERANT"_s, u"NORVA"_s } };
    DbfFixtureTable orders = orderTable({ order12(), deleted, order13 });
    // The index counts from zero, so this marks the second record, order 99, as deleted. The
    // record remains in the file.
    orders.deleted = { 1 };
    writeDbfFixture(programFile(u"Auftrag.dbf"_s), orders);

    // side files, in whatever letter case they arrived
    writeTextFile(programFile(u"f0000012.trnfo"_s), { frameInformation12() });
    // Only the first line of the shape file is expected in TRACERBIN.
    writeTextFile(programFile(u"F0000012.TR100"_s), { u"0A1B2C3D"_s, u"second line"_s });
    // This file holds an error message of the tracer instead of a shape, so TRACER128 is expected
    // to stay NULL. The file is removed with the others all the same.
    writeTextFile(programFile(u"f0000012.Tr000"_s), { u"Tracefunction stopped with error -1!"_s });
    writeTextFile(programFile(u"tan0000012.txt"_s), { u"TAN-4711"_s });
    writeTextFile(programFile(u"C0000012.TXT"_s), { u"Bitte eilig, Kundin wartet"_s });
    writeTextFile(programFile(u"F0000013.TR100"_s), { u"FFEE"_s });
    writeTextFile(programFile(u"TAN0000013.TXT"_s), { u"TAN-13"_s });
    // Belongs to the deleted record. As that order is not converted, the file must still be there
    // at the end.
    writeTextFile(programFile(u"TAN0000099.TXT"_s), { u"TAN-99"_s });

    // The archive uses a real dBASE date field, which holds 20040701 and must arrive as
    // 01.07.2004.
    writeDbfFixture(programFile(u"ARCHIV.DBF"_s),
        orderTable({ { { u"AUFTNR"_s, u"5"_s }, { u"DATUM"_s, u"20040701"_s }, { u"STATUS"_s, u"X"_s } } }, 'D'));
    writeTextFile(programFile(u"C0000005.TXT"_s), { u"Archiviert"_s });

    const Run run = runConversion();
    ASSERT_TRUE(run.complete);
    EXPECT_TRUE(run.lines.contains(text(u"CONVERT_MSG07"_s) + u" AUFTRAG.DBF..."_s));
    EXPECT_TRUE(run.lines.contains(text(u"CONVERT_MSG07"_s) + u" ARCHIV.DBF..."_s));
    // The count is that of the records in the file, so the deleted one is included: 3 announced,
    // but 2 rows stored.
    EXPECT_EQ(run.rowCounts, (QList<int> { 3, 1 }));

    const QList<QVariantMap> open = rows(u"ZK4CONNECT.SQB"_s, u"AUFTRAEGE"_s, u"AUFTNR"_s);
    ASSERT_EQ(open.size(), 2) << "the deleted record is not converted";
    const QVariantMap &row = open.at(0);
    // A default QVariant stands for NULL, which is not the same as the empty text expected in
    // RP2_CODE. RZU6 and RZU6BEZ are NULL because their packed text was split into RIFERNE to
    // RINKLINATION. The chamfer loses its leading blanks, while FASSUNGSNAME keeps them and its
    // padding to 50 characters. DP5_R_X is NULL since the line has only four points.
    const std::pair<const char16_t *, QVariant> expected[] = {
        { u"AUFTNR", 12 },
        { u"LIEFERANT", u"NORVA"_s },
        { u"KOMMNR", u"K-4711"_s },
        { u"KOMMTEXT", u" Frau Müller"_s },
        { u"RGLASCODE", u"ABC123"_s },
        { u"RGLASBEZ", u"Einstärken 1.6"_s },
        { u"RDURCHM", u"65"_s },
        { u"RSPHAERE", -2.25 },
        { u"RZYLINDER", -0.5 },
        { u"RADDITION", 0.0 },
        { u"RACHSE", 175 },
        { u"RFARBCODE", u"BR"_s },
        { u"RFARBZUSAT", u"25%"_s },
        { u"RDURCHM2", u"70"_s },
        { u"RP1_CODE", u"I"_s },
        { u"RP1_WERT", 1.5 },
        { u"RP1_ACHSE", 90 },
        { u"RP2_CODE", u""_s },
        { u"RP2_WERT", 0.0 },
        { u"RP2_ACHSE", 0 },
        { u"RRANDDICKE", 1.5 },
        { u"RMITTENDIC", 0.0 },
        { u"RZU1", u"HC"_s },
        { u"RZU1BEZ", u"Hartschicht"_s },
        { u"RZU5BEZ", u"Entspiegelung"_s },
        { u"RZU6", QVariant() },
        { u"RZU6BEZ", QVariant() },
        { u"LGLASCODE", u"ABC124"_s },
        { u"LSPHAERE", -1.75 },
        { u"LACHSE", 5 },
        { u"LP2_CODE", u"A"_s },
        { u"LP2_WERT", 0.75 },
        { u"LP2_ACHSE", 270 },
        { u"LMITTENDIC", 2.1 },
        { u"DATUM", u"12.03.2005"_s },
        { u"STATUS", u"O"_s },
        { u"PD_R", 32.5 },
        { u"PD_L", 31.0 },
        { u"H_L", 21.5 },
        { u"BOX_STEG", 18.0 },
        { u"RIFERNE", 35.0 },
        { u"RIMITTE", 40.5 },
        { u"RINAEHE", 38.0 },
        { u"RHSA", 13.0 },
        { u"RINKLINATION", 8.0 },
        { u"LIFERNE", 34.0 },
        { u"LIMITTE", 0.0 },
        { u"LINKLINATION", 0.0 },
        { u"FRAMEMATERIAL", u"Metall"_s },
        { u"EDGINGTYPE", u"Facette"_s },
        { u"BEVELTYPE", u"Spitzfacette"_s },
        { u"EDGINGPOSTYPE", u"Mitte"_s },
        { u"EDGINGPOSTYPEVALUE", u"0,5"_s },
        { u"EDGINGPOLISH", 1 },
        { u"EDGINGCHAMFER", u"klein"_s },
        { u"GROOVEWIDTH", 0.8 },
        { u"GROOVEDEPTH", 0.4 },
        { u"DP1_R_X", 1.5 },
        { u"DP1_R_Y", 2.5 },
        { u"DP4_R_Y", 8.5 },
        { u"DP1_L_X", -1.0 },
        { u"DP4_L_Y", -8.0 },
        { u"DP1_R_X1", 11.0 },
        { u"DP4_R_Y1", 18.0 },
        { u"DP1_L_X1", 21.0 },
        { u"DP4_L_Y1", 28.0 },
        { u"DP1_R_DM", 1.1 },
        { u"DP4_R_DM", 1.4 },
        { u"DP1_L_DM", 2.1 },
        { u"DP4_L_DM", 2.4 },
        { u"DP5_R_X", QVariant() },
        { u"SIZECORR", 0.3 },
        { u"FASSUNGSNAME", u"  Modell Aurora"_s.leftJustified(50) },
        { u"TRACERBIN", u"0A1B2C3D"_s },
        { u"TRACER128", QVariant() },
        { u"TANCODE", u"TAN-4711"_s },
        { u"BEMERKUNG", u"Bitte eilig, Kundin wartet"_s },
        { u"ISDELETED", 0 },
        { u"SENDEDATUM", QVariant() },
    };
    for (const auto &[column, value] : expected) {
        const QString name = QString::fromUtf16(column);
        // Adds the column name to a failure message, which would otherwise not tell which row of
        // the table was being compared.
        SCOPED_TRACE(name.toStdString());
        const QVariant stored = row.value(name);
        if (value.isNull())
            EXPECT_TRUE(stored.isNull()) << stored.toString().toStdString();
        else if (value.typeId() == QMetaType::Double)
            EXPECT_NEAR(stored.toDouble(), value.toDouble(), 1e-9);
        else
            EXPECT_EQ(stored.toString(), value.toString());
    }

    const QVariantMap &second = open.at(1);
    EXPECT_EQ(second.value(u"AUFTNR"_s).toInt(), 13);
    EXPECT_EQ(second.value(u"DATUM"_s).toString(), u"01.04.2006"_s);
    EXPECT_EQ(second.value(u"TANCODE"_s).toString(), u"TAN-13"_s);
    EXPECT_TRUE(second.value(u"TRACERBIN"_s).isNull()) << "no frame information, no shape";
    EXPECT_TRUE(second.value(u"FRAMEMATERIAL"_s).isNull());
    // The blank packed text still gives 0 for the individual values, whereas the frame columns are
    // NULL because there was no file to read them from.
    EXPECT_DOUBLE_EQ(second.value(u"RIFERNE"_s).toDouble(), 0.0);

    const QList<QVariantMap> archived = rows(u"ZK4CONNECT.SQB"_s, u"ARCHIV"_s);
    ASSERT_EQ(archived.size(), 1);
    EXPECT_EQ(archived.at(0).value(u"AUFTNR"_s).toInt(), 5);
    EXPECT_EQ(archived.at(0).value(u"DATUM"_s).toString(), u"01.07.2004"_s);
    EXPECT_EQ(archived.at(0).value(u"STATUS"_s).toString(), u"X"_s);
    EXPECT_EQ(archived.at(0).value(u"BEMERKUNG"_s).toString(), u"Archiviert"_s);

    // Only files are listed, so the brand folder does not appear. The names are sorted by
    // character code, which puts ARCHIV before Auftrag because a capital R comes before a small u.
    QStringList left = QDir(dir.path()).entryList(QDir::Files, QDir::Name);
    // The log is no part of what is checked; removeAll does nothing if it is not there.
    left.removeAll(u"ZK4.LOG"_s);
    EXPECT_EQ(left,
        (QStringList { u"ARCHIV.DBF.migrated"_s, u"Auftrag.dbf.migrated"_s, u"F0000013.TR100"_s, u"TAN0000099.TXT"_s,
            u"ZK4CONNECT.SQB"_s }))
        << "converted files renamed, side files of converted orders gone; the shape of an order without frame "
           "information and the files of the deleted record stay";
}

TEST_F(ConversionTest, LensListsArriveInTheOldLensDataAsText)
{
    // Each entry is a file name and a table made of a field list and its records. The tables have
    // only some of the fields, to show that a list with fewer columns can be read. The second
    // coating contains quotes, a semicolon and two dashes, which must arrive as plain text and not
    // act as SQL.
    const QList<std::pair<QString, DbfFixtureTable>> lists = {
        { u"GLHEAD.DBF"_s,
            { { { u"VERSION"_s, 'C', 2 }, { u"GUELTIGAB"_s, 'C', 6 }, { u"HERNAME"_s, 'C', 30 }, { u"ZB1"_s, 'N', 3 } },
                { { u"04"_s, u"012005"_s, u"Norva Optik"_s, u"2"_s } } } },
        { u"glbesch.dbf"_s,
            { { { u"CODE"_s, 'C', 6 }, { u"BEZEICHNUN"_s, 'C', 25 }, { u"FUERMAT"_s, 'N', 1 } },
                { { u"HC"_s, u"Hartschicht"_s, u"2"_s }, { u"AR'X"_s, u"O'Neil's \"Super\"; -- x"_s, u"1"_s } } } },
        { u"GLZUSCH.DBF"_s,
            { { { u"CODESCH"_s, 'C', 6 }, { u"EKPREIS"_s, 'N', 6 }, { u"VKPREIS"_s, 'N', 6 } },
                { { u"HC"_s, u"1200"_s, u"2400"_s } } } },
        { u"GLWIRK.DBF"_s,
            { { { u"CODE1"_s, 'C', 3 }, { u"CODE2"_s, 'C', 3 }, { u"DURCHM"_s, 'C', 4 }, { u"VONZYL"_s, 'N', 5 } },
                { { u"ABC"_s, u"123"_s, u"65"_s, u"-400"_s } } } },
        { u"GLTYP.Dbf"_s,
            { { { u"CODE1"_s, 'C', 3 }, { u"CODE2"_s, 'C', 3 }, { u"BEZEICHNUN"_s, 'C', 25 } },
                { { u"ABC"_s, u"123"_s, u"Einstärken"_s } } } },
        { u"GLFARB.DBF"_s,
            { { { u"CODEFARBE"_s, 'C', 3 }, { u"CODESCH"_s, 'C', 6 }, { u"BEZEICHNUN"_s, 'C', 25 },
                  { u"ABSORPTION"_s, 'N', 3 } },
                { { u"BR"_s, u"TINT"_s, u"Braun"_s, u"25"_s } } } },
        { u"GLKOMBI.DBF"_s,
            { { { u"CODEGLAS1"_s, 'C', 3 }, { u"CODEGLAS2"_s, 'C', 3 }, { u"CODESCH1"_s, 'C', 6 },
                  { u"CODESCH2"_s, 'C', 6 }, { u"LIEFERBAR"_s, 'L', 1 } },
                { { u"ABC"_s, u"123"_s, u"HC"_s, u"AR"_s, u"T"_s } } } },
        { u"GLPREIS.DBF"_s,
            { { { u"CODE1"_s, 'C', 3 }, { u"CODE2"_s, 'C', 3 }, { u"DURCHM"_s, 'C', 4 }, { u"SPHGRUPPE"_s, 'N', 2 },
                  { u"EKPREIS"_s, 'N', 8 } },
                { { u"ABC"_s, u"123"_s, u"65"_s, u"1"_s, u"4550"_s } } } },
    };
    for (const auto &[name, table] : lists)
        writeDbfFixture(brandFile(name), table);

    const Run run = runConversion();
    ASSERT_TRUE(run.complete);
    // One count for each list, in the order of conversion; only GLBESCH, the second, has two
    // records.
    EXPECT_EQ(run.rowCounts, (QList<int> { 1, 2, 1, 1, 1, 1, 1, 1 }));
    QStringList converting;
    // The part after the last blank is the name of the list, whatever words the translation puts
    // before it.
    for (const QString &line : run.lines.filter(text(u"CONVERT_MSG07"_s)))
        converting.append(line.section(u' ', -1));
    // The memo shows the list names in capitals and without extension, even for a file called
    // glbesch.dbf.
    EXPECT_EQ(converting,
        (QStringList { u"GLHEAD..."_s, u"GLBESCH..."_s, u"GLZUSCH..."_s, u"GLWIRK..."_s, u"GLTYP..."_s, u"GLFARB..."_s,
            u"GLKOMBI..."_s, u"GLPREIS..."_s }));

    // Sorting by rowid gives the order of insertion, so index 1 is the second record of the file.
    const QList<QVariantMap> coatings = rows(u"LENSDATA.SQB"_s, u"GLBESCH"_s, u"rowid"_s);
    ASSERT_EQ(coatings.size(), 2);
    EXPECT_EQ(coatings.at(1).value(u"CODE"_s).toString(), u"AR'X"_s);
    EXPECT_EQ(coatings.at(1).value(u"BEZEICHNUN"_s).toString(), u"O'Neil's \"Super\"; -- x"_s);
    EXPECT_EQ(coatings.at(1).value(u"FUERMAT"_s).toInt(), 1);
    EXPECT_TRUE(coatings.at(1).value(u"ENTSPTYP"_s).isNull()) << "a field the file lacks stays empty";

    // value(0) returns an empty map when the table has no rows, so a missing row fails the
    // comparisons instead of ending the program.
    const QVariantMap head = rows(u"LENSDATA.SQB"_s, u"GLHEAD"_s).value(0);
    // The leading zero shows that the field is kept as text; as a number it would be 12005.
    EXPECT_EQ(head.value(u"GUELTIGAB"_s).toString(), u"012005"_s);
    EXPECT_EQ(head.value(u"HERNAME"_s).toString(), u"Norva Optik"_s);
    EXPECT_EQ(rows(u"LENSDATA.SQB"_s, u"GLWIRK"_s).value(0).value(u"VONZYL"_s).toInt(), -400);
    EXPECT_EQ(rows(u"LENSDATA.SQB"_s, u"GLTYP"_s).value(0).value(u"BEZEICHNUN"_s).toString(), u"Einstärken"_s);
    // The field is of the dBASE logical type, and its T is stored as 1.
    EXPECT_EQ(rows(u"LENSDATA.SQB"_s, u"GLKOMBI"_s).value(0).value(u"LIEFERBAR"_s).toInt(), 1);
    EXPECT_EQ(rows(u"LENSDATA.SQB"_s, u"GLPREIS"_s).value(0).value(u"EKPREIS"_s).toInt(), 4550);
    // The check with toInt above would also accept the text "4550". The type SQLite reports shows
    // that a number was stored; the line break comes from the tool.
    EXPECT_EQ(sqliteOutput(brandFile(u"LENSDATA.SQB"_s), u"SELECT typeof(EKPREIS) FROM GLPREIS"_s), u"integer\n"_s);

    // The suffix is added to the name as it was found, so glbesch.dbf becomes
    // glbesch.dbf.migrated.
    for (const auto &[name, table] : lists) {
        EXPECT_FALSE(QFile::exists(brandFile(name))) << name.toStdString();
        EXPECT_TRUE(QFile::exists(brandFile(name + u".migrated"_s))) << name.toStdString();
    }
}
