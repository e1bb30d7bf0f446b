/*
 * Checks how the control stores and returns its settings without drawing: the flip factor, the
 * drill holes, the digi shape and the box after a new record. Values go in through Invoke with
 * bare dispatch ids and are read back the same way or through the control's own accessors.
 */
#include "Controls.h"
#include "DigiShape.h"
#include "OmaBuilders.h"
#include "ShapeStorage.h"

#include <gtest/gtest.h>

using namespace com;
using namespace calcandtrace;
using namespace Qt::StringLiterals;

namespace {

class TraceState : public ::testing::Test
{
public:
    void SetUp() override
    {
        control = new TQVTraceControl(moduleInfo().classes[0]);
        // The tests take class 0 of the module, so its name is confirmed before its ids are relied
        // on.
        ASSERT_EQ(moduleInfo().classes[0].name, u"TQVTrace"_s);
    }
    void TearDown() override { control->primaryDispatch()->Release(); }
    HRESULT put(DispId id, const QVariant &v)
    {
        QVariantList a{v};
        return control->Invoke(id, 0, PropertyPut, a, nullptr);
    }
    QVariant get(DispId id)
    {
        QVariantList a;
        QVariant v;
        EXPECT_EQ(control->Invoke(id, 0, PropertyGet, a, &v), S_OK);
        return v;
    }
    HRESULT call(DispId id, QVariantList args) { return control->Invoke(id, 0, Method, args, nullptr); }

    TQVTraceControl *control = nullptr;
};

} // namespace

TEST_F(TraceState, FlipSidesIsAFactorReadBackAsZeroOrOne)
{
    EXPECT_EQ(get(252), QVariant(0));
    EXPECT_EQ(control->mirrorFactor(), 1);
    const struct
    {
        // Exactly 1 mirrors. Values such as 2 or -1 are accepted but stored as not mirrored, so
        // they read back as 0 with a factor of 1. The closing 1 shows that the flip can be set
        // again after such a value.
        int written, read, factor;
    } cases[] = {{1, 1, -1}, {0, 0, 1}, {2, 0, 1}, {-1, 0, 1}, {1, 1, -1}};
    for (const auto &c : cases) {
        ASSERT_EQ(put(252, c.written), S_OK);
        EXPECT_EQ(get(252), QVariant(c.read)) << c.written;
        EXPECT_EQ(control->mirrorFactor(), c.factor) << c.written;
    }
}

TEST_F(TraceState, DrillHolesOnlyForROrLAndOneToFive)
{
    ASSERT_EQ(call(249, {u"R"_s, 1, -20.0, 3.0, 2.5, 0.0, 0.0}), S_OK);
    ASSERT_EQ(call(249, {u"L"_s, 5, 18.0, 3.0, 2.5, 21.0, 3.0}), S_OK);
    // A number outside 1 to 5 or a lower-case side is dropped silently: the call still returns
    // S_OK, so a caller learns nothing from the result.
    for (const QVariantList &ignored : {QVariantList{u"R"_s, 6, 1.0, 1.0, 1.0, 0.0, 0.0},
                                        QVariantList{u"r"_s, 2, 1.0, 1.0, 1.0, 0.0, 0.0},
                                        QVariantList{u"R"_s, 0, 1.0, 1.0, 1.0, 0.0, 0.0}})
        EXPECT_EQ(call(249, ignored), S_OK);
    // Hole numbers start at 1 and the array at 0, so hole 1 is entry 0 and hole 5 is entry 4.
    EXPECT_EQ(control->drillHoles(true)[0], (DrillHoleRecord{-20, 3, 2.5, 0, 0, 0, 0}));
    EXPECT_EQ(control->drillHoles(false)[4].X1, 21);
    // Entry 5 is included because the ignored hole number 6 would have landed there.
    for (int i = 1; i < 6; ++i)
        EXPECT_EQ(control->drillHoles(true)[i], DrillHoleRecord{});
}

TEST_F(TraceState, TheDigiShapeOfTheArgumentAndTheRecordsBoxReset)
{
    ShapeTable circle;
    for (int a = 0; a < 360; ++a)
        circle.push_back({22.0, double(a)});
    const QString record = QString::fromLatin1(ScrambleToHex(BuildOmaRecord(circle, circle).record));
    ASSERT_EQ(call(253, {record, u"L"_s}), S_OK);
    EXPECT_EQ(get(255), QVariant(TracerSideToDigiShape(record.toLatin1(), 'L', 360, false)));
    // An empty record does not clear the result; the shape of the left side from the call before
    // is kept, even though the right side is asked for.
    ASSERT_EQ(call(253, {QString(), u"R"_s}), S_OK);
    EXPECT_EQ(get(255), QVariant(TracerSideToDigiShape(record.toLatin1(), 'L', 360, false))) << "empty: unchanged";
    ASSERT_EQ(put(228, record), S_OK);
    EXPECT_EQ(get(228), QVariant(record));
    // A newly put record has a box of zero until a drawing measures it.
    EXPECT_EQ(get(229), QVariant(0.0));
    EXPECT_EQ(get(230), QVariant(0.0));
}
