#pragma once

#include "TracerControl.h"

#include <memory>

class QWidget;
namespace com {
class ControlSite;
}

// The frame page's tracer-driver control, created by class id through the
// component layer and driven by dispatch id. Its events come to the
// TracerControl's handler on the GUI thread. The control is made when first
// needed: when its frame is made, or at the first call other than a
// setting; settings written before are kept here and given to it when it is
// made. A control that cannot be created leaves its frame saying why; then
// installed() is false, its settings stay here and Start and GetData do
// nothing.
class SiteTracerControl final : public TracerControl
{
public:
    // registryPath empty: the program's registry file.
    explicit SiteTracerControl(const QString &registryPath = {});
    ~SiteTracerControl() override;

    // Puts the control's site (or the reason it is missing) into the frame;
    // the control is made first.
    void placeInto(QWidget *frame);
    // The site, with the control made.
    com::ControlSite *site() const;
    // Whether the control has been made (it may have failed).
    bool made() const { return static_cast<bool>(m_site); }

    bool installed() const override;
    QString unavailableReason() const override;
    void setProperty(TracerProperty property, qint64 value) override;
    qint64 property(TracerProperty property) const override;
    QString Start() override;
    TracerData GetData(int format) override;

private:
    // Makes the control once; whether it is there.
    bool make() const;
    void put(TracerProperty property, qint64 value);

    // the control's properties are plain values, each written for itself:
    // the last value of each is what a control made later gets
    mutable std::unique_ptr<com::ControlSite> m_site;
    QString m_registryPath;
    mutable QString m_reason;
    mutable QMap<TracerProperty, qint64> m_kept;
};
