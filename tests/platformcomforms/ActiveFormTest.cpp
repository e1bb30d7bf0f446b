/*
 * Drives a form wrapped as a control the way an outside caller would, and checks the form itself
 * for the effect. Before each test FormFixture creates a FormControl and connects its Sink; get
 * and put then go through Invoke, while object leads straight to the form. Events travel the other
 * way, from the form through the control to Sink, which notes their ids and can rewrite a key.
 */
#include "ActiveFormControl.h"
#include "TestSupport.h"
#include "ComObject.h"
#include "ErrorInfo.h"
#include "FontObject.h"

#include <gtest/gtest.h>

#include <QTest>

using namespace com;
using namespace Qt::StringLiterals;

ZK_COM_DECLARE_INTERFACE(ITestForm, ZK_ACTIVEFORM_MEMBERS)
ZK_COM_DEFINE_INTERFACE(ITestForm, ZK_ACTIVEFORM_MEMBERS, "{7A1E5C3B-2D4F-4B6A-9C8E-1F0A2B3C4D51}",
                        TypeDesc::Kind::Interface, TypeDual | TypeOleAutomation, "")

namespace {

// Adds nothing, so what the tests see is the behaviour of ActiveForm itself.
class TestForm : public ActiveForm
{
};

class FormControl final : public ActiveFormControl<TestForm, ITestFormBoundary<FormControl>>
{
public:
    using ActiveFormControl::ActiveFormControl;
};

// Only a name and an event interface are filled in, as the fixture creates the object with new and
// not through a module.
const ClassInfo &formClass()
{
    static const ClassInfo info = [] {
        ClassInfo c;
        c.name = u"FormControl"_s;
        c.eventInterface = Guid::literal("{7A1E5C3B-2D4F-4B6A-9C8E-1F0A2B3C4D52}");
        return c;
    }();
    return info;
}

// Lives as a member of the fixture, so AddRef and Release do no counting and nothing deletes it.
class Sink final : public IDispatch
{
public:
    QList<DispId> ids;
    // -1 leaves the key as it is, 0 suppresses it, and any other value from 1 up replaces it.
    std::int16_t replaceKey = -1;

    // Answers to every id, so the control gets this object when it asks for the event interface.
    HRESULT QueryInterface(const Guid &, void **object) override
    {
        *object = static_cast<IDispatch *>(this);
        return S_OK;
    }
    std::uint32_t AddRef() override { return 1; }
    std::uint32_t Release() override { return 1; }
    HRESULT GetTypeInfoCount(std::uint32_t *) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(std::uint32_t, std::uint32_t, const TypeDesc **) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(const QStringList &, std::uint32_t, DispId *) override { return E_NOTIMPL; }
    HRESULT Invoke(DispId id, std::uint32_t, std::uint16_t, QVariantList &args, QVariant *) override
    {
        ids << id;
        // args is the caller's own list, so the change is visible to the control once Invoke
        // returns.
        if (id == FormEvent::OnKeyPress && replaceKey >= 0)
            args[0] = QVariant::fromValue(short(replaceKey));
        return S_OK;
    }
};

struct FormFixture : ::testing::Test
{
    void SetUp() override
    {
        object = new FormControl(formClass());
        // Takes over the reference the new object starts with and adds none, so that resetting
        // control later destroys the object.
        control = ComPtr<ITestForm>::adopt(object);
        auto point = ComPtr<ITestForm>(control).as<IConnectionPoint>();
        std::uint32_t cookie = 0;
        ASSERT_EQ(point->Advise(&sink, &cookie), S_OK);
    }
    QVariant get(DispId id)
    {
        QVariantList args;
        QVariant v;
        EXPECT_EQ(control->Invoke(id, 0, PropertyGet, args, &v), S_OK) << id;
        return v;
    }
    HRESULT put(DispId id, QVariant value, std::uint16_t kind = PropertyPut)
    {
        QVariantList args{value};
        return control->Invoke(id, 0, kind, args, nullptr);
    }

    // Must stand before control: members are destroyed in reverse order, and the OnDestroy sent
    // when control goes still needs a living sink.
    Sink sink;
    FormControl *object = nullptr;
    ComPtr<ITestForm> control;
};

} // namespace

