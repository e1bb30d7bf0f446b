#include "SiteCalcControls.h"

#include "CalcAndTraceSites.h"

#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// The control draws into a picture of its size at the time of drawing; a
// site that is laid out anew has it draw again at the new size.
class RedrawOnResize final : public QObject
{
public:
    explicit RedrawOnResize(calcandtrace::TQVCalcSite *site) : QObject(site), m_site(site) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize && watched == m_site && m_site->hasControl()) {
            try {
                m_site->DrawCalc();
            } catch (const com::ComError &) {
                // the picture stays as it was
            }
        }
        return false;
    }

private:
    calcandtrace::TQVCalcSite *m_site;
};

} // namespace

SiteCalcControls::SiteCalcControls(const QString &registryPath)
{
    for (auto &site : m_sites) {
        site = std::make_unique<calcandtrace::TQVCalcSite>();
        if (!m_reason.isEmpty())
            continue;
        try {
            site->createControl(registryPath);
            site->installEventFilter(new RedrawOnResize(site.get()));
        } catch (const com::ComError &error) {
            m_reason = error.message();
        }
    }
}

// The sites go before the frames that show them (the form's members end
// before its widgets), and leave their frames as they go.
SiteCalcControls::~SiteCalcControls() = default;

calcandtrace::TQVCalcSite *SiteCalcControls::site(int control) const
{
    if (control < 0 || control >= Count)
        throw std::out_of_range("no calculation control " + std::to_string(control));
    return m_sites[std::size_t(control)].get();
}

calcandtrace::TQVCalcSite *SiteCalcControls::live(int control) const
{
    calcandtrace::TQVCalcSite *s = site(control);
    return s->hasControl() ? s : nullptr;
}

void SiteCalcControls::placeInto(int control, QWidget *frame)
{
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    if (live(control)) {
        layout->addWidget(site(control));
        return;
    }
    auto *note = new QLabel(u"Die Berechnung ist nicht verfügbar: "_s + m_reason, frame);
    note->setWordWrap(true);
    note->setAlignment(Qt::AlignCenter);
    layout->addWidget(note);
}

void SiteCalcControls::ClearCalculation(int control)
{
    if (auto *s = live(control))
        s->ClearCalculation();
}

void SiteCalcControls::setCalcXML(int control, const QString &xml)
{
    if (auto *s = live(control))
        s->setCalcXML(xml);
}

QString SiteCalcControls::CalcXML(int control) const
{
    auto *s = live(control);
    return s ? s->CalcXML() : QString();
}

int SiteCalcControls::Elliptical(int control) const
{
    auto *s = live(control);
    return s ? s->Elliptical() : 0;
}

void SiteCalcControls::setElliptical(int control, int value)
{
    if (auto *s = live(control))
        s->setElliptical(value);
}

void SiteCalcControls::DrawCalc(int control)
{
    if (auto *s = live(control))
        s->DrawCalc();
}

void SiteCalcControls::setLanguageId(int control, const QString &languageId)
{
    if (auto *s = live(control))
        s->setLanguageId(languageId);
}

void SiteCalcControls::setProperty(int control, int dispid, const QVariant &value)
{
    if (auto *s = live(control))
        s->set(dispid, value);
}

QVariant SiteCalcControls::property(int control, int dispid) const
{
    auto *s = live(control);
    return s ? s->get(dispid) : QVariant();
}

void SiteCalcControls::SetDrillhole(int control, const QString &side, int nr, double posX, double posY, double dia,
                                    double toPosX, double toPosY)
{
    if (auto *s = live(control))
        s->SetDrillhole(side, nr, posX, posY, dia, toPosX, toPosY);
}

void SiteCalcControls::Calculate(int control)
{
    auto *s = live(control);
    if (!s)
        throw com::ComError(com::E_FAIL, u"no calculation control: "_s + m_reason);
    s->Calculate();
}
