/*
 * Matches one order item with the catalogue in two steps that share the data set id, the contour
 * text and the frame's configuration. The offer search starts from the frame's commercial code and
 * asks the offers' data sets for the right lens; the ordered-frame step then reads contour and
 * offer by the ids found so far and may replace both. The decision needs an ordered-frame edging,
 * both ids, a contour and a data set id that is a bare name. Only a positive decision fills the
 * result and calls the callback.
 */
#include "ImportedCompleteFrame.h"

#include "Clock.h"
#include "DataHelpers.h"
#include "Helpers.h"
#include "Init.h"
#include "OmaNormalize.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace {

// A cached configuration older than this is fetched again.
constexpr int kConfigurationDays = 14;

QString text(const QDomElement &element, const QString &name)
{
    return GetNodeText(FindNodeByName(element, name));
}

// Pads or cuts the commercial code to its last six characters: "4711" becomes "004711", an empty
// text "000000". LastSix applies the same rule to the rows, so the two have to change together.
QString rightLensCode(const QDomElement &pair)
{
    const QDomElement right = FindNodeByAttribute(pair, u"lens"_s, u"side"_s, u"RIGHT"_s);
    return (u"000000"_s + text(right, u"commercialCode"_s).trimmed()).right(6);
}

// Success is judged by the file being there after the call, not by the error text. Without a file
// the answer is none, which skips the offer search.
std::optional<QDomDocument> structure(const CompleteFrameCatalogue &catalogue)
{
    QString error;
    catalogue.EnsureStructure(CompleteFrameCatalogue::ImportAges, {},
                              catalogue.tr(u"INPUT_KBMSG01"_s) + u" (FrameList)"_s, &error);
    const QString file = CompleteFrameCatalogue::StructureFile();
    if (!QFile::exists(file))
        return std::nullopt;
    return CompleteFrameCatalogue::ReadStructure(file, &error);
}

// Drops an unreadable or outdated cache file first, so that the second existence check covers both
// a frame never fetched and one just deleted. When nothing readable arrives the caller gets an
// empty document, not an error.
QDomDocument configuration(const CompleteFrameCatalogue &catalogue, const QDomElement &frameItem)
{
    const QString code = text(frameItem, u"framecode"_s);
    const QString file = CompleteFrameCatalogue::ConfigurationFile(code);
    if (file.isEmpty())
        return {};
    if (QFile::exists(file)) {
        const std::optional<QDomDocument> cached = catalogue.ReadConfiguration(file);
        if (!cached || CompleteFrameCatalogue::ConfigurationOutdated(*cached, Clock::now(), kConfigurationDays))
            DeleteFileSafe(file);
    }
    if (!QFile::exists(file))
        catalogue.FetchConfiguration(code, file);
    return catalogue.ReadConfiguration(file).value_or(QDomDocument());
}

void dataSet(const CompleteFrameCatalogue &catalogue, const QString &sf6Id, const QString &sf6Url)
{
    if (!sf6Id.isEmpty())
        catalogue.EnsureDataSet(sf6Id, sf6Url);
}

// The complete-frame columns of a pair row (written in each side pass,
// after the frame columns of the document).
QVariantMap columns(const ImportedCompleteFrame &cf, const CompleteFrameCatalogue &catalogue)
{
    // The data set id and the contour are read from cf.result, so the caller has to set them
    // before this runs.
    const QDomElement &frame = cf.frameItem;
    QVariantMap row{{u"KBNUMMER"_s, cf.offerId},
                    {u"KBFASSUNG"_s, cf.frameId},
                    {u"SF6ID"_s, cf.result.sf6Id},
                    {u"BOX_A"_s, StrToFloatSafe(text(frame, u"boxwidth"_s))},
                    {u"BOX_B"_s, StrToFloatSafe(text(frame, u"boxheight"_s))},
                    {u"BOX_STEG"_s, StrToFloatSafe(text(frame, u"dbl"_s))},
                    // the captions the dialog writes, so that the writer reads them back in any language
                    {u"EDGINGTYPE"_s, catalogue.tr(u"INPUT_CB0201"_s)},
                    {u"EDGINGPOSTYPE"_s, catalogue.tr(u"INPUT_CB0501"_s)},
                    {u"EDGINGPOSTYPEVALUE"_s, u"0"_s},
                    {u"EDGINGCHAMFER"_s, catalogue.tr(u"INPUT_CB0301"_s)},
                    {u"TRACERBIN"_s, cf.result.shapeText}};
    struct Preset
    {
        const char16_t *material, *frameKey, *bevelKey;
    };
    static const Preset presets[] = {{u"METAL", u"INPUT_CB0102", u"INPUT_CB0401"},
                                     {u"PLASTIC", u"INPUT_CB0105", u"INPUT_CB0401"},
                                     {u"DRILLED", u"INPUT_CB0101", u"INPUT_CB0402"},
                                     {u"NYLOR", u"INPUT_CB0103", u"INPUT_CB0403"}};
    // Compared with exact case; a material outside the table adds neither FRAMEMATERIAL nor
    // BEVELTYPE, and the pair row keeps what it already holds there.
    const QString material = text(frame, u"framematerial"_s);
    for (const Preset &p : presets) {
        if (material == QStringView(p.material)) {
            row.insert(u"FRAMEMATERIAL"_s, catalogue.tr(QString::fromUtf16(p.frameKey)));
            row.insert(u"BEVELTYPE"_s, catalogue.tr(QString::fromUtf16(p.bevelKey)));
        }
    }
    // at most the six holes a side has columns for; without DrillHoles none
    const QDomElement holes = FindNodeByName(frame, u"DrillHoles"_s);
    int n = 1;
    for (QDomElement hole = holes.firstChildElement(); !hole.isNull() && n <= 6; hole = hole.nextSiblingElement(), ++n) {
        const auto f = [&](const QString &name) { return StrToFloatSafe(text(hole, name)); };
        for (const QString &side : {u"R"_s, u"L"_s}) {
            // One set of holes serves both sides, with x mirrored for the left: a hole at x 20, y
            // 5 is stored as 20, 5 for R and as -20, 5 for L.
            const double sign = side == u"L"_s ? -1 : 1;
            const QString stem = u"DP%1_%2_"_s.arg(n).arg(side);
            row.insert(stem + u"X"_s, sign * f(u"x"_s));
            row.insert(stem + u"Y"_s, f(u"y"_s));
            row.insert(stem + u"X1"_s, sign * f(u"tox"_s));
            row.insert(stem + u"Y1"_s, f(u"toy"_s));
            row.insert(stem + u"DM"_s, f(u"dm"_s));
        }
    }
    return row;
}

} // namespace

