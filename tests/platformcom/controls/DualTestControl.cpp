// The dual test control: a widget that paints its caption on its colour,
// fires a click and a key press (whose key the sink may change) to its sink.

#include "TestControls.h"

#include "ComObject.h"
#include "FontObject.h"
#include "Module.h"
#include "WidgetObject.h"

#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>

#include <functional>

using namespace com;

namespace {

// Knows nothing of COM: the control plugs in two callbacks, and the widget calls them for mouse
// and key input. Caption and colour live here, and the control's getters and setters work on them
// directly.
class DualWidget : public QWidget
{
public:
    std::function<void()> clicked;
    // Gets the typed character and returns the one to use; 0 means that the key is dropped.
    std::function<std::int16_t(std::int16_t)> keyPressed;
    QString caption;
    OleColor color = oleRgb(255, 255, 255);
    QString typed;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const auto c = static_cast<std::uint32_t>(color);
        // The lowest byte is red, the next green, the third blue: 0x00FF8000 paints red 0, green
        // 128 and blue 255. The top byte plays no part.
        p.fillRect(rect(), QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
        // A one-pixel outline lies one pixel beyond the right and bottom of the rectangle given,
        // so it is shrunk to stay visible.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
        p.drawText(rect(), Qt::AlignCenter, caption + u'\n' + typed);
    }
    void mousePressEvent(QMouseEvent *) override
    {
        // Calling an empty std::function throws, hence the check.
        if (clicked)
            clicked();
    }
    void keyPressEvent(QKeyEvent *e) override
    {
        // Keys such as Shift produce no text and are not reported. Of longer text only the first
        // UTF-16 unit is used.
        if (e->text().isEmpty())
            return;
        const std::int16_t key = keyPressed ? keyPressed(static_cast<std::int16_t>(e->text().at(0).unicode()))
                                            : static_cast<std::int16_t>(e->text().at(0).unicode());
        // If the sink turns 97 ('a') into 88, an 'X' is appended; if it answers 0, nothing is.
        if (key != 0)
            typed += QChar(static_cast<char16_t>(key));
        update();
    }
};

const TypeLibrary &library();
const ModuleInfo &module();

// Implements the rows of ITESTDUAL_MEMBERS as impl_ methods. Failures are reported by throwing
// ComError with a text, as impl_NotBuilt and impl_putref_Font do.
class DualControl final : public WidgetObject<ITestDualBoundary<DualControl>>
{
public:
    explicit DualControl(const ClassInfo &info) : WidgetObject(info)
    {
        auto *w = new DualWidget;
        w->resize(240, 120);
        w->setFocusPolicy(Qt::StrongFocus);
        // Both callbacks hold a bare pointer to this control, so the widget may call them only
        // while the control lives.
        w->clicked = [this] { fire(testcontrols::OnClick); };
        w->keyPressed = [this](std::int16_t key) { return deliverKey(key); };
        // Gives impl_get_Font an object to hand out before any font has been set.
        m_font = createFont(FontData{});
        setWidget(w);
    }

