#pragma once

#include "OrderEntryDialogs.h"

#include <functional>

class TGlasberatung;
class TGlasfilter;
class TLensSelector;

// The order entry's dialogs as the program's forms: each call shows its
// form modally. The forms are looked up when asked for, since some are
// created after the order entry; one not made yet answers as cancelled.
class AppOrderEntryDialogs final : public OrderEntryDialogs
{
public:
    std::function<TLensSelector *()> lensSelector;
    std::function<TGlasfilter *()> lensFilter;
    std::function<TGlasberatung *()> lensAdvisor;

    EasyReklaResult EasyRekla() override { return {}; }
    QString LensSelector(const QString &CFSF6id) override;
    LensFilterResult LensFilter(const LensFilterFlags &current) override;
    GlasberatungResult Glasberatung(const GlasberatungRequest &request) override;
    // the pickers' windows come with the small choice dialogs
    QString DptEntry(double, double) override { return {}; }
    QString AxeEntry() override { return {}; }
};
