/*
 * Fills a modal dialog with an order's text and draws its frame shape through a TraceDisplay.
 * fill() gathers the text lines and then draws with the slider's zoom; moving the slider later
 * hands over the new zoom and redraws. Both get their drawing target from display(), which prefers
 * one set from outside and otherwise makes the control on demand. makeControl() tries this once
 * and leaves either the control or a message in the band, so display() can return nullptr and its
 * callers check for that.
 */
#include "TOrderInfo.h"

#include "CalcAndTraceSites.h"
#include "DbError.h"
#include "ErrorInfo.h"
#include "FontWhenShown.h"
#include "Init.h"
#include "MessageBox.h"
#include "OrderInfoView.h"
#include "OrderRowColumns.h"
#include "TIniFile.h"
#include "TraceDisplay.h"
#include "Translations.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QSlider>
#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The trace-display control behind the quick view's display seam.
class TraceSiteDisplay final : public TraceDisplay
{
public:
    explicit TraceSiteDisplay(calcandtrace::TQVTraceSite &site) : m_site(site) {}

    void setProperty(const QString &name, const QVariant &value) override { m_site.set(name, value); }
    QVariant property(const QString &name) const override { return m_site.get(name); }
    void DrawShape() override { m_site.DrawShape(); }
    void SetDrillhole(const QString &side, int hole, double posX, double posY, double dia, double toPosX,
                      double toPosY) override
    {
        m_site.SetDrillhole(side, hole, posX, posY, dia, toPosX, toPosY);
    }

private:
    // Not owned: the site is a child widget of the dialog. The dialog's members are destroyed
    // before its child widgets, so the reference outlives its use here.
    calcandtrace::TQVTraceSite &m_site;
};

// The message of an error of the database, the order row or the control.
QString errorText(const std::exception &error)
{
    // The specific types are tried first for their own message(); every other exception falls back
    // to what(), read as UTF-8.
    if (const auto *db = dynamic_cast<const DbError *>(&error))
        return db->message();
    if (const auto *row = dynamic_cast<const OrderRowError *>(&error))
        return row->message();
    if (const auto *control = dynamic_cast<const com::ComError *>(&error))
        return control->message();
    return QString::fromUtf8(error.what());
}

// The text's height, and the band's without a control.
constexpr int kMemoHeight = 240;
// With the slider's 35 pixels these heights make the starting window height: 240 + 258 + 35 = 533.
constexpr int kBandHeight = 258;

} // namespace

TOrderInfo::TOrderInfo(DbConnection &lensCatalogue, const QString &registryPath, QWidget *parent)
    : QDialog(parent)
    , m_lensCatalogue(lensCatalogue)
    , m_registryPath(registryPath)
{
    setObjectName(u"OrderInfo"_s);
    setWindowTitle(u"Auftrag Quick Info"_s);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(u"Memo1"_s);
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont font(u"Courier New"_s);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPixelSize(13);
    SetFontWhenShown(Memo1, font);

    TQVTrace1 = new calcandtrace::TQVTraceSite(this);
    TQVTrace1->setObjectName(u"TQVTrace1"_s);
    NoControl = new QLabel(this);
    NoControl->setObjectName(u"NoControl"_s);
    NoControl->setAlignment(Qt::AlignCenter);
    NoControl->setFixedHeight(kBandHeight);
    NoControl->setWordWrap(true);
    NoControl->hide();

    TrackBar1 = new QSlider(Qt::Horizontal, this);
    TrackBar1->setObjectName(u"TrackBar1"_s);
    TrackBar1->setRange(12, 108);
    TrackBar1->setValue(46);
    TrackBar1->setPageStep(1);
    TrackBar1->setTickPosition(QSlider::TicksAbove);
    TrackBar1->setFixedHeight(35);
    // Connected only after setValue(46), so the starting value does not run TrackBar1Change(),
    // which would make the control while the window is still being built.
    connect(TrackBar1, &QSlider::valueChanged, this, &TOrderInfo::TrackBar1Change);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The stretch gives the text the spare height when the window grows.
    layout->addWidget(Memo1, 1);
    auto *band = new QHBoxLayout;
    band->addStretch(1);
    band->addWidget(TQVTrace1);
    band->addStretch(1);
    layout->addLayout(band);
    layout->addWidget(NoControl);
    layout->addWidget(TrackBar1);
    resize(999, kMemoHeight + kBandHeight + 35);
    // makeControl() compares with this size to tell whether a caller has resized the window since.
    m_sizeGiven = size();
}

