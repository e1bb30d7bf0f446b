/*
 * Exercises a test control through both of its routes, the direct interface slots and Invoke with
 * a dispatch id, and expects the same effects, result codes and error texts. The fixture registers
 * the libraries in a scratch registry and creates the control by its program id, so loading and
 * lookup are covered on the way. The tests then go through properties, methods, failing calls,
 * calls from a second thread, fonts by value and by reference, and the type description.
 */
#include "ComTestSupport.h"

#include "ComLoader.h"
#include "ErrorInfo.h"
#include "FontObject.h"
#include "TestControls.h"

#include <functional>
#include <thread>

using namespace com;
using namespace Qt::StringLiterals;

namespace {

class DualFixture : public ScratchRegistry
{
protected:
    void SetUp() override
    {
        // The base has to redirect the registry first, or the registration below would go to
        // whatever registry was set before. The control can be created only after its library is
        // registered.
        ScratchRegistry::SetUp();
        registerBoth();
        HRESULT h = S_OK;
        control = ComLoader::create<ITestDual>(QString::fromLatin1(testcontrols::dualProgId), &h);
        ASSERT_EQ(h, S_OK) << resultLine(h).toStdString();
    }
    void TearDown() override
    {
        // Releases the control while the scratch registry is still in place, in the reverse order
        // of SetUp.
        control.reset();
        ScratchRegistry::TearDown();
    }

    // The argument list is passed by reference because a call can write into it, as Swap does.
    HRESULT invoke(DispId id, std::uint16_t kind, QVariantList &args, QVariant *result)
    {
        return control->Invoke(id, 0, kind, args, result);
    }
    QVariant get(DispId id)
    {
        QVariantList args;
        QVariant v;
        EXPECT_EQ(invoke(id, PropertyGet, args, &v), S_OK) << resultLine(S_OK).toStdString();
        return v;
    }
    HRESULT put(DispId id, const QVariant &value)
    {
        QVariantList args{value};
        return invoke(id, PropertyPut, args, nullptr);
    }

    ComPtr<ITestDual> control;
};

} // namespace

// Each member once through its slot and once through its dispatch id: the
// same effect and the same answer.
TEST_F(DualFixture, SlotAndDispatchIdReachTheSameMember)
{
    struct Case
    {
        const char *name;
        std::function<QVariant(ITestDual *)> bySlot; // sets through the slot, reads back through the slot
        DispId id;
        QVariant value; // set by dispatch id, then read back by dispatch id
        QVariant other; // set by dispatch id in between
    };
    const Case cases[] = {
        {"Caption", [](ITestDual *c) { c->put_Caption(u"by slot"_s); QString v; c->get_Caption(&v); return QVariant(v); },
         -518, u"by slot"_s, u"other"_s},
        {"Counter", [](ITestDual *c) { c->put_Counter(-7); std::int32_t v = 0; c->get_Counter(&v); return QVariant(v); },
         1, -7, 3},
        {"Level", [](ITestDual *c) { c->put_Level(300); std::int16_t v = 0; c->get_Level(&v); return QVariant::fromValue(short(v)); },
         2, QVariant::fromValue(short(300)), 1},
        {"Ratio", [](ITestDual *c) { c->put_Ratio(0.25); double v = 0; c->get_Ratio(&v); return QVariant(v); }, 3, 0.25, 1.5},
        {"Color", [](ITestDual *c) { c->put_Color(OleColor(0x8000000F)); OleColor v{}; c->get_Color(&v); return QVariant(uint(v)); },
         -501, uint(0x8000000F), 0x00FF00},
        {"Enabled (hidden)", [](ITestDual *c) { c->put_Enabled(false); bool v = true; c->get_Enabled(&v); return QVariant(v); },
         -514, false, true},
        {"Mode", [](ITestDual *c) { c->put_Mode(TestMode::Fast); TestMode v{}; c->get_Mode(&v); return QVariant(int(v)); }, 4, 2, 1},
    };
    // The slot sets and reads first, then the dispatch id writes a different value and finally the
    // original one. For Counter that is -7 by slot, 3 by id, then -7 by id.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QVariant viaSlot = c.bySlot(control.get());
        ASSERT_EQ(put(c.id, c.other), S_OK) << resultLine(E_FAIL).toStdString();
        // Without this step a put that did nothing would go unnoticed, because the value left by
        // the slot would still match at the end.
        EXPECT_NE(get(c.id), viaSlot);
        ASSERT_EQ(put(c.id, c.value), S_OK) << resultLine(E_FAIL).toStdString();
        const QVariant viaId = get(c.id);
        EXPECT_EQ(viaId, viaSlot);
        // QVariant compares numbers across types, so an int 300 would equal a short 300. The type
        // check makes sure that Level really comes back as a short.
        EXPECT_EQ(viaId.metaType(), viaSlot.metaType());
    }

    std::int32_t sum = 0;
    ASSERT_EQ(control->Add(40, 2, &sum), S_OK);
    QVariantList args{40, 2};
    QVariant result;
    ASSERT_EQ(invoke(10, Method, args, &result), S_OK);
    EXPECT_EQ(result, QVariant(sum));
    // a read-only property counts its reads: both routes reach the one getter
    std::int32_t ticks = 0;
    // If this read yields n, the dispatch read after it must yield n + 1. A cached or separate
    // value would not count on.
    control->get_Ticks(&ticks);
    EXPECT_EQ(get(5), QVariant(ticks + 1));
}

