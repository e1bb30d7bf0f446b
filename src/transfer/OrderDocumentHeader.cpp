/*
 * Completes an order document and puts it on disc, with small helpers that gather what the header
 * needs. A caller collects the settings, the catalogue release, the environment and the path,
 * packs them into an OrderHeaderInput and passes that to WriteOrderHeader, which fills the header,
 * serialises the document and saves it through SaveFileWhole. The items must already be in the
 * document by then, because the save happens in the same call. Failures to save, and an unusable
 * supplier name, surface as IoError.
 */
#include "OrderDocumentHeader.h"

#include "Clock.h"
#include "Helpers.h"
#include "Init.h"
#include "IoError.h"
#include "TIniFile.h"

#include <QDir>
#include <QSaveFile>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace {
const QString kLogModule = u"Export"_s;
// The group is compared as text, so only this exact eight-digit form counts as no group; "0" would
// be shown as a real one.
const QString kNoGroup = u"00000000"_s;
} // namespace

B2bRezodProfile SendingRunProfile()
{
    B2bRezodProfile profile;
    profile.declaration = true;
    profile.indented = true;
    profile.cylinderAxis = u"axis"_s;
    profile.diameterInPoint = false;
    profile.deliveryMethod = false;
    profile.matchingAsAttributes = false;
    profile.emptyManufacturer = false;
    profile.adjustionInTracerData = true;
    profile.vertexDistanceRecalculation = true;
    return profile;
}

OrderHeaderSettings ReadOrderHeaderSettings(const TIniFile &ini, const QString &configName, const QString &buildDate)
{
    OrderHeaderSettings settings;
    settings.customerNumber = ini.ReadString(configName, u"Kundennr"_s, u"999999"_s);
    settings.customerGroup = ini.ReadString(configName, u"Kundengruppencode"_s, kNoGroup);
    settings.buildDate = buildDate;
    return settings;
}

QString CatalogueRelease(DbConnection &lensCatalogue, const QString &customerGroup)
{
    // The three names go into one arg call, which replaces them together, so a percent sign inside
    // a name is not taken for a placeholder. The field name itself is bound as a value.
    QSqlQuery query = lensCatalogue.exec(u"SELECT %1 FROM %2 WHERE %3 = ?"_s.arg(lensCatalogue.sqlName(u"[FELDWERT]"_s),
                                                                               lensCatalogue.sqlName(u"[HEAD]"_s),
                                                                               lensCatalogue.sqlName(u"[FELDNAME]"_s)),
                                         {u"Valid-from"_s});
    QString release = query.next() ? query.value(0).toString() : QString();
    // A release "05/2024" with group "00001234" gives "05/2024 (00001234)"; without a catalogue
    // row the result is " (00001234)", leading blank included.
    if (!customerGroup.isEmpty() && customerGroup != kNoGroup)
        release += u" ("_s + customerGroup + u')';
    return release;
}

B2bRezod::Environment CurrentEnvironment()
{
    // The values are matched to the fields by position, so their order must follow that of the
    // structure.
    return {GetEnvVar(u"COMPUTERNAME"_s), GetEnvVar(u"CLIENTNAME"_s), GetEnvVar(u"USERNAME"_s)};
}

QString OrderDocumentPath(const QString &programDir, const QString &supplier)
{
    // The name becomes one level of the path, so anything that could lead elsewhere is refused
    // before the path is built. The folder is not created here.
    if (supplier.isEmpty() || supplier == u"."_s || supplier == u".."_s || supplier.contains(u'/')
        || supplier.contains(u'\\'))
        throw IoError(u"The supplier name \"%1\" is not a folder name; the order document is not written."_s.arg(supplier));
    return QDir(programDir).filePath(supplier + u"/b2boptic.xml"_s);
}

void SaveFileWhole(const QString &path, const std::function<void(QIODevice &)> &write)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw IoError(u"The file %1 cannot be written: %2"_s.arg(QDir::toNativeSeparators(path), file.errorString()));
    // a writer that throws leaves the temporary file, which QSaveFile removes
    write(file);
    // Only the commit puts the new file in place of the old one, and it also reports write errors
    // that came up earlier.
    if (!file.commit())
        throw IoError(u"The file %1 cannot be written: %2"_s.arg(QDir::toNativeSeparators(path), file.errorString()));
}

void WriteOrderHeader(B2bRezod::Document &document, const OrderHeaderInput &input, OrderDocumentView &view)
{
    view.setProgress(3);
    WriteLog(kLogModule, u"Creating the order XML file header..."_s);
    B2bRezod::Header &h = document.header;
    h.cultureId.clear();
    h.customerNumber = input.settings.customerNumber;
    h.created = Clock::now();
    h.softwareName = u"ZK4Connect"_s;
    h.softwareVersion = input.settings.buildDate;
    h.catalogueName = u"sf6"_s;
    h.catalogueVersion.reset();
    h.catalogueRelease = input.catalogueRelease;
    document.environment = input.environment;

    view.setProgress(4);
    WriteLog(kLogModule, u"Save the XML file..."_s);
    // The whole text is built before the file is opened, so a failure while serialising never
    // touches the disc.
    const QByteArray bytes = WriteB2bRezod(document, SendingRunProfile()).toUtf8();
    SaveFileWhole(input.path, [&](QIODevice &file) {
        // A short write counts as a failure; throwing here skips the commit.
        if (file.write(bytes) != bytes.size())
            throw IoError(u"The file %1 cannot be written: %2"_s.arg(QDir::toNativeSeparators(input.path),
                                                                     file.errorString()));
    });
    // Reached only after a successful save: on an exception the progress stays at step 4 and no
    // memo line appears.
    view.setProgress(5);
    view.addMemoLine(input.savedText);
}
