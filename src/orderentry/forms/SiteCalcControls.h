#pragma once

#include "CalcControls.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

class QWidget;
namespace calcandtrace {
class TQVCalcSite;
}

// The order entry's three calculation controls as the control library's
// controls, created by class id through the component layer. A control is
// made when first needed: when its frame is made (the calculation page's
// first showing), or at the first call that reads from it or calculates.
// Writes before that (values, drill holes, clearing, drawing) are kept in
// their order and given to the control when it is made, so it ends as if
// it had been there from the start. A control that cannot be created
// leaves its frame saying why, its properties read as empty and its writes
// go nowhere, so the form works on; after one failure none is tried again.
class SiteCalcControls final : public CalcControls
{
public:
    // registryPath empty: the program's registry file.
    explicit SiteCalcControls(const QString &registryPath = {});
    ~SiteCalcControls() override;

    // Puts the control's site (or the reason it is missing) into the frame;
    // the control is made first.
    void placeInto(int control, QWidget *frame);
    // The control's site, made when first asked for, with or without its
    // control.
    calcandtrace::TQVCalcSite *site(int control) const;
    // Whether the control has been made (it may have failed).
    bool made(int control) const;

    void ClearCalculation(int control) override;
    void setCalcXML(int control, const QString &xml) override;
    QString CalcXML(int control) const override;
    int Elliptical(int control) const override;
    void setElliptical(int control, int value) override;
    void DrawCalc(int control) override;
    void setLanguageId(int control, const QString &languageId) override;
    void setProperty(int control, int dispid, const QVariant &value) override;
    QVariant property(int control, int dispid) const override;
    void SetDrillhole(int control, const QString &side, int nr, double posX, double posY, double dia,
                      double toPosX, double toPosY) override;
    // Without a control it raises ComError.
    void Calculate(int control) override;
    // Makes the first control to tell whether they can be made.
    QString unavailableReason() const override;

private:
    using Write = std::function<void(calcandtrace::TQVCalcSite &)>;
    struct Kept
    {
        // tells a repeat of the same write, which changes nothing
        QVariantList what;
        Write write;
    };

    // Makes the control when it is not made yet; the site holding it,
    // nullptr without one.
    calcandtrace::TQVCalcSite *live(int control) const;
    // The write done at once on a made control, kept for it otherwise.
    void write(int control, QVariantList what, Write apply);

    mutable std::array<std::unique_ptr<calcandtrace::TQVCalcSite>, Count> m_sites;
    mutable std::array<bool, Count> m_tried{};
    mutable std::array<std::vector<Kept>, Count> m_kept;
    QString m_registryPath;
    mutable QString m_reason;
};