    HRESULT impl_get_Caption(QString *v)
    {
        *v = form()->caption;
        return S_OK;
    }
    HRESULT impl_put_Caption(const QString &v)
    {
        form()->caption = v;
        form()->update();
        QVariantList args{v};
        // Fired after the new text is stored, so a sink that reads Caption in its handler sees the
        // new value.
        fire(testcontrols::OnChanged, args);
        return S_OK;
    }
    HRESULT impl_get_Counter(std::int32_t *v)
    {
        *v = m_counter;
        return S_OK;
    }
    HRESULT impl_put_Counter(std::int32_t v)
    {
        m_counter = v;
        return S_OK;
    }
    HRESULT impl_get_Level(std::int16_t *v)
    {
        *v = m_level;
        return S_OK;
    }
    HRESULT impl_put_Level(std::int16_t v)
    {
        m_level = v;
        return S_OK;
    }
    HRESULT impl_get_Ratio(double *v)
    {
        *v = m_ratio;
        return S_OK;
    }
    HRESULT impl_put_Ratio(double v)
    {
        m_ratio = v;
        return S_OK;
    }
    HRESULT impl_get_Color(OleColor *v)
    {
        *v = form()->color;
        return S_OK;
    }
    HRESULT impl_put_Color(OleColor v)
    {
        form()->color = v;
        form()->update();
        return S_OK;
    }
    // The temporary ComPtr holds a reference of its own and detach passes it to the caller, who
    // has to release it; m_font keeps its own.
    HRESULT impl_get_Font(IFontDisp **v)
    {
        *v = ComPtr<IFontDisp>(m_font).detach();
        return S_OK;
    }
    // By value: the data is read out of v and a new font object is made from it, so the control
    // does not hold on to v itself.
    HRESULT impl_put_Font(IFontDisp *v)
    {
        FontData data;
        if (HRESULT h = readFont(v, &data); FAILED(h))
            throw ComError(h, QStringLiteral("the font cannot be read"));
        m_font = createFont(data);
        return S_OK;
    }
    // By reference: the control shares the caller's object, and impl_get_Font then returns that
    // same one. Null is refused, which keeps m_font filled.
    HRESULT impl_putref_Font(IFontDisp *v)
    {
        if (!v)
            throw ComError(E_POINTER, QStringLiteral("no font"));
        m_font = ComPtr<IFontDisp>(v);
        return S_OK;
    }
    HRESULT impl_get_Enabled(bool *v)
    {
        *v = form()->isEnabled();
        return S_OK;
    }
    HRESULT impl_put_Enabled(bool v)
    {
        form()->setEnabled(v);
        return S_OK;
    }
    HRESULT impl_get_Mode(TestMode *v)
    {
        *v = m_mode;
        return S_OK;
    }
    HRESULT impl_put_Mode(TestMode v)
    {
        m_mode = v;
        return S_OK;
    }
    // Each read counts up, 1 on the first and 2 on the second, so a caller can tell how often the
    // getter really ran.
    HRESULT impl_get_Ticks(std::int32_t *v)
    {
        *v = ++m_ticks;
        return S_OK;
    }
    HRESULT impl_Add(std::int32_t a, std::int32_t b, std::int32_t *sum)
    {
        *sum = a + b;
        return S_OK;
    }
    HRESULT impl_Swap(QString *a, QString *b)
    {
        std::swap(*a, *b);
        return S_OK;
    }
    // The counter keeps its new value although the call fails: after FailAfterChange(7) Counter
    // reads 7. Nothing is rolled back.
    HRESULT impl_FailAfterChange(std::int32_t counter)
    {
        m_counter = counter;
        throw ComError(E_FAIL, QStringLiteral("failed after setting the counter to %1").arg(counter));
    }
    // Takes the same way to the sink as a typed key, but returns the outcome and leaves the
    // widget's typed text unchanged.
    HRESULT impl_PressKey(std::int16_t key, std::int16_t *delivered)
    {
        *delivered = deliverKey(key);
        return S_OK;
    }
    HRESULT impl_NotBuilt() { throw ComError(E_NOTIMPL, QStringLiteral("NotBuilt is not built yet")); }
    HRESULT impl_Describe(const QVariant &value, QString *text)
    {
        *text = formatValue(value);
        return S_OK;
    }

    // Blocks in the dialog's own event loop until it is answered. The answer is Qt's button value,
    // 16384 for Yes and 65536 for No, which needs more than 16 bits.
    HRESULT impl_Ask(const QString &text, std::int32_t *answer)
    {
        QMessageBox box(QMessageBox::Question, QStringLiteral("DualControl"), text, QMessageBox::Yes | QMessageBox::No,
                        widget());
        *answer = box.exec();
        return S_OK;
    }

private:
    // The cast holds because the constructor passes a DualWidget to setWidget; a widget of another
    // class there would break it.
    DualWidget *form() { return static_cast<DualWidget *>(widget()); }

