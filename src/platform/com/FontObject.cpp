/*
 * Implements a font as a dispatch object over a FontData, and reads any font back into a FontData.
 * One member list declares the interface and fixes the dispatch ids; FontObject supplies an impl_
 * method for each entry. createFont hands out the object's first reference. readFont uses only
 * Invoke with literal ids, so those ids and the ones in the list have to change together.
 */
#include "FontObject.h"

#include "ComObject.h"
#include "MemberTable.h"

namespace com {

namespace {

// The getter and setter of a property share one id, and Name has id 0. Each entry needs an
// impl_get_ or impl_put_ method of the same name and value type in FontObject.
#define ZK_FONT_MEMBERS(X)                                                                                             \
    X(get, Name, 0, 0, (), "", (QString * value), (value))                                                             \
    X(put, Name, 0, 0, (), "", (const QString &value), (value))                                                        \
    X(get, Size, 2, 0, (), "", (double *value), (value))                                                               \
    X(put, Size, 2, 0, (), "", (double value), (value))                                                                \
    X(get, Bold, 3, 0, (), "", (bool *value), (value))                                                                 \
    X(put, Bold, 3, 0, (), "", (bool value), (value))                                                                  \
    X(get, Italic, 4, 0, (), "", (bool *value), (value))                                                               \
    X(put, Italic, 4, 0, (), "", (bool value), (value))                                                                \
    X(get, Underline, 5, 0, (), "", (bool *value), (value))                                                            \
    X(put, Underline, 5, 0, (), "", (bool value), (value))                                                             \
    X(get, Strikethrough, 6, 0, (), "", (bool *value), (value))                                                        \
    X(put, Strikethrough, 6, 0, (), "", (bool value), (value))                                                         \
    X(get, Weight, 7, 0, (), "", (std::int16_t * value), (value))                                                      \
    X(put, Weight, 7, 0, (), "", (std::int16_t value), (value))                                                        \
    X(get, Charset, 8, 0, (), "", (std::int16_t * value), (value))                                                     \
    X(put, Charset, 8, 0, (), "", (std::int16_t value), (value))

ZK_COM_DECLARE_INTERFACE(IFontObject, ZK_FONT_MEMBERS)
ZK_COM_DEFINE_INTERFACE(IFontObject, ZK_FONT_MEMBERS, "{BEF6E003-A874-101A-8BBA-00AA00300CAB}",
                        TypeDesc::Kind::DispInterface, 0, "Font")

const ClassInfo &fontClass()
{
    // Static because ObjectCore keeps a reference to its ClassInfo, not a copy, so the description
    // must outlive every font. create stays null: createFont makes the objects directly.
    static const ClassInfo info = [] {
        ClassInfo c;
        c.name = QStringLiteral("StdFont");
        c.control = false;
        return c;
    }();
    return info;
}

class FontObject final : public ComObject<IFontObjectBoundary<FontObject>>
{
public:
    explicit FontObject(const FontData &data) : ComObject(fontClass()), m_data(data) {}

