/*
 * Checks the table of tracer models, the mapping from a tracer number to its driver model, and the
 * copying of tracer settings from the MAIN section to the section of the workstation. The table,
 * the computer name and the INI file are shared through Init, so the table tests fill it first,
 * and the workstation tests set the other two up and clear them again. Copying happens only while
 * the workstation has no usable model number of its own.
 */
#include "Init.h"
#include "TIniFile.h"
#include "TracerModels.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace Qt::StringLiterals;

TEST(TracerTable, HoldsTheKnownModelsInSlotOrder)
{
    FillTracerTable();
    // Slots count from 1 and index the table directly, so it has one more entry than there are
    // slots.
    ASSERT_EQ(Init::TracerTable.size(), Init::TracerSlots + 1);
    QStringList offered;
    for (int slot = 1; slot <= Init::TracerSlots; ++slot) {
        const TracerRecord &tracer = Init::TracerTable[slot];
        // Slots behind the 36th are empty: -1 for both numbers, not supported and without texts.
        if (slot > 36) {
            EXPECT_EQ(tracer.TracerNr, -1) << slot;
            EXPECT_EQ(tracer.QintraModel, -1) << slot;
            EXPECT_FALSE(tracer.Supported) << slot;
            EXPECT_TRUE(tracer.TracerNameQintra.isEmpty() && tracer.Filename.isEmpty()) << slot;
        }
        if (tracer.Supported)
            offered.append(tracer.TracerNameQintra);
    }
    // With 36 names offered and none allowed behind slot 36, every slot from 1 to 36 is supported.
    // Index n of this list is therefore slot n + 1: ESSIBOX at index 34 is slot 35 below.
    EXPECT_EQ(offered.size(), 36);
    EXPECT_EQ(offered.first(), u"Nidek (Nidek mode)"_s);
    EXPECT_EQ(offered.at(27), u"Briot Silver egder (OMA/Server mode)"_s);
    EXPECT_EQ(offered.at(34), u"ESSIBOX"_s);
    EXPECT_EQ(offered.last(), u"i-Tronics 1000"_s);

    const TracerRecord &mrBlue = Init::TracerTable[11];
    EXPECT_EQ(mrBlue.TracerNr, 38);
    EXPECT_EQ(mrBlue.TracerNameXML, u"Unknown"_s);
    EXPECT_EQ(mrBlue.Filename, u"Qintra_360.ocx"_s);
    const TracerRecord &essibox = Init::TracerTable[35];
    EXPECT_EQ(essibox.TracerNameXML, u"intern"_s);
    EXPECT_TRUE(essibox.Filename.isEmpty());
    EXPECT_EQ(Init::TracerTable[22].TracerNameXML, u"Topcon FR50"_s);
    EXPECT_EQ(Init::TracerTable[0].TracerNr, -1) << "entry 0 is no slot";
}

TEST(TracerTable, DriverModelOfATracerNumber)
{
    FillTracerTable();
    // Pairs of tracer number and expected driver model. Most positive numbers map to themselves,
    // even 999; 200 shares model 100, while 12 and the negative numbers give 0.
    const std::pair<int, int> cases[] = {{38, 38}, {200, 100}, {999, 999}, {0, 0},  {-1, 0},
                                         {10, 10}, {100, 100}, {46, 46},   {12, 0}, {-99, 0}};
    for (const auto &[tracerNr, model] : cases)
        EXPECT_EQ(GetTracerDriverModel(tracerNr), model) << tracerNr;
}

// Sets the computer name to KASSE1 and points the shared INI file at a temporary folder that holds
// no file yet. Both are cleared afterwards, while the folder still exists, so that later tests do
// not see them.
class WorkstationCopy : public ::testing::Test
{
protected:
    QTemporaryDir dir;

    void SetUp() override
    {
        Init::ComputerName = u"KASSE1"_s;
        Init::IniFile = std::make_unique<TIniFile>(dir.filePath(u"ZK4.INI"_s));
    }
    void TearDown() override
    {
        Init::IniFile.reset();
        Init::ComputerName.clear();
    }

    QString workstation(const QString &key) { return Init::IniFile->ReadString(u"KASSE1"_s, key, u"<none>"_s); }
    // The expected lists below depend on this order of the keys.
    QStringList workstationKeys()
    {
        QStringList values;
        for (const QString &key : {u"TracerModell"_s, u"TracerPort"_s, u"TracerDataRate"_s, u"TracerCharLength"_s,
                                   u"TracerParity"_s, u"TracerStopBits"_s, u"TracerFlowControl"_s})
            values.append(workstation(key));
        return values;
    }
};

TEST_F(WorkstationCopy, ANewWorkstationGetsTheDefaults)
{
    CopyTracerSettingsToWorkstation();
    EXPECT_EQ(workstationKeys(), (QStringList{u"0"_s, u"COM1"_s, u"9600"_s, u"8"_s, u"Keine"_s, u"1"_s, u"Keine"_s}));
    // The address and port for a network tracer are not filled with defaults; these keys stay
    // absent.
    EXPECT_EQ(workstation(u"TracerIPAddress"_s), u"<none>"_s);
    EXPECT_EQ(workstation(u"TracerIPPort"_s), u"<none>"_s);
}

TEST_F(WorkstationCopy, TheOlderProgramWideSettingsAreCopiedOnce)
{
    writeFileBytes(Init::IniFile->fileName(), "[MAIN]\r\nTracerModell=43\r\nTracerPort=COM4\r\nTracerDataRate=4800\r\n"
                                              "TracerCharlength=7\r\nTracerParity=Gerade\r\nTracerStopBits=2\r\n"
                                              "TracerFlowControl=Hardware\r\n");
    CopyTracerSettingsToWorkstation();
    const QStringList copied{u"43"_s, u"COM4"_s, u"4800"_s, u"7"_s, u"Gerade"_s, u"2"_s, u"Hardware"_s};
    EXPECT_EQ(workstationKeys(), copied);

    // Changes the source after the first copy. The second call finds the workstation's own model
    // 43 and must not carry COM9 over.
    Init::IniFile->WriteString(u"MAIN"_s, u"TracerPort"_s, u"COM9"_s);
    CopyTracerSettingsToWorkstation();
    EXPECT_EQ(workstationKeys(), copied) << "a workstation with settings keeps them";
}

TEST_F(WorkstationCopy, AModelThatIsNoNumberOrMinus99CountsAsNone)
{
    // The flag tells whether the copy takes place. Zero and -1 count as a model that was set and
    // prevent it; -99, text and an empty value do not.
    const std::pair<QString, bool> cases[] = {
        {u"-99"_s, true}, {u"abc"_s, true}, {u""_s, true}, {u"0"_s, false}, {u"7"_s, false}, {u"-1"_s, false},
    };
    for (const auto &[value, copied] : cases) {
        // Writes the whole file anew, which removes the KASSE1 section that the previous round
        // left behind.
        writeFileBytes(Init::IniFile->fileName(), "[MAIN]\r\nTracerPort=COM5\r\n");
        Init::IniFile->WriteString(u"KASSE1"_s, u"TracerModell"_s, value);
        CopyTracerSettingsToWorkstation();
        EXPECT_EQ(workstation(u"TracerPort"_s), copied ? u"COM5"_s : u"<none>"_s) << value.toStdString();
    }
}
