/*
 * Implements the members common to form-based controls by passing them to a Form that the object
 * creates and owns, and fires the form's events at the control's sink under their dispatch ids.
 * Property calls run from the host through the impl_ methods to the form; events run back from the
 * form's handler through formEvent(). Fonts cross between two worlds: FontData carries them
 * between the widget's QFont and the font object the host sees. The impl_ methods use form()
 * without a check, so they may run only while the widget exists, which is what the base's
 * checkState() tests.
 */
#pragma once

#include "ActiveForm.h"
#include "FontObject.h"
#include "FormMembers.h"
#include "WidgetObject.h"

namespace com {

// A control on an ActiveForm (Form is the control's own ActiveForm class):
// the common members and the binding of the form's events to the sink.
template <class Form, class Primary, class... Extra>
class ActiveFormControl : public WidgetObject<Primary, Extra...>
{
public:
    explicit ActiveFormControl(const ClassInfo &info) : WidgetObject<Primary, Extra...>(info)
    {
        auto *f = new Form;
        // From here the base owns the form. It holds it in a QPointer, so form() turns null if
        // something else deletes the widget first.
        this->setWidget(f);
        // the form's own creation has run; from here its events reach the
        // sink, so the create event never does
        f->setEventHandler([this](ActiveForm::Event e, std::int16_t *key) { formEvent(e, key); });
    }
    // The base destructor deletes the widget too, but by then this class's part is gone and the
    // handler would call formEvent() on it. Deleting here leaves the base's pointer null, so
    // nothing is deleted twice.
    ~ActiveFormControl() override
    {
        // destroying the form fires its destroy event while the object still lives
        delete form();
    }

    // The cast holds only while setWidget() is given nothing but a Form; a derived class must not
    // pass it another widget.
    Form *form() const { return static_cast<Form *>(this->widget()); }

// Makes a getter and setter pair over a public field of the form: AutoScroll gives
// impl_get_AutoScroll and impl_put_AutoScroll. The setter stores the value and does nothing else,
// so a property that must repaint or resize the form needs a method of its own.
#define ZK_AF_FIELD(Name, field, Type)                                                                                 \
    HRESULT impl_get_##Name(Type *v)                                                                                   \
    {                                                                                                                  \
        *v = form()->field;                                                                                            \
        return S_OK;                                                                                                   \
    }                                                                                                                  \
    HRESULT impl_put_##Name(Type v)                                                                                    \
    {                                                                                                                  \
        form()->field = v;                                                                                             \
        return S_OK;                                                                                                   \
    }
    ZK_AF_FIELD(AutoScroll, autoScroll, bool)
    ZK_AF_FIELD(AutoSize, autoSize, bool)
    ZK_AF_FIELD(AxBorderStyle, axBorderStyle, TxActiveFormBorderStyle)
    ZK_AF_FIELD(KeyPreview, keyPreview, bool)
    ZK_AF_FIELD(PixelsPerInch, pixelsPerInch, std::int32_t)
    ZK_AF_FIELD(PrintScale, printScale, TxPrintScale)
    ZK_AF_FIELD(Scaled, scaled, bool)
    ZK_AF_FIELD(DropTarget, dropTarget, bool)
    ZK_AF_FIELD(PopupMode, popupMode, TxPopupMode)
    ZK_AF_FIELD(ScreenSnap, screenSnap, bool)
    ZK_AF_FIELD(SnapBuffer, snapBuffer, std::int32_t)
    ZK_AF_FIELD(DockSite, dockSite, bool)
    ZK_AF_FIELD(DoubleBuffered, doubleBuffered, bool)
    ZK_AF_FIELD(ParentDoubleBuffered, parentDoubleBuffered, bool)
    ZK_AF_FIELD(UseDockManager, useDockManager, bool)
    ZK_AF_FIELD(AlignWithMargins, alignWithMargins, bool)
    ZK_AF_FIELD(ParentCustomHint, parentCustomHint, bool)
#undef ZK_AF_FIELD