    // Sends OnKeyPress and returns the key as the sink left it in args.
    std::int16_t deliverKey(std::int16_t key)
    {
        QVariantList args{QVariant::fromValue(static_cast<short>(key))};
        fire(testcontrols::OnKeyPress, args);
        QVariant back;
        // The sink may have stored another type. The text "88" still becomes 88, while "abc"
        // cannot be converted and the original key is kept.
        if (FAILED(coerce(args.value(0), VarType::I2, &back)))
            return key;
        return static_cast<std::int16_t>(back.toInt());
    }

    std::int32_t m_counter = 0;
    std::int16_t m_level = 0;
    double m_ratio = 0;
    TestMode m_mode = TestMode::Off;
    std::int32_t m_ticks = 0;
    ComPtr<IFontDisp> m_font;
};

const TypeLibrary &library()
{
    static const TypeLibrary lib = [] {
        TypeLibrary l;
        l.name = QStringLiteral("TestDual");
        l.guid = Guid::literal(testcontrols::libraryIdText);
        l.lcid = 0x409;
        return l;
    }();
    // Filled on the first call and then returned unchanged; done guards against adding the types
    // twice.
    static TypeLibrary filled;
    static bool done = false;
    if (!done) {
        filled = lib;
        filled.add(ITestDual::typeDesc());
        TypeDesc events;
        events.kind = TypeDesc::Kind::DispInterface;
        events.name = QStringLiteral("ITestDualEvents");
        events.guid = Guid::literal(testcontrols::dualEventsText);
        auto event = [](const char *name, DispId id, QList<ParamDesc> params) {
            MemberDesc m;
            m.name = QString::fromLatin1(name);
            m.id = id;
            m.kind = MemberKind::Method;
            m.params = std::move(params);
            return m;
        };
        // OnKeyPress is the one event whose ParamDesc says true, and the one whose argument
        // deliverKey reads back after firing.
        events.members = {event("OnClick", testcontrols::OnClick, {}),
                          event("OnKeyPress", testcontrols::OnKeyPress, {ParamDesc{{VarType::I2, {}}, true}}),
                          event("OnChanged", testcontrols::OnChanged, {ParamDesc{{VarType::Bstr, {}}, false}})};
        filled.add(events);
        TypeDesc coclass;
        coclass.kind = TypeDesc::Kind::CoClass;
        coclass.name = QStringLiteral("DualControl");
        coclass.guid = Guid::literal(testcontrols::dualClassText);
        coclass.flags = TypeCreatable | TypeControl;
        coclass.help = QStringLiteral("DualControl Element");
        coclass.defaultInterface = QStringLiteral("ITestDual");
        coclass.defaultSource = QStringLiteral("ITestDualEvents");
        filled.add(coclass);
        // Repeats the values of TestMode and the name given to ZK_COM_ENUM; a new mode has to be
        // added in both places.
        filled.addEnum(QStringLiteral("TxTestMode"), Guid{},
                       {{QStringLiteral("tmOff"), 0}, {QStringLiteral("tmSlow"), 1}, {QStringLiteral("tmFast"), 2}});
        done = true;
    }
    return filled;
}

const ModuleInfo &module()
{
    static const ModuleInfo info = [] {
        ModuleInfo m;
        // Points at the static object inside library(), so the address stays valid for as long as
        // the module is loaded.
        m.library = &library();
        ClassInfo c;
        c.clsid = Guid::literal(testcontrols::dualClassText);
        c.name = QStringLiteral("DualControl");
        c.progId = QString::fromLatin1(testcontrols::dualProgId);
        c.userTypeName = QStringLiteral("DualControl Element");
        c.library = m.library;
        c.eventInterface = Guid::literal(testcontrols::dualEventsText);
        c.miscStatus = 0x12000;
        c.toolboxBitmap = 2;
        c.create = &createObject<DualControl>;
        m.classes = {c};
        return m;
    }();
    return info;
}

} // namespace

ZK_COM_EXPORT_MODULE(module)