TEST_F(FormFixture, TheCommonMembersStandInOrderAndEveryOneAnswersByDispatch)
{
    const TypeDesc &type = ITestForm::typeDesc();
    // The count is of accessors, not properties: the 55 rows belong to 31 names, and hidden is
    // counted by row too. A row inserted in the table shifts the indexes below.
    ASSERT_EQ(type.members.size(), 55);
    EXPECT_EQ(type.members[0].signature(), u"get Visible(): VARIANT_BOOL"_s);
    EXPECT_EQ(type.members[14].signature(), u"putref Font(IFontDisp)"_s);
    EXPECT_EQ(type.members[54].signature(), u"put ParentCustomHint(VARIANT_BOOL)"_s);
    int hidden = 0;
    QSet<QString> properties;
    for (const MemberDesc &m : type.members) {
        hidden += m.hidden() ? 1 : 0;
        properties.insert(m.name);
        if (m.kind == MemberKind::Get)
            get(m.id); // hidden ones read like any other
    }
    EXPECT_EQ(properties.size(), 31);
    EXPECT_EQ(hidden, 30);
}

TEST_F(FormFixture, ABadValueIsRefusedAndTheOldOneKept)
{
    ASSERT_EQ(put(206, 120), S_OK);
    // 4294967296 has 32 zero bits at its low end, so plain truncation would store 0 instead of
    // refusing.
    EXPECT_EQ(put(206, qlonglong(1) << 32), DISP_E_OVERFLOW);
    EXPECT_EQ(put(206, u"viele"_s), DISP_E_TYPEMISMATCH);
    takeErrorInfo();
    EXPECT_EQ(get(206), QVariant(120));
    EXPECT_EQ(put(209, true), DISP_E_MEMBERNOTFOUND) << "Active is read-only";
    takeErrorInfo();
}

TEST_F(FormFixture, FontByValueAndByReferenceBothChangeTheFormsFont)
{
    FontData d;
    d.name = u"DejaVu Serif"_s;
    d.size = 14;
    ComPtr<IFontDisp> font = createFont(d);
    ASSERT_EQ(put(-512, dispatchVariant(font.get())), S_OK);
    EXPECT_EQ(object->form()->font().family(), u"DejaVu Serif"_s);
    // Put by value copies the font's data, so the form hands back an object of its own; the put by
    // reference below must return the very object passed in.
    EXPECT_NE(dispatchOf(get(-512)).get(), static_cast<IDispatch *>(font.get()));

    d.name = u"DejaVu Sans Mono"_s;
    ComPtr<IFontDisp> other = createFont(d);
    ASSERT_EQ(put(-512, dispatchVariant(other.get()), PropertyPutRef), S_OK);
    EXPECT_EQ(object->form()->font().family(), u"DejaVu Sans Mono"_s);
    EXPECT_EQ(dispatchOf(get(-512)).get(), static_cast<IDispatch *>(other.get()));
}

TEST_F(FormFixture, FormEventsReachTheSinkTheKeyMayBeChangedOrSuppressedCreateNever)
{
    TestForm *form = object->form();
    form->resize(100, 60);
    form->show();
    // The window has to be on screen before it can be relied on to take input and paint.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form, waitCeilingMs()));
    QTest::mouseClick(form, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseDClick(form, Qt::LeftButton, {}, QPoint(5, 5));
    // Entering and leaving are sent by hand, which makes them independent of where the real
    // pointer is.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(form, &enter);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(form, &leave);
    // Three keys, three outcomes: 'a' arrives as 'X', 'b' is dropped and 'c' passes unchanged,
    // which leaves "Xc".
    sink.replaceKey = 'X';
    QTest::keyClicks(form, u"a"_s);
    sink.replaceKey = 0;
    QTest::keyClicks(form, u"b"_s);
    sink.replaceKey = -1;
    QTest::keyClicks(form, u"c"_s);
    EXPECT_EQ(form->typedText(), u"Xc"_s);
    // Paints at once instead of queuing, so OnPaint has been noted before the check.
    form->repaint();
    for (DispId id : {FormEvent::OnClick, FormEvent::OnDblClick, FormEvent::OnMouseEnter, FormEvent::OnMouseLeave,
                      FormEvent::OnKeyPress, FormEvent::OnPaint})
        EXPECT_TRUE(sink.ids.contains(id)) << id;
    // Drops the last reference; object and form must not be used after this.
    control.reset();
    EXPECT_EQ(sink.ids.last(), FormEvent::OnDestroy);
    // The sink is connected only after the constructor has run.
    EXPECT_FALSE(sink.ids.contains(FormEvent::OnCreate));
}
