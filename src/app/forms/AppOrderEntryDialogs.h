#pragma once

#include "OrderEntryDialogs.h"

#include <functional>

class TEasyRekla;
class TDigitize;
class TFassungssuche;
class TFrameDB;
class TShapeModi;
class TImportShapeFile;
class TShapeDB;
class TGlasberatung;
class TGlasfilter;
class TLensSelector;
class TMoreCalcData;
class TKBOutOfStock;
class TCopyKBMB;
class TORVEX;
class TOnlineVali;
class TPreisinformation;
class TValuePicker;
class QWidget;

// The order entry's dialogs as the program's forms: each call shows its
// form modally. The forms are looked up when asked for, since some are
// created after the order entry; one not made yet answers as cancelled.
class AppOrderEntryDialogs final : public OrderEntryDialogs
{
public:
    std::function<TLensSelector *()> lensSelector;
    std::function<TGlasfilter *()> lensFilter;
    std::function<TGlasberatung *()> lensAdvisor;
    std::function<TValuePicker *()> axisPicker;
    std::function<TEasyRekla *()> easyRekla;
    std::function<TValuePicker *()> dioptrePicker;
    std::function<TORVEX *()> orvex;
    std::function<TFassungssuche *()> frameSearch;
    std::function<TDigitize *()> digitizer;
    std::function<TShapeModi *()> shapeModi;
    std::function<TFrameDB *()> frameDB;
    std::function<TImportShapeFile *()> importShapeFile;
    std::function<TShapeDB *()> shapeDB;
    std::function<TPreisinformation *()> prices;
    std::function<TMoreCalcData *()> moreCalcData;
    std::function<TOnlineVali *()> onlineVali;
    std::function<TKBOutOfStock *()> outOfStock;
    std::function<TCopyKBMB *()> copyKBMB;
    // The window the 3D views belong to (the order-entry form), and their viewer.
    std::function<QWidget *()> owner3D;
    QString viewer3D = QStringLiteral("/usr/bin/view3dscene");

    EasyReklaResult EasyRekla() override;
    QString LensSelector(const QString &CFSF6id) override;
    LensFilterResult LensFilter(const LensFilterFlags &current) override;
    GlasberatungResult Glasberatung(const GlasberatungRequest &request) override;
    // The pickers open at the right edge of the field that has the focus.
    QString DptEntry(double fromValue, double toValue) override;
    QString AxeEntry() override;
    OrvexResult Orvex(const OrvexRequest &request) override;
    QString FrameSearch() override;
    DrawnShapeResult Digitize() override;
    ShapeModiResult ShapeModi(const ShapeModiRequest &request) override;
    FrameDBResult FrameDB(const FrameDBRequest &request) override;
    ImportShapeResult ImportShapeFile() override;
    DrawnShapeResult ShapeDB() override;
    // Writes the texts into the price dialog's labels and shows it.
    void Preisinformation(const PriceDialogTexts &texts) override;
    void MoreCalcData(const QStringList &lines) override;
    void OnlineVali(const std::function<QString()> &buildRequest) override;
    int KBOutOfStock() override;
    QStringList EasyReklaEntries() override;
    CopyKBMBAnswer CopyKBMB() override;
    // A new TGlas3D showing the scene; the returned window deletes it.
    std::unique_ptr<Window3D> Show3D(const QString &caption, const QString &sceneFile) override;
};
