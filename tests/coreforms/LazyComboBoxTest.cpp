#include "LazyComboBox.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QHBoxLayout>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// What a list tells its owner, in the order it tells it.
void record(QComboBox *list, QStringList &log)
{
    QObject::connect(
        list, &QComboBox::currentIndexChanged, list, [&log](int index) { log.append(u"index %1"_s.arg(index)); });
    QObject::connect(
        list, &QComboBox::currentTextChanged, list, [&log](const QString &text) { log.append(u"text "_s + text); });
    QObject::connect(
        list, &QComboBox::editTextChanged, list, [&log](const QString &text) { log.append(u"edit "_s + text); });
    QObject::connect(
        list, &QComboBox::activated, list, [&log](int index) { log.append(u"activated %1"_s.arg(index)); });
}

// A window with Qt's own editable combo box beside the cheap one made as a
// designer form makes a promoted one: the constructor, then setEditable;
// before them a field that takes the focus the lists leave.
struct Pair
{
    QStringList referenceLog;
    QStringList lazyLog;
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QLineEdit *elsewhere = new QLineEdit;
    QComboBox *reference = new QComboBox;
    LazyComboBox *lazy = new LazyComboBox;

    Pair()
    {
        reference->setEditable(true);
        lazy->setEditable(true);
        auto *layout = new QHBoxLayout(window.get());
        layout->addWidget(elsewhere);
        layout->addWidget(reference);
        layout->addWidget(lazy);
        record(reference, referenceLog);
        record(lazy, lazyLog);
    }
    // the step on each list in turn, the list entered before and left after it
    void both(const std::function<void(QComboBox *)> &step)
    {
        for (QComboBox *list : { reference, static_cast<QComboBox *>(lazy) }) {
            list->setFocus();
            QApplication::processEvents();
            step(list);
            elsewhere->setFocus();
            QApplication::processEvents();
        }
    }
};

struct Step
{
    const char *what;
    std::function<void(QComboBox *)> run;
};

const QStringList kItems = { u"Keine"_s, u"Gerade"_s, u"Ungerade"_s, u"Markierung"_s };

// Each path the forms take through a list, from a fresh pair: the lists
// hold the same items and texts after it and told the same in between.
const Step kSteps[] = {
    { "items added", [](QComboBox *l) { l->addItems(kItems); } },
    { "an item picked by index",
        [](QComboBox *l) {
            l->addItems(kItems);
            l->setCurrentIndex(2);
        } },
    { "a stored text that is an item",
        [](QComboBox *l) {
            l->addItems(kItems);
            l->setCurrentText(u"Markierung"_s);
        } },
    { "a stored text that is none",
        [](QComboBox *l) {
            l->addItems(kItems);
            l->setCurrentText(u"COM7"_s);
        } },
    { "typed with inline completion",
        [](QComboBox *l) {
            l->addItems(kItems);
            l->setCurrentIndex(-1);
            QTest::keyClicks(l->lineEdit(), u"un"_s);
        } },
    { "typed and confirmed",
        [](QComboBox *l) {
            l->addItems(kItems);
            QTest::keyClicks(l->lineEdit(), u"Neu"_s);
            QTest::keyClick(l->lineEdit(), Qt::Key_Return);
        } },
    { "confirmed without insertion",
        [](QComboBox *l) {
            l->addItems(kItems);
            l->setInsertPolicy(QComboBox::NoInsert);
            l->lineEdit()->clear();
            QTest::keyClicks(l->lineEdit(), u"gerade"_s);
            QTest::keyClick(l->lineEdit(), Qt::Key_Return);
        } },
    { "picked with the arrow keys",
        [](QComboBox *l) {
            l->addItems(kItems);
            QTest::keyClick(l, Qt::Key_Down);
            QTest::keyClick(l, Qt::Key_Down);
        } },
    { "items replaced",
        [](QComboBox *l) {
            l->addItems(kItems);
            l->setCurrentIndex(1);
            l->clear();
            l->addItems({ u"9600"_s, u"19200"_s });
        } },
};

class LazyComboBoxSteps : public testing::TestWithParam<Step>
{
};