    HRESULT impl_get_Visible(bool *v)
    {
        *v = !form()->isHidden();
        return S_OK;
    }
    // Reading uses isHidden(), not isVisible(), so a form set visible inside a hidden parent still
    // reads back as true.
    HRESULT impl_put_Visible(bool v)
    {
        form()->setVisible(v);
        return S_OK;
    }
    HRESULT impl_get_Caption(QString *v)
    {
        *v = form()->caption();
        return S_OK;
    }
    HRESULT impl_put_Caption(const QString &v)
    {
        form()->setCaption(v);
        return S_OK;
    }
    HRESULT impl_get_Color(OleColor *v)
    {
        *v = form()->color();
        return S_OK;
    }
    HRESULT impl_put_Color(OleColor v)
    {
        form()->setColor(v);
        return S_OK;
    }
    // The first read builds a font object from the form's current font; later reads return the
    // same one until a put replaces it. The caller gets a reference of its own and must release
    // it, while m_font keeps the form's.
    HRESULT impl_get_Font(IFontDisp **v)
    {
        if (!m_font)
            m_font = createFont(fontData());
        *v = ComPtr<IFontDisp>(m_font).detach();
        return S_OK;
    }
    HRESULT impl_put_Font(IFontDisp *v)
    {
        FontData data;
        // Read completely before anything is applied, so a font that cannot be read leaves both
        // the form's font and m_font as they were.
        if (HRESULT h = readFont(v, &data); FAILED(h))
            throw ComError(h, QStringLiteral("the font cannot be read"));
        applyFont(data);
        // The next read builds a fresh object from the form's font, so the host's object is never
        // handed back.
        m_font.reset(); // by value: the form keeps its own font object
        return S_OK;
    }
    HRESULT impl_putref_Font(IFontDisp *v)
    {
        FontData data;
        if (HRESULT h = readFont(v, &data); FAILED(h))
            throw ComError(h, QStringLiteral("the font cannot be read"));
        applyFont(data);
        m_font = ComPtr<IFontDisp>(v); // by reference: the host's object becomes the form's
        return S_OK;
    }
    HRESULT impl_get_HelpFile(QString *v)
    {
        *v = form()->helpFile;
        return S_OK;
    }
    HRESULT impl_put_HelpFile(const QString &v)
    {
        form()->helpFile = v;
        return S_OK;
    }
    // Asks about the form itself: a child widget that holds the focus does not make the form
    // active.
    HRESULT impl_get_Active(bool *v)
    {
        *v = form()->hasFocus();
        return S_OK;
    }
    HRESULT impl_get_AlignDisabled(bool *v)
    {
        *v = false;
        return S_OK;
    }
    HRESULT impl_get_MouseInClient(bool *v)
    {
        *v = form()->mouseInClient();
        return S_OK;
    }
    HRESULT impl_get_VisibleDockClientCount(std::int32_t *v)
    {
        *v = 0;
        return S_OK;
    }
    HRESULT impl_get_Enabled(bool *v)
    {
        *v = form()->isEnabled();
        return S_OK;
    }
    // Sets the form's own flag, but reading also depends on the parents: under a disabled parent
    // Enabled reads false even after true was put.
    HRESULT impl_put_Enabled(bool v)
    {
        form()->setEnabled(v);
        return S_OK;
    }
    // The four Explicit members report the current geometry, not stored values. Left and top are
    // relative to the parent, so in a site whose layout has no margins both are normally 0.
    HRESULT impl_get_ExplicitLeft(std::int32_t *v)
    {
        *v = form()->x();
        return S_OK;
    }
    HRESULT impl_get_ExplicitTop(std::int32_t *v)
    {
        *v = form()->y();
        return S_OK;
    }
    HRESULT impl_get_ExplicitWidth(std::int32_t *v)
    {
        *v = form()->width();
        return S_OK;
    }
    HRESULT impl_get_ExplicitHeight(std::int32_t *v)
    {
        *v = form()->height();
        return S_OK;
    }

private:
    FontData fontData() const
    {
        const QFont f = form()->font();
        FontData d;
        d.name = f.family();
        // pointSizeF() is -1 for a font sized in pixels; 8 points stand in then.
        d.size = f.pointSizeF() > 0 ? f.pointSizeF() : 8.0;
        d.bold = f.bold();
        d.italic = f.italic();
        d.underline = f.underline();
        d.strikethrough = f.strikeOut();
        // Only two weights are reported. bold() is true above Medium, so a font of weight 600
        // comes out as 700.
        d.weight = static_cast<std::int16_t>(f.bold() ? 700 : 400);
        return d;
    }
    void applyFont(const FontData &d)
    {
        // Starts from the current font so that attributes FontData does not carry, such as letter
        // spacing, survive. Boldness comes from d.bold alone.
        QFont f = form()->font();
        f.setFamily(d.name);
        f.setPointSizeF(d.size);
        f.setBold(d.bold);
        f.setItalic(d.italic);
        f.setUnderline(d.underline);
        f.setStrikeOut(d.strikethrough);
        form()->setFont(f);
    }

    void formEvent(ActiveForm::Event e, std::int16_t *key)
    {
        // Indexed by the enum's value, so both must keep the same order: DblClick is 3 and ids[3]
        // is OnDblClick. OnCreate needs its place although the event is not raised, or the entries
        // after it would shift.
        static constexpr DispId ids[] = {FormEvent::OnActivate, FormEvent::OnClick,    FormEvent::OnCreate,
                                         FormEvent::OnDblClick, FormEvent::OnDeactivate, FormEvent::OnDestroy,
                                         FormEvent::OnKeyPress, FormEvent::OnMouseEnter, FormEvent::OnMouseLeave,
                                         FormEvent::OnPaint};
        const DispId id = ids[static_cast<int>(e)];
        if (e == ActiveForm::Event::KeyPress && key) {
            // The key travels in a list the sink can write to. If 97 goes out and the sink puts
            // 65, the form stores "A" instead of "a"; if it puts 0, the form stores nothing.
            QVariantList args{QVariant::fromValue(static_cast<short>(*key))};
            this->fire(id, args);
            QVariant back;
            // A value that does not fit a short, such as 70000, is refused and the key stays as it
            // was.
            if (SUCCEEDED(coerce(args.value(0), VarType::I2, &back)))
                *key = static_cast<std::int16_t>(back.toInt());
            return;
        }
        this->fire(id);
    }

    // Null until the first read and again after a put by value; otherwise the object that reads of
    // Font hand out.
    ComPtr<IFontDisp> m_font;
};

} // namespace com
