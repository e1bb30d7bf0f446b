/*
 * Turns button clicks, typed box sizes and page changes on the form into a resized tracer record.
 * The label texts hold the amounts, SizeShape reads them and stores the new record and box, and
 * Zeichnen copies the result into the picture's state. SizeShape has to run first, because
 * Zeichnen draws from what it left in the stored properties and members. A zoom change needs no
 * new sizing and goes straight to Zeichnen. A new record from the host puts everything back to the
 * first page with zero amounts.
 */
#include "TQVShapeSizerControl.h"

#include "Helpers.h"
#include "LanguageRule.h"

#include <QTabWidget>

using namespace com;
using namespace Qt::StringLiterals;

namespace calcandtrace {

namespace {

constexpr DispId TracerBinary = 228;
constexpr DispId BoxingA = 229;
constexpr DispId BoxingB = 230;
constexpr DispId TracerBinaryNew = 231;
constexpr DispId BoxingANew = 232;
constexpr DispId BoxingBNew = 233;
constexpr DispId FlipSides = 234;
constexpr DispId SizingMode = 238;
constexpr DispId NewSizeUpper = 239;
constexpr DispId NewSizeLower = 240;
constexpr DispId NewSizeNasahl = 241;
constexpr DispId NewSizeTemporal = 242;
constexpr DispId LanguageId = 243;

// The row number is the tab index, so the rows must stay in the order in which the form adds its
// pages. The row of nullptr is the box page, which has edits instead of amount labels.
const char *const pageLabels[5][4] = {
    {"LBSizeAll", nullptr, nullptr, nullptr},
    {"LBSizeUpper", "LBSizeLower", "LBSizeNasahl", "LBSizeTemporal"},
    {"LBSize2Upper", "LBSize2Lower", "LBSize2nasahl", "LBSize2Temporal"},
    {nullptr, nullptr, nullptr, nullptr},
    {"LBSizeRotate", nullptr, nullptr, nullptr},
};

} // namespace

TQVShapeSizerControl::TQVShapeSizerControl(const ClassInfo &info) : ITQVShapeSizerStored(info)
{
    TQVShapeSizerForm *f = form();
    // With the form as context object the connection ends when the form goes. While m_restarting
    // is set the signal is ignored, because impl_put_TracerBinary then calls pageChanged itself.
    QObject::connect(f->pages(), &QTabWidget::currentChanged, f, [this](int index) {
        if (!m_restarting)
            pageChanged(index);
    });
    // The names must match the object names given in the form, BTM2MinusTemporal included, as the
    // widgets are found by name.
    const struct
    {
        const char *button;
        const char *label;
        double delta;
    } buttons[] = {
        {"BTPlusAll", "LBSizeAll", 0.5},           {"BTMinusAll", "LBSizeAll", -0.5},
        {"BTPlusUpper", "LBSizeUpper", 0.5},       {"BTMinusUpper", "LBSizeUpper", -0.5},
        {"BTPlusLower", "LBSizeLower", 0.5},       {"BTMinusLower", "LBSizeLower", -0.5},
        {"BTPlusNasahl", "LBSizeNasahl", 0.5},     {"BTMinusNasahl", "LBSizeNasahl", -0.5},
        {"BTPlusTemporal", "LBSizeTemporal", 0.5}, {"BTMinusTemporal", "LBSizeTemporal", -0.5},
        {"BT2PlusUpper", "LBSize2Upper", 0.5},     {"BT2MinusUpper", "LBSize2Upper", -0.5},
        {"BT2PlusLower", "LBSize2Lower", 0.5},     {"BT2MinusLower", "LBSize2Lower", -0.5},
        {"BT2PlusNasahl", "LBSize2nasahl", 0.5},   {"BT2MinusNasahl", "LBSize2nasahl", -0.5},
        {"BT2PlusTemporal", "LBSize2Temporal", 0.5}, {"BTM2MinusTemporal", "LBSize2Temporal", -0.5},
        {"BTRotateCCW", "LBSizeRotate", 1},        {"BTRotateCW", "LBSizeRotate", -1},
    };
    for (const auto &b : buttons) {
        // The lambda outlives this table, so it captures the pointer and the number by value; the
        // pointer stays good because it refers to a string literal.
        const char *label = b.label;
        const double delta = b.delta;
        QObject::connect(f->button(b.button), &QPushButton::clicked, f, [this, label, delta] { step(label, delta); });
    }
    QObject::connect(f->button("BTUseBoxingValues"), &QPushButton::clicked, f, [this] { useBoxingValues(); });
    // Position 46 gives 46 / 12 = 3.83 pixels per millimetre.
    QObject::connect(f->zoomSlider(), &QSlider::valueChanged, f, [this](int position) {
        m_zoom = position / 12.0;
        Zeichnen();
    });
}

double TQVShapeSizerControl::labelValue(const char *name) const
{
    return StrToFloatSafe(form()->label(name)->text());
}

void TQVShapeSizerControl::setLabel(const char *name, const QString &text)
{
    form()->label(name)->setText(text);
}

// Reads the labels of all pages, whichever is open. Those of the other pages are zero, since
// pageChanged clears them, so amounts of two pages don't add up.
SizerAmounts TQVShapeSizerControl::amounts() const
{
    SizerAmounts a;
    a.all = labelValue("LBSizeAll");
    a.upper = labelValue("LBSizeUpper");
    a.lower = labelValue("LBSizeLower");
    a.nasal = labelValue("LBSizeNasahl");
    a.temporal = labelValue("LBSizeTemporal");
    a.upper2 = labelValue("LBSize2Upper");
    a.lower2 = labelValue("LBSize2Lower");
    a.nasal2 = labelValue("LBSize2nasahl");
    a.temporal2 = labelValue("LBSize2Temporal");
    a.rotate = labelValue("LBSizeRotate");
    return a;
}

HRESULT TQVShapeSizerControl::impl_put_TracerBinary(const QString &value)
{
    storeQuietly(TracerBinary, value);
    TQVShapeSizerForm *f = form();
    // setCurrentIndex emits currentChanged only when the index really changes. Muting it and
    // calling pageChanged(0) by hand gives exactly one page change in both cases.
    m_restarting = true;
    f->pages()->setCurrentIndex(0);
    m_restarting = false;
    pageChanged(0);
    // pageChanged(0) leaves the label of page 0 alone and so still sized with its old amount.
    // Clearing the labels here is why SizeShape has to run again below.
    for (const char *name : {"LBSizeLower", "LBSizeUpper", "LBSizeNasahl", "LBSizeTemporal", "LBSize2Lower",
                             "LBSize2Upper", "LBSize2nasahl", "LBSize2Temporal", "LBSizeAll"})
        setLabel(name, u"0.00"_s);
    setLabel("LBSizeRotate", u"0"_s);
    // Zero marks the edits as unfilled: when the box page is opened next, pageChanged puts in the
    // box stored at that time, even if the host set it after the record.
    f->edit("EdNewWidth")->setText(u"0.00"_s);
    f->edit("EdNewheight")->setText(u"0.00"_s);
    storeQuietly(TracerBinaryNew, QString());
    m_zoom = f->zoomSlider()->value() / 12.0;
    SizeShape();
    Zeichnen();
    return S_OK;
}

// Starts the opened page afresh: the amounts of the other pages go to zero and the new box goes
// back to the given one, so nothing done on the previous page carries over.
void TQVShapeSizerControl::pageChanged(int index)
{
    for (int page = 0; page < 5; ++page) {
        if (page == index)
            continue;
        for (const char *name : pageLabels[page]) {
            if (name)
                setLabel(name, page == 4 ? u"0"_s : u"0.00"_s);
        }
    }
    const double a = stored<double>(BoxingA);
    const double b = stored<double>(BoxingB);
    // SizeShape feeds its own box result into the next pass, so the members must be reset before
    // it is called.
    m_boxingANew = a;
    m_boxingBNew = b;
    QLineEdit *w = form()->edit("EdNewWidth");
    QLineEdit *h = form()->edit("EdNewheight");
    // Any other page overwrites the edits with the given box. The box page keeps a text that isn't
    // zero, but a typed size counts only once useBoxingValues has read it.
    const bool boxPage = index == int(SizerPage::BoxValues);
    if (!boxPage || StrToFloatSafe(w->text()) == 0)
        w->setText(FloatToStrFixed(a, 6, 2));
    if (!boxPage || StrToFloatSafe(h->text()) == 0)
        h->setText(FloatToStrFixed(b, 6, 2));
    SizeShape();
    Zeichnen();
}

// Tries the step before keeping it. The new text goes into the label first, because amounts()
// reads from there, and the trial calls the free function, which leaves the stored properties
// alone. Going from 0.00 by 0.5 tries 0.5; if that is refused, the label shows 0.00 again and
// nothing is stored or redrawn.
void TQVShapeSizerControl::step(const char *labelName, double delta)
{
    const QString before = form()->label(labelName)->text();
    const double value = StrToFloatSafe(before) + delta;
    setLabel(labelName, FloatToStrFixed(value, 4, 2));
    // a step after which a radius would have no length left is not taken
    const SizerResult r = calcandtrace::SizeShape(stored<QString>(TracerBinary), stored<double>(BoxingA),
                                                  stored<double>(BoxingB), amounts(),
                                                  SizerPage(form()->pages()->currentIndex()), m_boxingANew, m_boxingBNew);
    if (r.radiusAtOrBelowZero) {
        setLabel(labelName, before);
        return;
    }
    SizeShape();
    Zeichnen();
}

// The clamped values go to the members and not back into the edits, so the text may differ from
// the width and height shown for the changed shape.
void TQVShapeSizerControl::useBoxingValues()
{
    m_boxingANew = ClampSizerWidth(StrToFloatSafe(form()->edit("EdNewWidth")->text()));
    m_boxingBNew = ClampSizerHeight(StrToFloatSafe(form()->edit("EdNewheight")->text()));
    SizeShape();
    Zeichnen();
}

void TQVShapeSizerControl::SizeShape()
{
    // The qualified name is needed, since the member function of the same name hides the free one.
    // The new box is input and output: the values passed in are replaced by the result below.
    const SizerResult r =
        calcandtrace::SizeShape(stored<QString>(TracerBinary), stored<double>(BoxingA), stored<double>(BoxingB),
                                amounts(), SizerPage(form()->pages()->currentIndex()), m_boxingANew, m_boxingBNew);
    storeQuietly(SizingMode, r.mode);
    storeQuietly(NewSizeUpper, r.newUpper);
    storeQuietly(NewSizeLower, r.newLower);
    storeQuietly(NewSizeNasahl, r.newNasal);
    storeQuietly(NewSizeTemporal, r.newTemporal);
    storeQuietly(TracerBinaryNew, r.recordNew);
    m_boxingANew = r.boxingANew;
    m_boxingBNew = r.boxingBNew;
    storeQuietly(BoxingANew, r.boxingANew);
    storeQuietly(BoxingBNew, r.boxingBNew);
    m_right = r.right;
    m_left = r.left;
}

void TQVShapeSizerControl::Zeichnen()
{
    TQVShapeSizerForm *f = form();
    const QString language = stored<QString>(LanguageId);
    const struct
    {
        const char *name;
        const char *german;
        const char *english;
    } captions[] = {{"LBWidth", "Breite", "Width"},
                    {"LBHeight", "Höhe", "Height"},
                    {"LBOriginal", "Originalform", "Original shape"},
                    {"LBChanged", "geänderte Form", "Changed shape"},
                    {"LBNewWidth", "neue Breite:", "new width:"},
                    {"LBNewheight", "neue Höhe:", "new height:"}};
    // Captions are set again on each drawing, so a changed LanguageId shows from the next drawing
    // on.
    for (const auto &c : captions)
        setLabel(c.name, ControlText(language, QString::fromUtf8(c.german), QString::fromUtf8(c.english)));
    f->button("BTUseBoxingValues")->setText(ControlText(language, u"Werte verwenden"_s, u"Use values"_s));
    const char *pageGerman[] = {"alle Richtungen", "nach Formmitte", "nach maximaler Größe", "nach Boxingdaten", "Drehung"};
    const char *pageEnglish[] = {"all directions", "by middle of the shape", "by maximal size", "by Boxing data", "Drehung"};
    for (int i = 0; i < 5; ++i)
        f->pages()->setTabText(i, ControlText(language, QString::fromUtf8(pageGerman[i]), QString::fromUtf8(pageEnglish[i])));
    auto mm = [](double v) { return FloatToStrFixed(v, 6, 2) + u" mm"_s; };
    setLabel("LB_W_O", mm(stored<double>(BoxingA)));
    setLabel("LB_H_O", mm(stored<double>(BoxingB)));
    setLabel("LB_W_C", mm(m_boxingANew));
    setLabel("LB_H_C", mm(m_boxingBNew));

    // The picture paints later, from this copy alone, so whatever it needs must be set before
    // update(). The temporal amounts are left out, because the picture sees them through the new
    // box width.
    SizerPictureState &st = f->picture()->state;
    st.record = stored<QString>(TracerBinary);
    st.recordNew = stored<QString>(TracerBinaryNew);
    st.boxingA = stored<double>(BoxingA);
    st.boxingB = stored<double>(BoxingB);
    st.boxingANew = m_boxingANew;
    st.boxingBNew = m_boxingBNew;
    const SizerAmounts a = amounts();
    st.all = a.all;
    st.nasal = a.nasal;
    st.nasal2 = a.nasal2;
    st.lower = a.lower;
    st.lower2 = a.lower2;
    st.upper = a.upper;
    st.upper2 = a.upper2;
    st.flipSides = stored<std::int32_t>(FlipSides);
    st.zoom = m_zoom;
    st.maxSizePage = f->pages()->currentIndex() == int(SizerPage::ByMaxSize);
    st.right = m_right;
    st.left = m_left;
    f->picture()->update();
}

} // namespace calcandtrace