    HRESULT impl_get_Name(QString *v) { return give(v, m_data.name); }
    HRESULT impl_put_Name(const QString &v) { return take(m_data.name, v); }
    HRESULT impl_get_Size(double *v) { return give(v, m_data.size); }
    HRESULT impl_put_Size(double v)
    {
        // Written as a negation so that NaN, which fails every comparison, is refused too. 2000
        // passes, 0 and 2000.5 do not, and the throw leaves the old size in place.
        if (!(v > 0) || v > 2000)
            throw ComError(E_INVALIDARG, QStringLiteral("a font size must be above 0 and at most 2000 points"));
        return take(m_data.size, v);
    }
    HRESULT impl_get_Bold(bool *v) { return give(v, m_data.bold); }
    HRESULT impl_put_Bold(bool v)
    {
        // Replaces any finer weight: a font of weight 600 goes to 700 when Bold is set to true,
        // even if it already read as bold.
        m_data.weight = v ? 700 : 400;
        return take(m_data.bold, v);
    }
    HRESULT impl_get_Italic(bool *v) { return give(v, m_data.italic); }
    HRESULT impl_put_Italic(bool v) { return take(m_data.italic, v); }
    HRESULT impl_get_Underline(bool *v) { return give(v, m_data.underline); }
    HRESULT impl_put_Underline(bool v) { return take(m_data.underline, v); }
    HRESULT impl_get_Strikethrough(bool *v) { return give(v, m_data.strikethrough); }
    HRESULT impl_put_Strikethrough(bool v) { return take(m_data.strikethrough, v); }
    HRESULT impl_get_Weight(std::int16_t *v) { return give(v, m_data.weight); }
    HRESULT impl_put_Weight(std::int16_t v)
    {
        // 550 is still not bold, 551 is. The field is set directly, because going through
        // impl_put_Bold would overwrite the weight with 700 or 400.
        m_data.bold = v > 550;
        return take(m_data.weight, v);
    }
    HRESULT impl_get_Charset(std::int16_t *v) { return give(v, m_data.charset); }
    HRESULT impl_put_Charset(std::int16_t v) { return take(m_data.charset, v); }

protected:
    void *moreInterfaces(const Guid &iid) override
    {
        // QueryInterface asks here only after its own identifiers failed to match, and it adds the
        // reference itself, so the pointer is returned without one.
        return iid == IFontDisp::iid() ? primaryDispatch() : nullptr;
    }

private:
    template <class T>
    static HRESULT give(T *out, const T &value)
    {
        // Checked before the write, so a null out pointer gives E_POINTER.
        if (!out)
            return E_POINTER;
        *out = value;
        return S_OK;
    }
    template <class T>
    static HRESULT take(T &field, const T &value)
    {
        field = value;
        return S_OK;
    }

    FontData m_data;
};

} // namespace

ComPtr<IFontDisp> createFont(const FontData &data)
{
    auto *font = new FontObject(data);
    // The object is born with a count of 1 and adopt takes over that reference. The ComPtr
    // constructor would add a second one that nobody releases.
    return ComPtr<IFontDisp>::adopt(reinterpret_cast<IFontDisp *>(font->primaryDispatch()));
}

HRESULT readFont(IDispatch *font, FontData *data)
{
    if (!font || !data)
        return E_POINTER;
    // Collects the values locally, so a read that fails halfway returns its code and leaves the
    // caller's data untouched.
    FontData d;
    // Each read starts with an empty argument list and result. The answering object chooses the
    // type it returns, hence the coerce to the type wanted here.
    auto read = [&](DispId id, VarType vt, QVariant *out) {
        QVariantList args;
        QVariant raw;
        HRESULT h = font->Invoke(id, 0, PropertyGet, args, &raw);
        return FAILED(h) ? h : coerce(raw, vt, out);
    };
    QVariant v;
    HRESULT h = S_OK;
    if (FAILED(h = read(0, VarType::Bstr, &v)))
        return h;
    d.name = v.toString();
    if (FAILED(h = read(2, VarType::R8, &v)))
        return h;
    d.size = v.toDouble();
    // Pairs each id with the field it fills. Bold and Weight are stored as reported, without the
    // setters' coupling, so a font answering Bold true and Weight 400 is copied just so.
    const std::pair<DispId, bool *> flags[] = {{3, &d.bold}, {4, &d.italic}, {5, &d.underline}, {6, &d.strikethrough}};
    for (const auto &[id, field] : flags) {
        if (FAILED(h = read(id, VarType::Bool, &v)))
            return h;
        *field = v.toBool();
    }
    if (FAILED(h = read(7, VarType::I2, &v)))
        return h;
    d.weight = static_cast<std::int16_t>(v.toInt());
    if (FAILED(h = read(8, VarType::I2, &v)))
        return h;
    d.charset = static_cast<std::int16_t>(v.toInt());
    *data = d;
    return S_OK;
}

} // namespace com
