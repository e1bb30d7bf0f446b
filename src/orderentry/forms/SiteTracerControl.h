#pragma once

#include "TracerControl.h"

#include <memory>

class QWidget;
namespace com {
class ControlSite;
}

// The frame page's tracer-driver control, created by class id through the
// component layer and driven by dispatch id. Its events come to the
// TracerControl's handler on the GUI thread. A control that cannot be
// created leaves its frame saying why; then installed() is false, its
// settings are kept here and Start and GetData do nothing.
class SiteTracerControl final : public TracerControl
{
public:
    // registryPath empty: the program's registry file.
    explicit SiteTracerControl(const QString &registryPath = {});
    ~SiteTracerControl() override;

    // Puts the control's site (or the reason it is missing) into the frame.
    void placeInto(QWidget *frame);
    com::ControlSite *site() const { return m_site.get(); }

    bool installed() const override;
    QString unavailableReason() const override { return m_reason; }
    void setProperty(TracerProperty property, qint64 value) override;
    qint64 property(TracerProperty property) const override;
    QString Start() override;
    TracerData GetData(int format) override;

private:
    std::unique_ptr<com::ControlSite> m_site;
    QString m_reason;
    QMap<TracerProperty, qint64> m_kept;
};