TEST_F(DualFixture, NamesIgnoreCaseAndByReferenceArgumentsComeBack)
{
    DispId ids[1] = {0};
    ASSERT_EQ(control->GetIDsOfNames({u"cAPTION"_s}, 0, ids), S_OK);
    EXPECT_EQ(ids[0], -518);
    ASSERT_EQ(control->GetIDsOfNames({u"NoSuchMember"_s}, 0, ids), DISP_E_UNKNOWNNAME);
    // The array still held -518 from the lookup before, so this shows that a failed lookup
    // overwrites the id instead of leaving a stale one.
    EXPECT_EQ(ids[0], DISPID_UNKNOWN);
    EXPECT_TRUE(takeErrorInfo().contains(u"NoSuchMember"_s));

    QVariantList args{u"left"_s, u"right"_s};
    // Starts with a value so that the check below can tell a cleared result from an untouched one.
    QVariant result = 5;
    ASSERT_EQ(invoke(11, Method, args, &result), S_OK);
    EXPECT_EQ(args, (QVariantList{u"right"_s, u"left"_s}));
    EXPECT_FALSE(result.isValid()) << "Swap has no result";
}

TEST_F(DualFixture, BadCallsGetTheirResultCodeAndKeepTheStoredValue)
{
    // Known values for the two properties that the bad calls aim at; the end of the test expects
    // them unchanged.
    ASSERT_EQ(put(1, 17), S_OK);
    ASSERT_EQ(put(2, 5), S_OK);
    struct Case
    {
        const char *name;
        DispId id;
        std::uint16_t kind;
        QVariantList args;
        HRESULT expected;
        const char *inMessage;
    };
    // 1 << 33 is 8589934592, above the 32-bit limit of 2147483647, and 40000 is above the 16-bit
    // limit of 32767. Each case names a piece of the message as well as the code, since several
    // share one code.
    const Case cases[] = {
        {"text into a number", 1, PropertyPut, {u"abc"_s}, DISP_E_TYPEMISMATCH, "\"abc\""},
        {"beyond 32 bits", 1, PropertyPut, {qlonglong(1) << 33}, DISP_E_OVERFLOW, "out of range"},
        {"beyond 16 bits", 2, PropertyPut, {40000}, DISP_E_OVERFLOW, "I2"},
        {"unknown dispatch id", 999, PropertyGet, {}, DISP_E_MEMBERNOTFOUND, "999"},
        {"write to a read-only property", 5, PropertyPut, {3}, DISP_E_MEMBERNOTFOUND, "read-only"},
        {"too few arguments", 10, Method, {1}, DISP_E_BADPARAMCOUNT, "2 argument(s), 1 given"},
        {"too many arguments", 1, PropertyPut, {1, 2}, DISP_E_BADPARAMCOUNT, "1 argument(s), 2 given"},
        {"object where a text belongs", -518, PropertyPut, {QVariant::fromValue(DispatchRef())}, DISP_E_TYPEMISMATCH, "BSTR"},
        {"text where a font belongs", -512, PropertyPut, {u"Arial"_s}, DISP_E_TYPEMISMATCH, "IFontDisp"},
        {"a method not built yet", 14, Method, {}, E_NOTIMPL, "not built yet"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases are const, but Invoke wants a list it may modify.
        QVariantList args = c.args;
        QVariant result;
        EXPECT_EQ(invoke(c.id, c.kind, args, &result), c.expected);
        const QString text = takeErrorInfo();
        EXPECT_TRUE(text.contains(QString::fromLatin1(c.inMessage))) << text.toStdString();
    }
    // The case with too many arguments begins with a valid 1. A put that stored before counting
    // its arguments would leave 1 here instead of 17.
    EXPECT_EQ(get(1), QVariant(17));
    EXPECT_EQ(get(2), QVariant::fromValue(short(5)));
}

TEST_F(DualFixture, AFailingMemberReportsItsTextAndKeepsWhatItChanged)
{
    // through the slot and through dispatch alike
    EXPECT_EQ(control->FailAfterChange(5), E_FAIL);
    EXPECT_EQ(takeErrorInfo(), u"failed after setting the counter to 5"_s);
    std::int32_t counter = 0;
    control->get_Counter(&counter);
    // The failure does not roll anything back: the counter keeps the 5 although the call returned
    // E_FAIL.
    EXPECT_EQ(counter, 5);

    // A different number than before, so that neither the message nor the counter can be left over
    // from the slot call.
    QVariantList args{6};
    QString source;
    EXPECT_EQ(invoke(12, Method, args, nullptr), E_FAIL);
    EXPECT_EQ(takeErrorInfo(&source), u"failed after setting the counter to 6"_s);
    EXPECT_EQ(source, u"TestDual.DualControl.FailAfterChange"_s);
    EXPECT_EQ(get(1), QVariant(6));
}

TEST_F(DualFixture, ACallFromAnotherThreadIsRefused)
{
    // Both start as success, so the refusal must really be returned. The join makes them readable
    // here without a lock.
    HRESULT bySlot = S_OK;
    HRESULT byId = S_OK;
    QString text;
    std::thread([&] {
        bySlot = control->put_Counter(99);
        QVariantList args;
        QVariant v;
        byId = control->Invoke(1, 0, PropertyGet, args, &v);
        // Has to be taken inside the thread, because the text is stored for the thread that made
        // the call; the main thread finds none.
        text = takeErrorInfo();
    }).join();
    EXPECT_EQ(bySlot, RPC_E_WRONG_THREAD);
    EXPECT_EQ(byId, RPC_E_WRONG_THREAD);
    EXPECT_TRUE(text.contains(u"another thread"_s));
    EXPECT_EQ(takeErrorInfo(), QString()) << "error information is per thread";
    // The refused put of 99 left the counter at its initial 0.
    EXPECT_EQ(get(1), QVariant(0));
}

TEST_F(DualFixture, AFontSetByValueIsCopiedAndByReferenceIsShared)
{
    FontData arial;
    arial.name = u"Arial"_s;
    arial.size = 12;
    ComPtr<IFontDisp> font = createFont(arial);

    // PropertyPut takes the font by value: the control then holds another object with equal
    // contents.
    ASSERT_EQ(put(-512, dispatchVariant(font.get())), S_OK);
    ComPtr<IFontDisp> held;
    ASSERT_EQ(control->get_Font(held.put()), S_OK);
    EXPECT_NE(static_cast<void *>(held.get()), static_cast<void *>(font.get()));
    FontData read;
    ASSERT_EQ(readFont(held.get(), &read), S_OK);
    EXPECT_EQ(read, arial);

    QVariantList args{dispatchVariant(font.get())};
    // PropertyPutRef hands over the object itself, so the getter returns the very pointer that was
    // passed in.
    ASSERT_EQ(invoke(-512, PropertyPutRef, args, nullptr), S_OK);
    ASSERT_EQ(control->get_Font(held.put()), S_OK);
    EXPECT_EQ(static_cast<void *>(held.get()), static_cast<void *>(font.get()));
    // a font made by the library's copy of the layer reads through dispatch here
    QVariantList boldArgs{true};
    // Written through held and read through font, so the change shows only if both are one object.
    // Setting bold also moves the weight to 700.
    ASSERT_EQ(held->Invoke(3, 0, PropertyPut, boldArgs, nullptr), S_OK);
    ASSERT_EQ(readFont(font.get(), &read), S_OK);
    EXPECT_TRUE(read.bold);
    EXPECT_EQ(read.weight, 700);
}

TEST_F(DualFixture, DescriptionListsMembersInSlotOrderWithTheirKinds)
{
    const TypeDesc *desc = nullptr;
    ASSERT_EQ(control->GetTypeInfo(0, 0, &desc), S_OK);
    ASSERT_NE(desc, nullptr);
    ASSERT_NE(desc->library, nullptr);
    EXPECT_EQ(desc->name, u"ITestDual"_s);
    EXPECT_EQ(desc->members.size(), 25);
    // Get, put and putref of a property are separate members with a slot each, so the indexes
    // below shift when a member is inserted before them.
    const MemberDesc &font = desc->members[12];
    EXPECT_EQ(font.signature(), u"putref Font(IFontDisp)"_s);
    EXPECT_EQ(desc->members[13].signature(), u"get Enabled(): VARIANT_BOOL"_s);
    EXPECT_TRUE(desc->members[13].hidden());
    EXPECT_EQ(desc->members[16].signature(), u"put Mode(TxTestMode)"_s);
    EXPECT_EQ(desc->members[18].signature(), u"method Add(I4, I4): I4"_s);
    EXPECT_EQ(desc->members[19].signature(), u"method Swap(ref BSTR, ref BSTR): void"_s);
    // The position in the list has to equal the slot number.
    for (int i = 0; i < desc->members.size(); ++i)
        EXPECT_EQ(desc->members[i].slot, i);
    EXPECT_NE(desc->library->find(u"ITestDualEvents"_s), nullptr);
}