ImportedCompleteFrame ResolveCompleteFrame(
    const QDomElement &item, const CompleteFrameCatalogue &catalogue,
    const std::function<void(const QDomElement &frameItem, const QDomElement &offer)> &show)
{
    ImportedCompleteFrame cf;
    // a stock-lens item has no pair and is never a complete frame
    const QDomElement pair = FindNodeByName(item, u"pair"_s);
    if (pair.isNull())
        return cf;
    const QDomElement frame = FindNodeByName(pair, u"frame"_s);
    const QDomElement ordered = FindNodeByAttribute(pair, u"edging"_s, u"edgingType"_s, u"ORDEREDFRAME"_s);
    cf.offerId = text(frame, u"brand"_s);
    cf.frameId = text(frame, u"model"_s);
    const QString commercialCode = text(frame, u"commercialCode"_s);
    // The commercial code takes precedence over the model; without one the offer search below does
    // not run.
    if (!commercialCode.isEmpty())
        cf.frameId = commercialCode;
    QString sf6Id, shape;
    std::optional<QDomDocument> doc;
    QDomDocument config;

    // the offer search
    if (!commercialCode.isEmpty() && (doc = structure(catalogue))) {
        QString frameId;
        cf.frameItem = CompleteFrameCatalogue::FindFrameItem(*doc, cf.frameId, &frameId);
        if (!cf.frameItem.isNull()) {
            cf.frameId = frameId;
            shape = text(cf.frameItem, u"shapedata"_s);
            config = configuration(catalogue, cf.frameItem);
            const QString lensCode = rightLensCode(pair);
            // The loop goes on after a match: when several offers hold the lens, the last one in
            // tree order gives the offer id.
            for (const CatalogueNode &node : CompleteFrameCatalogue::OfferTree(config)) {
                const QString id = text(node.element, u"SF6id"_s);
                if (node.element.isNull() || id.isEmpty())
                    continue;
                dataSet(catalogue, id, text(node.element, u"SF6URL"_s));
                // the data set kept is the one of the offer that gives the offer id
                if (catalogue.DataSetHoldsLens(id, lensCode)) {
                    cf.offerId = text(node.element, u"id"_s);
                    sf6Id = id;
                }
            }
        }
    }

    // the ordered frame
    if (!ordered.isNull() && !cf.offerId.isEmpty() && !cf.frameId.isEmpty() && !cf.frameItem.isNull()) {
        const QDomElement shapeData = FindNodeByName(cf.frameItem, u"shapedata"_s);
        // Without the HEXShape attribute the text is the contour itself; with "true" it is hex to
        // be decoded and normalized. Another value leaves the text read in the offer search.
        if (!shapeData.hasAttribute(u"HEXShape"_s))
            shape = GetNodeText(shapeData);
        else if (shapeData.attribute(u"HEXShape"_s) == u"true")
            shape = QString::fromLatin1(NormalizeTracerRecord(HexToBytes(GetNodeText(shapeData))));
        // The offer id may still be the order's brand here, when no data set held the lens. An
        // offer found under it sets the data set id even to an empty text, and the decision is
        // then negative.
        cf.offer = CompleteFrameCatalogue::FindOffer(config, cf.offerId);
        if (!cf.offer.isNull()) {
            sf6Id = text(cf.offer, u"SF6id"_s);
            dataSet(catalogue, sf6Id, text(cf.offer, u"SF6URL"_s));
        }
    }

    // the decision
    cf.result.isCompleteFrame = !ordered.isNull() && !cf.offerId.isEmpty() && !cf.frameId.isEmpty()
                                && !sf6Id.isEmpty() && !shape.isEmpty() && CompleteFrameCatalogue::IsBareName(sf6Id);
    // On a negative decision offerId and frameId stay filled, but the result gets no data set id,
    // contour or columns.
    if (!cf.result.isCompleteFrame)
        return cf;
    cf.result.sf6Id = sf6Id;
    cf.result.shapeText = shape;
    cf.result.columns = columns(cf, catalogue);
    if (show)
        show(cf.frameItem, cf.offer);
    return cf;
}
