#pragma once

#include "CalcControls.h"

#include <array>
#include <memory>

class QWidget;
namespace calcandtrace {
class TQVCalcSite;
}

// The order entry's three calculation controls as the control library's
// controls, created by class id through the component layer. The sites are
// made at once and placed into the page's frames when those are made; a
// control that cannot be created leaves its frame saying why, its
// properties read as empty and its writes go nowhere, so the form works on.
class SiteCalcControls final : public CalcControls
{
public:
    // registryPath empty: the program's registry file.
    explicit SiteCalcControls(const QString &registryPath = {});
    ~SiteCalcControls() override;

    // Puts the control's site (or the reason it is missing) into the frame.
    void placeInto(int control, QWidget *frame);
    calcandtrace::TQVCalcSite *site(int control) const;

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
    QString unavailableReason() const override { return m_reason; }

private:
    // The site holding a control, nullptr without one.
    calcandtrace::TQVCalcSite *live(int control) const;

    std::array<std::unique_ptr<calcandtrace::TQVCalcSite>, Count> m_sites;
    QString m_reason;
};
