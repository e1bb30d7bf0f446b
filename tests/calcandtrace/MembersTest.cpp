/*
 * Drives the library's COM objects from outside and compares two ways of reaching a member:
 * MemberDesc::invoke, which goes through the virtual slot, and IDispatch::Invoke, which goes by
 * id. The first test walks the type descriptions of four interfaces and derives its arguments from
 * the member's type and index, so a member added to a description is covered without new code. The
 * other two use fixed ids to pin refused conversions, one-way properties and font assignment.
 * Error text is shared state: takeErrorInfo has to be called after the failing call and before the
 * next one.
 */
#include "CalcAndTraceFixture.h"

#include "ErrorInfo.h"
#include "FontObject.h"
#include "TQVCalcAndTraceInterfaces.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

using namespace com;
using namespace Qt::StringLiterals;

namespace {

using Members = CalcAndTraceFixture;

// The library shows its message boxes as real windows: each is closed as
// soon as it shows, so a call never waits for an operator.
class CloseMessageBoxes : public QObject
{
public:
    // Filtering on qApp sees the events of the application's objects, so boxes created deep inside
    // a library call are caught without knowing their parent.
    CloseMessageBoxes() { qApp->installEventFilter(this); }
    ~CloseMessageBoxes() override { qApp->removeEventFilter(this); }
    int closed = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto *box = qobject_cast<QMessageBox *>(watched)) {
                ++closed;
                // done() is deferred to the next pass of the event loop, because the box is still
                // in the middle of showing here. With the box as context, the call is dropped if
                // the box is destroyed first.
                QTimer::singleShot(0, box, [box] { box->done(QMessageBox::Ok); });
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

struct Interface
{
    const char *progId;
    const TypeDesc *type;
};

// Builds a repeatable value from the type and the index i. For numbers and text, i and i + 1
// differ (R8 with i = 4 gives 4.25, then 5.25), which lets a caller notice a write that had no
// effect; enumerations give 2 for any i.
QVariant sample(const TypeRef &t, int i, const QString &member = {})
{
    // These members take XML rather than free text, so the test comes before the switch; i = 3
    // gives a single point of radius 23.
    if (member.endsWith(u"DigiShape"_s))
        return u"<DigiShape><items><item><radius>%1</radius><angle>0</angle></item></items></DigiShape>"_s.arg(20 + i);
    switch (t.vt) {
    case VarType::Bool:
        return i % 2 == 0;
    case VarType::I2:
        return QVariant::fromValue(short(i));
    case VarType::I4:
        return t.name.isEmpty() ? 1000 + i : 2; // an enumeration takes one of its values
    case VarType::Color:
        return uint(0x00102030 + i);
    case VarType::R8:
        return i + 0.25;
    case VarType::Bstr:
        return u"Wert %1 äöü"_s.arg(i);
    default:
        return {};
    }
}

// Runs the expected value through the library's own conversion, so it is compared in the member's
// declared type. The check is an EXPECT because ASSERT cannot be used in a function that returns a
// value.
QVariant typed(const QVariant &v, const TypeRef &t)
{
    QVariant out;
    EXPECT_EQ(coerce(v, t.vt == VarType::Color ? VarType::Color : t.vt, &out), S_OK);
    return out;
}

} // namespace

// Every member once through its slot (the program's copy of the member
// table calls the interface's virtual slot) and once through its dispatch
// id (the library's table): the same value or the same failure.
TEST_F(Members, EveryMemberAnswersTheSameThroughItsSlotAndItsDispatchId)
{
    CloseMessageBoxes closer;
    const Interface interfaces[] = {{calcandtrace::TQVCalcProgId, &ITQVCalc::typeDesc()},
                                    {calcandtrace::TQVTraceProgId, &ITQVTrace::typeDesc()},
                                    {calcandtrace::TQVScreenShapeProgId, &ITQVScreenShape::typeDesc()},
                                    {calcandtrace::TQVShapeSizerProgId, &ITQVShapeSizer::typeDesc()}};
    for (const Interface &itf : interfaces) {
        SCOPED_TRACE(itf.progId);
        HRESULT h = S_OK;
        ComPtr<IUnknown> object = ComLoader::create<IUnknown>(QString::fromLatin1(itf.progId), &h);
        ASSERT_EQ(h, S_OK) << resultLine(h).toStdString();
        // QueryInterface hands out a counted reference as a raw pointer; the Release at the end of
        // the loop body gives it back. The same pointer serves both routes, which relies on the
        // interface starting with IDispatch.
        void *iface = nullptr;
        ASSERT_EQ(object->QueryInterface(itf.type->guid, &iface), S_OK);
        auto *dispatch = static_cast<IDispatch *>(iface);
        int checked = 0;
        for (int i = 0; i < itf.type->members.size(); ++i) {
            const MemberDesc &m = itf.type->members[i];
            SCOPED_TRACE(m.signature().toStdString());
            int bad = -1;
            if (m.result.vt == VarType::Dispatch)
                continue; // the font: its own test
            // Null for a write-only property; then only the result codes of the two writes are
            // checked.
            const MemberDesc *getter = itf.type->find(m.id, MemberKind::Get);
            if (m.kind == MemberKind::Put) {
                // a plain property gives back what was written; the trace control's
                // FlipSides is a factor read back as 0 or 1
                const bool plain = !(m.name == u"FlipSides"_s && itf.type == &ITQVTrace::typeDesc());
                // Reads by the route the write did not use: true reads through the slot, false by
                // dispatch id. A value stored by one route must therefore be visible to the other.
                auto readBy = [&](bool slot) {
                    QVariantList none;
                    QVariant v;
                    EXPECT_EQ(slot ? getter->invoke(iface, none, &v, &bad)
                                   : dispatch->Invoke(m.id, 0, PropertyGet, none, &v),
                              S_OK);
                    return v;
                };
                QVariantList viaSlot{sample(m.result, i, m.name)};
                ASSERT_EQ(m.invoke(iface, viaSlot, nullptr, &bad), S_OK) << resultLine(E_FAIL).toStdString();
                const QVariant afterSlot = getter ? readBy(false) : QVariant();
                if (getter && plain) {
                    EXPECT_EQ(afterSlot, typed(sample(m.result, i, m.name), m.result));
                }
                // Index i + 1 instead of i, so the value left by the slot write cannot pass for
                // this one where the type allows a difference.
                QVariantList viaId{sample(m.result, i + 1, m.name)};
                ASSERT_EQ(dispatch->Invoke(m.id, 0, PropertyPut, viaId, nullptr), S_OK);
                if (getter && plain) {
                    EXPECT_EQ(readBy(true), typed(sample(m.result, i + 1, m.name), m.result));
                }
                // The read-back differs from the input here, so the first input is written again
                // by id and must read back as it did after the slot write.
                if (getter && !plain) {
                    QVariantList again{sample(m.result, i, m.name)};
                    ASSERT_EQ(dispatch->Invoke(m.id, 0, PropertyPut, again, nullptr), S_OK);
                    EXPECT_EQ(readBy(true), afterSlot);
                }
                ++checked;
            } else if (m.kind == MemberKind::Get) {
                QVariantList none;
                QVariant bySlot;
                QVariant byId;
                ASSERT_EQ(m.invoke(iface, none, &bySlot, &bad), S_OK);
                ASSERT_EQ(dispatch->Invoke(m.id, 0, PropertyGet, none, &byId), S_OK);
                EXPECT_EQ(bySlot, byId);
                // QVariant compares numbers of different types by value, so an int 1 equals a
                // double 1.0; the type needs its own check.
                EXPECT_EQ(bySlot.metaType(), byId.metaType());
                ++checked;
            } else if (m.kind == MemberKind::Method) {
                QVariantList args;
                for (const ParamDesc &p : m.params)
                    args << sample(p.type, 1);
                QVariantList args2 = args;
                const HRESULT bySlot = m.invoke(iface, args, nullptr, &bad);
                // Taken between the two calls, otherwise the second call's error could replace the
                // text of the first.
                const QString slotText = takeErrorInfo();
                const HRESULT byId = dispatch->Invoke(m.id, 0, Method, args2, nullptr);
                EXPECT_EQ(bySlot, byId);
                EXPECT_EQ(takeErrorInfo(), slotText);
                if (bySlot == E_NOTIMPL) {
                    EXPECT_EQ(slotText, m.name + u" is not available in this version"_s);
                }
                ++checked;
            }
        }
        // Keeps the loop from passing by skipping: with 40 members at least 37 must have been
        // compared. The allowance covers font members and kinds without a branch above.
        EXPECT_GE(checked, itf.type->members.size() - 3);
        dispatch->Release();
    }
}

TEST_F(Members, ValuesThatDoNotConvertAreRefusedAndTheStoredValueKept)
{
    ComPtr<IDispatch> calc = ComLoader::create<IDispatch>(QString::fromLatin1(calcandtrace::TQVCalcProgId));
    ASSERT_TRUE(calc);
    auto put = [&](DispId id, const QVariant &v) {
        QVariantList a{v};
        return calc->Invoke(id, 0, PropertyPut, a, nullptr);
    };
    auto get = [&](DispId id) {
        QVariantList a;
        QVariant v;
        EXPECT_EQ(calc->Invoke(id, 0, PropertyGet, a, &v), S_OK);
        return v;
    };
    // Reading the start value first shows that the 2.5 found later comes from the write.
    EXPECT_EQ(get(232), QVariant(1.0)) << "Zoom starts at 1";
    ASSERT_EQ(put(232, 2.5), S_OK);
    EXPECT_EQ(put(232, u"groß"_s), DISP_E_TYPEMISMATCH);
    EXPECT_TRUE(takeErrorInfo().contains(u"Zoom"_s));
    EXPECT_EQ(get(232), QVariant(2.5));

    ASSERT_EQ(put(206, 120), S_OK);
    // 2 to the power of 32 is a valid number but does not fit 32 bits, so it must report overflow,
    // not a type mismatch, and leave 120 in place.
    EXPECT_EQ(put(206, qlonglong(1) << 32), DISP_E_OVERFLOW);
    EXPECT_TRUE(takeErrorInfo().contains(u"PixelsPerInch"_s));
    EXPECT_EQ(get(206), QVariant(120));

    // a read-only result and a write-only input answer only one way
    EXPECT_EQ(put(287, 1.0), DISP_E_MEMBERNOTFOUND);
    QVariantList none;
    QVariant v;
    EXPECT_EQ(calc->Invoke(337, 0, PropertyGet, none, &v), DISP_E_MEMBERNOTFOUND);
    takeErrorInfo();
}

TEST_F(Members, HiddenCommonPropertiesReadThroughDispatchAndTheFontBothWays)
{
    ComPtr<IDispatch> trace = ComLoader::create<IDispatch>(QString::fromLatin1(calcandtrace::TQVTraceProgId));
    ASSERT_TRUE(trace);
    QVariantList none;
    QVariant v;
    for (DispId hidden : {201, 209, 211, 214, 217, 218, 219, -514, 222, 225}) {
        EXPECT_EQ(trace->Invoke(hidden, 0, PropertyGet, none, &v), S_OK) << hidden;
    }
    EXPECT_EQ(trace->Invoke(214, 0, PropertyGet, none, &v), S_OK);
    EXPECT_EQ(v, QVariant(10)) << "SnapBuffer";
    ASSERT_EQ(trace->Invoke(-518, 0, PropertyGet, none, &v), S_OK);
    EXPECT_EQ(v, QVariant(u"TQVTrace"_s));

    FontData d;
    d.name = u"DejaVu Serif"_s;
    d.size = 13;
    d.bold = true;
    ComPtr<IFontDisp> font = createFont(d);
    // PropertyPut must copy the font's values into another object, while PropertyPutRef must keep
    // the very object passed in; the pointer comparison below tells them apart.
    for (std::uint16_t kind : {PropertyPut, PropertyPutRef}) {
        QVariantList args{dispatchVariant(font.get())};
        ASSERT_EQ(trace->Invoke(-512, 0, kind, args, nullptr), S_OK);
        ASSERT_EQ(trace->Invoke(-512, 0, PropertyGet, none, &v), S_OK);
        FontData read;
        ASSERT_EQ(readFont(dispatchOf(v).get(), &read), S_OK);
        EXPECT_EQ(read.name, d.name);
        EXPECT_EQ(read.size, 13);
        EXPECT_TRUE(read.bold);
        EXPECT_EQ(dispatchOf(v).get() == static_cast<IDispatch *>(font.get()), kind == PropertyPutRef);
        // A new name for the second round, so the font stored in the first cannot satisfy it.
        d.name = u"DejaVu Sans"_s;
        font = createFont(d);
    }
}
