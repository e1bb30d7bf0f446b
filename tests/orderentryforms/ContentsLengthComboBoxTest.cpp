// The form's lists are sized as Qt sizes a combo box of the policy
// AdjustToMinimumContentsLengthWithIcon, without the drop-down that Qt's
// setter of the policy makes at once.
#include "ContentsLengthComboBox.h"
#include "LazyComboBox.h"
#include "OrderEntryHarness.h"
#include "TEingabemaske.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QFrame>
#include <QHBoxLayout>
#include <QTest>

#include <memory>
#include <ostream>

using namespace Qt::StringLiterals;

namespace {

// Whether Qt has made the list's drop-down (its popup frame holds the view).
bool hasDropDown(const QComboBox *list)
{
    for (const QFrame *frame : list->findChildren<QFrame *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (frame->isWindow())
            return true;
    }
    return false;
}

struct SizeCase
{
    const char *what;
    bool editable;
    int length;
    QStringList items;
    QString placeholder;
    double pointSize; // 0 for the application's font
};

const SizeCase kSizeCases[] = {
    {"a fixed list of four", false, 4, {}, {}, 0},
    {"an editable list of four", true, 4, {}, {}, 0},
    {"items longer than the list", true, 4, {u"Einstärken 1.5 superentspiegelt, gehärtet"_s}, {}, 0},
    {"a fixed list with long items", false, 4, {u"Einstärken 1.5 superentspiegelt, gehärtet"_s, u"x"_s}, {}, 0},
    {"a longer least length", false, 12, {}, {}, 0},
    {"a placeholder wider than the length", false, 2, {}, u"bitte wählen Sie eine Farbe"_s, 0},
    {"a larger font", true, 4, {u"65"_s}, {}, 17.5},
    {"a smaller font", false, 4, {u"65"_s}, {}, 6.0},
};

void PrintTo(const SizeCase &c, std::ostream *out)
{
    *out << c.what;
}

// The application's font for the lists made meanwhile: a font set on a
// list itself would make its drop-down (Qt gives the new font to it).
class ApplicationFont
{
public:
    explicit ApplicationFont(double pointSize)
    {
        if (pointSize <= 0)
            return;
        QFont font = m_before;
        font.setPointSizeF(pointSize);
        QApplication::setFont(font);
    }
    ~ApplicationFont() { QApplication::setFont(m_before); }
    ApplicationFont(const ApplicationFont &) = delete;
    ApplicationFont &operator=(const ApplicationFont &) = delete;

private:
    const QFont m_before = QApplication::font();
};

class ContentsLengthLists : public testing::TestWithParam<SizeCase>
{
};

TEST_P(ContentsLengthLists, SizeAsQtsPolicyWithoutMakingTheDropDown)
{
    const SizeCase &c = GetParam();
    SCOPED_TRACE(c.what);
    const ApplicationFont font(c.pointSize);
    QCompleter standIn;
    QWidget window;
    auto *layout = new QHBoxLayout(&window);
    // Qt's own list with the policy, and the form's, made alike
    auto *reference = new QComboBox;
    reference->setEditable(c.editable);
    QComboBox *list = c.editable ? static_cast<QComboBox *>(new ContentsLengthComboBox<LazyComboBox>(&standIn))
                                 : new ContentsLengthComboBox<QComboBox>;
    for (QComboBox *each : {reference, list}) {
        each->setPlaceholderText(c.placeholder);
        each->addItems(c.items);
        each->setMinimumContentsLength(c.length);
        layout->addWidget(each);
    }
    reference->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    layout->addStretch(1);

    EXPECT_TRUE(hasDropDown(reference)) << "Qt's setter makes it at once";
    EXPECT_FALSE(hasDropDown(list));
    EXPECT_EQ(list->sizeHint(), reference->sizeHint());
    EXPECT_EQ(list->minimumSizeHint(), reference->minimumSizeHint());

    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(list->size(), reference->size()) << "the layout gives both the same";
    EXPECT_FALSE(hasDropDown(list)) << "shown, not dropped down";

    // dropped down (a list drops down with items only), it shows its items
    if (list->count() == 0)
        list->addItem(u"65"_s);
    list->showPopup();
    EXPECT_TRUE(hasDropDown(list));
    EXPECT_TRUE(list->view()->isVisible());
    EXPECT_EQ(list->view()->model()->rowCount(), list->count());
    list->hidePopup();
    EXPECT_EQ(list->sizeHint(), reference->sizeHint()) << "the hint stays after the drop-down";
}

INSTANTIATE_TEST_SUITE_P(Cases, ContentsLengthLists, testing::ValuesIn(kSizeCases),
                         [](const testing::TestParamInfo<SizeCase> &info) {
                             return std::to_string(info.index);
                         });

// The form's lists, each of its pages made and shown: none has a drop-down
// until it drops down, and each is as wide as Qt's policy makes it.
TEST(ContentsLengthLists, TheFormsListsMakeTheirDropDownWhenDropped)
{
    OrderEntryHarness h;
    TEingabemaske form(h.makeContext());
    for (const QString &name : form.entry().controls().names())
        form.control(name);
    form.resize(902, 646);
    form.show();
    const QList<QComboBox *> lists = form.findChildren<QComboBox *>();
    ASSERT_GT(lists.size(), 40);
    for (QComboBox *list : lists) {
        SCOPED_TRACE(list->objectName().toStdString());
        EXPECT_FALSE(hasDropDown(list));
        QComboBox reference;
        reference.setEditable(list->isEditable());
        reference.setMinimumContentsLength(list->minimumContentsLength());
        reference.setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        EXPECT_EQ(list->minimumSizeHint(), reference.minimumSizeHint());
    }
    QComboBox *lens = qobject_cast<QComboBox *>(form.control(u"RGlascode"_s));
    ASSERT_TRUE(lens);
    form.entry().controls().setItems(u"RGlascode"_s, {u"Einstärken 1.5"_s});
    lens->showPopup();
    EXPECT_TRUE(hasDropDown(lens));
    lens->hidePopup();
    form.hide();
}

} // namespace