TEST_P(LazyComboBoxSteps, BehavesAsQtsEditableComboBox)
{
    Pair pair;
    pair.window->show();
    QApplication::setActiveWindow(pair.window.get());
    pair.both(GetParam().run);

    EXPECT_TRUE(pair.lazy->isEditable());
    EXPECT_EQ(pair.lazy->count(), pair.reference->count());
    for (int i = 0; i < pair.reference->count(); ++i)
        EXPECT_EQ(pair.lazy->itemText(i), pair.reference->itemText(i)) << i;
    EXPECT_EQ(pair.lazy->currentIndex(), pair.reference->currentIndex());
    EXPECT_EQ(pair.lazy->currentText(), pair.reference->currentText());
    EXPECT_EQ(pair.lazy->lineEdit()->selectedText(), pair.reference->lineEdit()->selectedText());
    EXPECT_EQ(pair.lazyLog, pair.referenceLog);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, LazyComboBoxSteps, testing::ValuesIn(kSteps), [](const testing::TestParamInfo<Step> &info) {
        std::string name;
        for (const char *c = info.param.what; *c; ++c)
            if (std::isalnum(static_cast<unsigned char>(*c)))
                name += *c;
        return name;
    });

// Made, filled and laid out, a list has neither a completer nor a drop-down
// of its own: the lists share one stand-in. Both come when the operator
// first uses the list, and the drop-down shows the items.
TEST(LazyComboBox, MakesItsCompleterAndDropDownOnlyWhenUsed)
{
    Pair pair;
    auto *second = new LazyComboBox(pair.window.get());
    pair.window->layout()->addWidget(second);
    pair.both([](QComboBox *l) { l->addItems(kItems); });
    second->addItems(kItems);
    pair.window->show();
    QApplication::setActiveWindow(pair.window.get());
    QApplication::processEvents();

    EXPECT_FALSE(pair.lazy->hasOwnCompleter());
    EXPECT_FALSE(pair.lazy->hasPopup());
    EXPECT_TRUE(pair.lazy->findChildren<QCompleter *>().isEmpty());
    EXPECT_EQ(pair.lazy->lineEdit()->completer(), second->lineEdit()->completer());
    EXPECT_EQ(pair.lazy->lineEdit()->completer()->model(), nullptr);
    EXPECT_EQ(pair.lazy->sizeHint(), pair.reference->sizeHint()) << "it looks as Qt's own";
    ASSERT_EQ(pair.lazy->size(), pair.reference->size());
    EXPECT_EQ(pair.lazy->grab().toImage(), pair.reference->grab().toImage());
    // and with the focus
    pair.reference->setFocus();
    const QImage focused = pair.reference->grab().toImage();
    pair.lazy->setFocus();
    EXPECT_EQ(pair.lazy->grab().toImage(), focused);

    QTest::mouseClick(pair.lazy->lineEdit(), Qt::LeftButton);
    EXPECT_TRUE(pair.lazy->hasOwnCompleter());
    EXPECT_EQ(pair.lazy->completer()->model(), pair.lazy->model());
    EXPECT_EQ(pair.lazy->completer()->caseSensitivity(), pair.reference->completer()->caseSensitivity());
    EXPECT_EQ(pair.lazy->completer()->completionMode(), pair.reference->completer()->completionMode());
    EXPECT_FALSE(second->hasOwnCompleter());

    pair.lazy->showPopup();
    EXPECT_TRUE(pair.lazy->hasPopup());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pair.lazy->view()->window()));
    EXPECT_EQ(pair.lazy->view()->model()->rowCount(), kItems.size());
    EXPECT_EQ(pair.lazy->view()->verticalScrollBarPolicy(), pair.reference->view()->verticalScrollBarPolicy());
    pair.lazy->hidePopup();

    // the drop-down first made picks as Qt's does
    second->showPopup();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(second->view()->window()));
    EXPECT_TRUE(second->hasOwnCompleter());
    const QModelIndex third = second->view()->model()->index(2, 0);
    second->view()->setCurrentIndex(third);
    QTest::keyClick(second->view(), Qt::Key_Return);
    EXPECT_EQ(second->currentIndex(), 2);
    EXPECT_EQ(second->currentText(), kItems.at(2));
}

} // namespace
