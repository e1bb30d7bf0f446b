#include "SiteCalcControls.h"

#include "CalcAndTraceSites.h"
#include "Init.h"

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

// Writes kept for a control not made yet beyond which it is made, so that
// many openings of the form without its calculation page keep no long list.
constexpr std::size_t kMaxKept = 64;

SiteCalcControls::SiteCalcControls(const QString &registryPath) : m_registryPath(registryPath) {}

// The sites go before the frames that show them (the form's members end
// before its widgets), and leave their frames as they go.
SiteCalcControls::~SiteCalcControls() = default;

calcandtrace::TQVCalcSite *SiteCalcControls::site(int control) const
{
    if (control < 0 || control >= Count)
        throw std::out_of_range("no calculation control " + std::to_string(control));
    auto &site = m_sites[std::size_t(control)];
    if (!site)
        site = std::make_unique<calcandtrace::TQVCalcSite>();
    return site.get();
}

bool SiteCalcControls::made(int control) const
{
    return m_tried.at(std::size_t(control));
}

calcandtrace::TQVCalcSite *SiteCalcControls::live(int control) const
{
    calcandtrace::TQVCalcSite *s = site(control);
    const auto i = std::size_t(control);
    if (!m_tried[i]) {
        m_tried[i] = true;
        if (m_reason.isEmpty()) {
            try {
                s->createControl(m_registryPath);
                s->installEventFilter(new RedrawOnResize(s));
            } catch (const com::ComError &error) {
                m_reason = error.message();
            }
        }
        std::vector<Kept> kept;
        kept.swap(m_kept[i]);
        if (!m_reason.isEmpty()) {
            // none is tried again; what was kept goes nowhere, as every write
            for (auto &other : m_kept)
                other.clear();
            return nullptr;
        }
        for (const Kept &k : kept) {
            try {
                k.write(*s);
            } catch (const com::ComError &error) {
                // the control keeps what it had, as at a write refused at once
                WriteLog(u"Calculation"_s, u"Calculation control "_s + QString::number(control + 1) + u": "_s
                                               + error.toString());
            }
        }
    }
    return s->hasControl() ? s : nullptr;
}

void SiteCalcControls::write(int control, QVariantList what, Write apply)
{
    site(control);
    const auto i = std::size_t(control);
    if (m_tried[i]) {
        if (auto *s = live(control))
            apply(*s);
        return;
    }
    if (!m_reason.isEmpty())
        return; // no control will be made
    std::vector<Kept> &kept = m_kept[i];
    if (!kept.empty() && kept.back().what == what)
        return;
    kept.push_back(Kept{std::move(what), std::move(apply)});
    if (kept.size() >= kMaxKept)
        live(control);
}

QString SiteCalcControls::unavailableReason() const
{
    live(0);
    return m_reason;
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
    write(control, {u"ClearCalculation"_s}, [](calcandtrace::TQVCalcSite &s) { s.ClearCalculation(); });
}

void SiteCalcControls::setCalcXML(int control, const QString &xml)
{
    write(control, {u"CalcXML"_s, xml}, [xml](calcandtrace::TQVCalcSite &s) { s.setCalcXML(xml); });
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
    write(control, {u"Elliptical"_s, value}, [value](calcandtrace::TQVCalcSite &s) { s.setElliptical(value); });
}

void SiteCalcControls::DrawCalc(int control)
{
    write(control, {u"DrawCalc"_s}, [](calcandtrace::TQVCalcSite &s) { s.DrawCalc(); });
}

void SiteCalcControls::setLanguageId(int control, const QString &languageId)
{
    write(control, {u"LanguageId"_s, languageId},
          [languageId](calcandtrace::TQVCalcSite &s) { s.setLanguageId(languageId); });
}

void SiteCalcControls::setProperty(int control, int dispid, const QVariant &value)
{
    write(control, {u"put"_s, dispid, value}, [dispid, value](calcandtrace::TQVCalcSite &s) { s.set(dispid, value); });
}

QVariant SiteCalcControls::property(int control, int dispid) const
{
    auto *s = live(control);
    return s ? s->get(dispid) : QVariant();
}

void SiteCalcControls::SetDrillhole(int control, const QString &side, int nr, double posX, double posY, double dia,
                                    double toPosX, double toPosY)
{
    write(control, {u"SetDrillhole"_s, side, nr, posX, posY, dia, toPosX, toPosY},
          [=](calcandtrace::TQVCalcSite &s) { s.SetDrillhole(side, nr, posX, posY, dia, toPosX, toPosY); });
}

void SiteCalcControls::Calculate(int control)
{
    auto *s = live(control);
    if (!s)
        throw com::ComError(com::E_FAIL, u"no calculation control: "_s + m_reason);
    s->Calculate();
}