// Defined here because the header only declares TraceDisplay, and the unique_ptr needs the full
// type to delete it.
TOrderInfo::~TOrderInfo() = default;

void TOrderInfo::makeControl()
{
    if (m_controlTried)
        return;
    // Set before the attempt, so a failure is not retried: the message stays in the band and later
    // calls return at once.
    m_controlTried = true;
    try {
        TQVTrace1->createControl(m_registryPath);
        // the control draws its shape centred on a picture of its own size:
        // the band takes that size, so no part of the drawing is cut
        const QSize size = TQVTrace1->controlWidget() ? TQVTrace1->controlWidget()->size() : QSize();
        // At least 1 wide and 258 high: a control of 400 x 200 gives 400 x 258, and the invalid
        // QSize() used without a widget gives 1 x 258.
        TQVTrace1->setFixedSize(size.expandedTo(QSize(1, kBandHeight)));
        m_controlDisplay = std::make_unique<TraceSiteDisplay>(*TQVTrace1);
    } catch (const com::ComError &error) {
        TQVTrace1->hide();
        NoControl->setText(GetTranslation(u"ORDERINFO_NOCONTROL"_s) + u"\n"_s + error.message());
        NoControl->show();
    }
    // the window's height follows the band's, unless its caller sized it
    if (size() == m_sizeGiven)
        resize(999, kMemoHeight + (TQVTrace1->isHidden() ? kBandHeight : TQVTrace1->height()) + 35);
}

bool TOrderInfo::hasControl() const
{
    // Asking makes the control if that was not tried yet, so the answer reflects a real attempt.
    const_cast<TOrderInfo *>(this)->makeControl();
    return TQVTrace1->hasControl();
}

void TOrderInfo::setDisplay(TraceDisplay *display)
{
    // Not owned: the caller keeps the display alive for as long as it is set here.
    m_display = display;
}

TraceDisplay *TOrderInfo::display() const
{
    // Returns before makeControl(), so drawing on a display set from outside does not create the
    // control.
    if (m_display)
        return m_display;
    const_cast<TOrderInfo *>(this)->makeControl();
    return m_controlDisplay.get();
}

void TOrderInfo::setVisible(bool visible)
{
    // before Qt's first showing, which lays the band out
    if (visible)
        makeControl();
    QDialog::setVisible(visible);
}

void TOrderInfo::fill(const StoredOrderRow &row)
{
    setWindowTitle(GetTranslation(u"ORDERINFO_CAPTION"_s));
    Memo1->clear();
    QStringList lines;
    OrderInfoView::Lookups lookups;
    lookups.translate = [](const QString &key) { return GetTranslation(key); };
    lookups.colourName = [this](const QString &code) { return OrderInfoView::ColourName(m_lensCatalogue, code); };
    lookups.frameName = [](const QString &frameId) {
        return OrderInfoView::CompleteFrameName(Init::ProgramDir + u"/CFCache/CFStructure.XML"_s, frameId);
    };
    try {
        OrderInfoView::AppendLines(row, lookups, lines);
        Memo1->setPlainText(lines.join(u'\n'));
        // Without a display only the text is filled. The zoom comes from the slider's present
        // position, so a setting made for an earlier order carries over to this one. Without an
        // ini file flip is 0.
        if (TraceDisplay *shape = display()) {
            const int flip = Init::IniFile ? Init::IniFile->ReadInteger(u"MAIN"_s, u"FLIPSIDES"_s, 0) : 0;
            OrderInfoView::DrawShape(row, *shape, OrderInfoView::ZoomOfSlider(TrackBar1->value()), flip);
        }
    } catch (const std::exception &error) {
        // the lines so far stay; the shape is not drawn
        Memo1->setPlainText(lines.join(u'\n'));
        MessageBox::error(windowTitle(), errorText(error));
    }
    Memo1->moveCursor(QTextCursor::Start);
}

void TOrderInfo::showOrder(const StoredOrderRow &row)
{
    // Filled first because exec() returns only when the window closes; an error box from fill()
    // therefore appears before the window does.
    fill(row);
    exec();
}

// Hands over only the zoom; the rest of the drawing rests on what fill() gave the display before.
void TOrderInfo::TrackBar1Change(int position)
{
    TraceDisplay *shape = display();
    if (!shape)
        return;
    try {
        shape->setProperty(u"Zoom"_s, OrderInfoView::ZoomOfSlider(position));
        shape->DrawShape();
    } catch (const std::exception &error) {
        MessageBox::error(windowTitle(), errorText(error));
    }
}
