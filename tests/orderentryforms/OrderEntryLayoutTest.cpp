/*
 * Measures the order-entry window instead of comparing pictures, though it saves some for a reader
 * too. The parameterised fixture shows the form in one set-up and language and enters an order
 * where the set-up takes one; the page test then walks the visible tabs, collects the controls
 * shown there and compares their rectangles and texts. Free helpers work out rectangles, shown
 * texts and cut texts, and tables name the captions, rows and buttons to look for. The single
 * tests build their own harness and form for a long translation, the calculation page and its flip
 * setting. Positions are read after show() and a run of the event loop, when the layout has
 * settled.
 */
#include "ElidingLabel.h"
#include "FormInventory.h"
#include "FormTexts.h"
#include "OrderEntryHarness.h"
#include "OrderEntryLayout.h"
#include "TEingabemaske.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabWidget>
#include <QTest>

#include <string_view>

using namespace Qt::StringLiterals;

// The order-entry form as a shop's user sees it at its client area of 902 x
// 646: every page of every mode in German and English, with a complete
// lens order entered. Nothing overlaps, nothing leaves its page or needs a
// sideways scroll, every caption stands at its field, no text is cut, no
// control shows its name, and the prescription of both sides and the bottom
// row are in view without scrolling.

namespace {

// Edit alone runs in mode 1, the others in mode 0. CompleteSpectacles and Stock each set a flag of
// the state before the form is shown, while PieceCount is reached by a double click afterwards.
enum class SetUp { New, Edit, CompleteSpectacles, Stock, PieceCount };

// The name ends up in the test's name and in the picture's file name; the language is handed to
// the harness, which is built for it.
struct Case
{
    const char *name;
    SetUp setUp;
    const char *language;
};

// Captions and the fields they name, as the form's texts give them.
const std::pair<const char *, const char *> kCaptions[] = {
    {"Label001", "RGlascode"},  {"Label002", "RGlasC"},    {"Label003", "RDurchm"},
    {"Label008", "RDurchm2"},   {"Label004", "RSphaere"},  {"Label005", "RZylinder"},
    {"Label006", "RAchse"},     {"Label007", "RAddition"}, {"Label011", "PAPrismDezR"},
    {"Label013", "RZu1"},       {"Label012", "RFarbcode"}, {"Label014", "RFarbzusat"},
    {"Label009", "RRanddicke"}, {"Label010", "RMittendick"}, {"Label107", "CBBaseR"},
    {"Label022", "LGlascode"},  {"Label023", "LGlasC"},    {"Label024", "LDurchm"},
    {"Label029", "LDurchm2"},   {"Label025", "LSphaere"},  {"Label026", "LZylinder"},
    {"Label027", "LAchse"},     {"Label028", "LAddition"}, {"Label032", "PAPrismDezL"},
    {"Label034", "LZu1"},       {"Label033", "LFarbcode"}, {"Label035", "LFarbzusat"},
    {"Label030", "LRanddicke"}, {"Label031", "LMittendick"}, {"Label106", "CBBaseL"},
    {"Label043", "Edit1"},      {"Label046", "Edit2"},     {"Label045", "Edit3"},
    {"Label047", "FRPD_R"},     {"Label048", "FRPD_L"},    {"Label049", "FRPD_R"},
    {"Label050", "FRH_R"},      {"Label051", "DM_R"},      {"Label052", "FrameMaterial"},
    {"Label053", "EdgingType"}, {"Label054", "BevelType"}, {"Label055", "EdgingPosType"},
    {"Label056", "EdgingPosTypeValue"}, {"Label108", "EdgingChamfer"}, {"Label060", "SizeCorr"},
    {"Label058", "GrooveWidth"}, {"Label059", "GrooveDepth"}, {"Label065", "DP1_R_X"},
    {"Label066", "DP1_R_Y"},    {"Label069", "DP1_R_DM"},  {"Label070", "MarkR1"},
    {"Label072", "DP1_R_X"},    {"Label110", "Fassungsliste"},
    {"Label60", "SGlascode"},   {"Label98", "SGlasC"},     {"Label99", "SDurchm"},
    {"Label102", "SFarbcode"},
};

// The prescription rows that must be in view without scrolling.
const QStringList kPrescription = {u"Glascode"_s, u"GlasC"_s,    u"Durchm"_s,   u"Sphaere"_s,
                                   u"Zylinder"_s, u"Achse"_s,    u"Addition"_s, u"P1_Wert"_s};

// Buttons that must fit inside the window on every page; those a set-up hides are passed over.
const QStringList kBottomRow = {u"OK"_s, u"OKWeiter"_s, u"BTSaveAsDraft"_s, u"Glasberater"_s, u"Abbruch"_s};

// Names of the form's layout areas, which must never show as a text.
const QStringList kAreaNames = {u"left"_s, u"right"_s,  u"middle"_s, u"top"_s,    u"bottom"_s,
                                u"header"_s, u"lensR"_s, u"lensL"_s,  u"between"_s, u"grid"_s,
                                u"main"_s, u"tools"_s,  u"results"_s, u"pages"_s,  u"shapeButtons"_s};

// A widget's own position is relative to its direct parent, so widgets in different boxes can be
// compared only after both are mapped to one common ancestor. The ancestor given must really be a
// parent of the widget at some level, as mapTo() requires.
QRect rectIn(const QWidget *w, const QWidget *ancestor)
{
    return QRect(w->mapTo(ancestor, QPoint(0, 0)), w->size());
}

// Starts at the parent of b, so a widget does not count as its own ancestor.
bool isAncestor(const QWidget *a, const QWidget *b)
{
    for (const QWidget *p = b->parentWidget(); p; p = p->parentWidget()) {
        if (p == a)
            return true;
    }
    return false;
}

// The texts a widget shows: caption, title, current text, placeholder.
QStringList shownTexts(const QWidget *w)
{
    // May hold empty strings, as an empty edit or placeholder is added like any other text. The
    // callers compare with non-empty names, so these do no harm.
    QStringList texts;
    if (auto *label = qobject_cast<const QLabel *>(w))
        texts << label->text();
    if (auto *button = qobject_cast<const QAbstractButton *>(w))
        texts << button->text();
    if (auto *group = qobject_cast<const QGroupBox *>(w))
        texts << group->title();
    if (auto *edit = qobject_cast<const QLineEdit *>(w))
        texts << edit->text() << edit->placeholderText();
    if (auto *combo = qobject_cast<const QComboBox *>(w)) {
        texts << combo->currentText();
        // Only an editable combo box has a line edit; for the others lineEdit() is null.
        if (combo->lineEdit())
            texts << combo->lineEdit()->placeholderText();
    }
    return texts;
}

// Whether the widget's text fits the room it has (a combo box may elide
// its text when the whole text is its tool tip).
std::optional<QString> cutText(const QWidget *w)
{
    // Asked before the plain label, so that a caption able to elide is judged by its tool tip and
    // not by its size hint.
    if (auto *caption = qobject_cast<const ElidingLabel *>(w)) {
        // An elided caption passes as long as its tool tip gives the whole text.
        if (caption->isElided() && caption->toolTip() != caption->text())
            return caption->text();
    } else if (auto *label = qobject_cast<const QLabel *>(w)) {
        // A label that wraps its words may be narrower than its hint and is left out. One pixel is
        // allowed for rounding: a hint of 81 in a width of 80 passes, 82 does not.
        if (!label->wordWrap() && !label->text().isEmpty() && label->sizeHint().width() > label->width() + 1)
            return label->text();
    } else if (auto *button = qobject_cast<const QAbstractButton *>(w)) {
        if (!button->text().isEmpty() && button->sizeHint().width() > button->width() + 1)
            return button->text();
    } else if (auto *combo = qobject_cast<const QComboBox *>(w)) {
        // The option is filled by hand to ask the style for the text area alone, without the frame
        // and the arrow. It has to say whether the box is editable, since a style may place the
        // field differently then.
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = combo->isEditable();
        const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                           QStyle::SC_ComboBoxEditField, combo);
        const QString text = combo->currentText();
        // Compared with the end of the tool tip because a list's hint may stand before the name
        // there.
        if (!text.isEmpty() && combo->fontMetrics().horizontalAdvance(text) > field.width() + 1
            && !combo->toolTip().endsWith(text))
            return text;
    }
    // Nothing is cut, or the widget is of a kind not measured here, such as a line edit.
    return std::nullopt;
}

class OrderEntryLayout : public ::testing::TestWithParam<Case>
{
protected:
    void SetUp() override
    {
        const Case &k = GetParam();
        h = std::make_unique<OrderEntryHarness>(DbEngine::SQLite, OrderEntryCatalogue::Kind::ZK4,
                                                QString::fromLatin1(k.language));
        form = std::make_unique<TEingabemaske>(h->makeContext());
        OrderEntryState &s = form->entry().state();
        // Mode and flags are set before show(), so that the form comes up in the set-up under
        // test.
        s.Modus = k.setUp == SetUp::Edit ? 1 : 0;
        s.IsKomplettbrille = k.setUp == SetUp::CompleteSpectacles;
        s.IsStock = k.setUp == SetUp::Stock;
        form->resize(902, 646);
        // as the list's edit does for a stored order before showing it
        form->entry().texts().GetTranslations();
        form->show();
        // Needs the form on screen, and comes before the order is entered because enterAnOrder()
        // then fills in the right lens alone.
        if (k.setUp == SetUp::PieceCount)
            QTest::mouseDClick(form->control(u"Label1"_s), Qt::LeftButton);
        if (k.setUp != SetUp::CompleteSpectacles && k.setUp != SetUp::Stock)
            enterAnOrder(k.setUp == SetUp::PieceCount);
        QApplication::processEvents();
    }
    void TearDown() override { form->hide(); }

    ControlStore &c() { return form->entry().controls(); }

    // A complete lens order as a shop's user types it.
    void enterAnOrder(bool pieceCount)
    {
        using E = ControlStore::Event;
        c().setText(u"kommtext"_s, u"Huber Maria"_s);
        c().setText(u"Bemerkung"_s, u"Abholung Freitag"_s);
        c().setText(u"EndKundenName"_s, u"Maria Huber"_s);
        for (Side side : {Side::R, Side::L}) {
            // The right side comes first in the list, so stopping here leaves a complete right
            // lens and an untouched left one.
            if (pieceCount && side == Side::L)
                break;
            const QChar s = sideLetter(side);
            // The lens goes in before its diameter, and each is followed by the event an operator
            // would cause, because setText() does not run the field handlers by itself.
            c().setText(s + u"Glascode"_s, u"Einstärken 1.5"_s);
            c().operatorEvent(E::Exit, s + u"Glascode"_s);
            c().setText(s + u"Durchm"_s, u"65"_s);
            c().operatorEvent(E::Change, s + u"Durchm"_s);
            c().setText(s + u"Sphaere"_s, side == Side::R ? u"+1,25"_s : u"-0,50"_s);
            c().setText(s + u"Zylinder"_s, u"-0,75"_s);
            c().setText(s + u"Achse"_s, u"90"_s);
        }
    }

    // The named, visible controls of a page that are not containers.
    QList<QWidget *> leaves(QWidget *page)
    {
        QList<QWidget *> result;
        for (QWidget *w : page->findChildren<QWidget *>()) {
            const QString name = w->objectName();
            // Drops controls on sheets that are not in front, and the layout helpers and inner
            // parts of Qt's widgets, which the state does not know. The kind may be asked for only
            // after has() has confirmed the name.
            if (!w->isVisible() || !c().has(name))
                continue;
            const ControlKind kind = c().entry(name).kind;
            // Containers enclose other controls and would only repeat what is checked on their
            // contents.
            if (kind == ControlKind::Panel || kind == ControlKind::Page || kind == ControlKind::PageControl)
                continue;
            result.append(w);
        }
        return result;
    }

    // Must stay ahead of the form: members are destroyed in reverse order, and the form works on
    // this harness's context.
    std::unique_ptr<OrderEntryHarness> h;
    std::unique_ptr<TEingabemaske> form;
};

TEST_P(OrderEntryLayout, EveryPageReadsAtAGlance)
{
    const Case &k = GetParam();
    auto *pager = qobject_cast<QTabWidget *>(form->control(FormInventory::Pager));
    auto *scroll = form->findChild<QScrollArea *>(u"ScrollBox1"_s);
    ASSERT_TRUE(pager && scroll);
    int pagesSeen = 0;
    for (int index = 0; index < pager->count(); ++index) {
        // A tab the set-up hides cannot be reached by the user and is not measured.
        if (!pager->isTabVisible(index))
            continue;
        QWidget *page = pager->widget(index);
        SCOPED_TRACE(page->objectName().toStdString());
        pager->setCurrentIndex(index);
        // The scroll area may still stand where an earlier page left it; the check for fields in
        // view further down is about the unscrolled page.
        scroll->verticalScrollBar()->setValue(0);
        QApplication::processEvents();
        ++pagesSeen;
        // A scroll bar's maximum is 0 exactly when the content is no wider than the viewport.
        EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0) << "the page needs a sideways scroll";

        const QList<QWidget *> shown = leaves(page);
        for (QWidget *w : shown) {
            const std::string name = w->objectName().toStdString();
            const QRect r = rectIn(w, page);
            EXPECT_TRUE(page->rect().contains(r)) << name << " leaves its page";
            for (const QString &text : shownTexts(w)) {
                EXPECT_NE(text, w->objectName()) << name << " shows its name";
                EXPECT_FALSE(kAreaNames.contains(text)) << name << " shows a layout name: " << text.toStdString();
            }
            if (const auto cut = cutText(w))
                ADD_FAILURE() << name << " cuts its text: " << cut->toStdString();
        }
        for (int i = 0; i < shown.size(); ++i) {
            // Starting at i + 1 compares each pair once and no control with itself.
            for (int j = i + 1; j < shown.size(); ++j) {
                // A child lies inside its parent, so such a pair would always be reported as
                // overlapping.
                if (isAncestor(shown[i], shown[j]) || isAncestor(shown[j], shown[i]))
                    continue;
                // Controls that merely touch are fine: one at x 0 with width 10 covers 0 to 9 and
                // does not intersect its neighbour starting at 10.
                EXPECT_FALSE(rectIn(shown[i], page).intersects(rectIn(shown[j], page)))
                    << shown[i]->objectName().toStdString() << " overlaps " << shown[j]->objectName().toStdString();
            }
        }
        // the side letters at their side's row start
        for (const auto &[letter, lens] : {std::pair{u"Label1"_s, u"RGlascode"_s}, {u"Label2"_s, u"LGlascode"_s}}) {
            QWidget *l = form->control(letter);
            QWidget *f = form->control(lens);
            // The side letters are checked just on the page that holds the lens field, and only
            // while both are shown.
            if (!l->isVisible() || !f->isVisible() || !isAncestor(page, f))
                continue;
            const QRect lr = rectIn(l, page);
            const QRect fr = rectIn(f, page);
            // The letter must end left of the field and share some height with it. A letter from y
            // 20 to 35 beside a field from 30 to 52 passes, as 20 <= 52 and 35 >= 30.
            EXPECT_TRUE(lr.right() <= fr.left() && lr.top() <= fr.bottom() && lr.bottom() >= fr.top())
                << letter.toStdString() << " is not at the row start of " << lens.toStdString();
        }
        // A field may be named by more than one caption, as FRPD_R and DP1_R_X are. Each pair is
        // judged by itself, and only where both are visible and the field belongs to this page.
        for (const auto &[captionName, fieldName] : kCaptions) {
            QWidget *caption = form->control(QString::fromLatin1(captionName));
            QWidget *field = form->control(QString::fromLatin1(fieldName));
            if (!caption || !field || !caption->isVisible() || !field->isVisible() || !isAncestor(page, field))
                continue;
            const QRect cr = rectIn(caption, page);
            const QRect fr = rectIn(field, page);
            // Left of the field, with a gap under 200 pixels and the caption's middle within the
            // field's height. For a field starting at x 300 the caption may end anywhere from 101
            // to 300.
            const bool beside = cr.right() <= fr.left() && fr.left() - cr.right() < 200
                                && cr.center().y() >= fr.top() && cr.center().y() <= fr.bottom();
            // Above the field like a column head, less than 60 pixels away and starting over it,
            // with 4 pixels of slack to the left. For a field from x 300 to 380 with its top at
            // 100, the caption starts between 296 and 379 and ends between 41 and 100.
            const bool head = cr.bottom() <= fr.top() && fr.top() - cr.bottom() < 60 && cr.left() >= fr.left() - 4
                              && cr.left() < fr.right();
            EXPECT_TRUE(beside || head) << captionName << " is not at " << fieldName;
        }
        for (const QString &name : kBottomRow) {
            QWidget *button = form->control(name);
            if (button->isVisible()) {
                // Measured against the whole window, not the page, so the buttons have to be
                // reachable whichever tab is in front.
                EXPECT_TRUE(form->rect().contains(rectIn(button, form.get()))) << name.toStdString();
            }
        }
        if (page->objectName() == FormInventory::PGLens) {
            for (Side side : {Side::R, Side::L}) {
                for (const QString &stem : kPrescription) {
                    QWidget *w = form->control(ControlName(side, stem));
                    // In the viewport's coordinates and with the scroll bar at 0, being inside
                    // this rectangle means being seen without scrolling.
                    EXPECT_TRUE(scroll->viewport()->rect().contains(rectIn(w, scroll->viewport())))
                        << ControlName(side, stem).toStdString() << " is out of view";
                }
            }
        }
        // Set-up, language, page and suffix together keep the pictures of one run from replacing
        // each other. The four values go in with a single arg() call, so a percent sign inside one
        // of them is not taken for a place marker.
        const QString path = artifactPath(u"orderentry-layout-%1-%2-%3%4.png"_s.arg(
            QString::fromLatin1(k.name), QString::fromLatin1(k.language).toLower(), page->objectName(),
            qEnvironmentVariable("ZK_SCREENSHOT_SUFFIX")));
        EXPECT_TRUE(form->grab().save(path)) << path.toStdString();
    }
    // With all tabs hidden the loop would check nothing and the test would pass; this makes that
    // case fail.
    EXPECT_GE(pagesSeen, 1);
}

// A translation far longer than its caption's room: cut with the whole
// text as tool tip, the columns as wide as before, nothing overlapping.
TEST(OrderEntryScrollBox, ItsRowsHaveNoPlannedCells)
{
    // the form lays the header and bottom rows out in order and never asks
    // the table of cells for their controls: a cell given to one is ignored
    for (const ControlSpec &spec : FormInventory::Controls()) {
        if (spec.parent == u"ScrollBox1") {
            // The leading :: is needed. Inside this namespace the bare name OrderEntryLayout means
            // the test fixture, which has no CellOf().
            EXPECT_FALSE(::OrderEntryLayout::CellOf(spec.name).has_value()) << spec.name.toStdString();
        }
    }
}

TEST(OrderEntryLensPage, ALongTranslationIsElidedWithTheWholeTextAsToolTip)
{
    OrderEntryHarness h;
    TEingabemaske form(h.makeContext());
    form.resize(902, 646);
    form.show();
    QApplication::processEvents();
    // Taken while the caption still has its normal text, to tell later how far the column has
    // moved.
    const int sphereLeft = form.control(u"RSphaere"_s)->mapTo(&form, QPoint()).x();
    const QString longText = u"Sphärischer Wert in Dioptrien laut Refraktion des Augenarzts"_s; // 60 characters
    ASSERT_EQ(longText.size(), 60);
    form.entry().controls().setText(u"Label004"_s, longText);
    form.entry().controls().setText(u"RGlascode"_s, u"Gleitsicht Individual Komfort Plus 1.67 Superentspiegelt"_s);
    QApplication::processEvents();
    form.grab(); // paints, so the captions know whether they are cut
    auto *caption = qobject_cast<ElidingLabel *>(form.control(u"Label004"_s));
    ASSERT_TRUE(caption);
    EXPECT_TRUE(caption->isElided());
    EXPECT_EQ(caption->toolTip(), longText);
    EXPECT_TRUE(form.control(u"RGlascode"_s)->toolTip().endsWith(u"\nGleitsicht Individual Komfort Plus 1.67 Superentspiegelt"_s))
        << "below the list's hint";
    // QLineEdit scrolls to keep its cursor in sight, and setting a text puts the cursor at the
    // end. A name longer than the box therefore shows its beginning only with the cursor back at
    // 0.
    EXPECT_EQ(qobject_cast<QComboBox *>(form.control(u"RGlascode"_s))->lineEdit()->cursorPosition(), 0)
        << "the name shows from its start";
    auto *scroll = form.findChild<QScrollArea *>(u"ScrollBox1"_s);
    EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0);
    const QRect r = QRect(caption->mapTo(&form, QPoint()), caption->size());
    // The captions near the long one; those not shown in this set-up are passed over.
    for (const QString &neighbour : {u"Label008"_s, u"Label005"_s, u"Label006"_s, u"Label007"_s}) {
        QWidget *w = form.control(neighbour);
        if (w->isVisible()) {
            EXPECT_FALSE(r.intersects(QRect(w->mapTo(&form, QPoint()), w->size()))) << neighbour.toStdString();
        }
    }
    // The column may shift by up to 60 pixels in either direction, far less than the full text
    // would push it.
    EXPECT_LE(std::abs(form.control(u"RSphaere"_s)->mapTo(&form, QPoint()).x() - sphereLeft), 60)
        << "the column keeps near its width";
    EXPECT_TRUE(form.grab().save(artifactPath(u"orderentry-long-translation.png"_s)));
    form.hide();
}

// An alternative product chosen from its list (name and code in one item,
// longer than the box): the box shows the name from its start, and the
// calculation page stays as wide as the window. The side letters head the
// centration edits under the results, not the results' box.
TEST(OrderEntryCalculationPage, TheAlternativeAndTheCentrationUnderTheResults)
{
    OrderEntryHarness h;
    TEingabemaske form(h.makeContext());
    form.resize(902, 646);
    form.show();
    ControlStore &c = form.entry().controls();
    // The calculation page has to be in front before its controls are measured, as the layout of a
    // hidden page may not be up to date.
    c.setActivePage(FormInventory::Pager, FormInventory::PGCalculation);
    // Name and code stand in one item with a tab between them. Index 1 picks the second, the one
    // too long for the box.
    c.setItems(u"CB_R_PROD"_s, {u"Einstärken 1.5\tEV1500"_s, u"Gleitsicht Individual Komfort 1.67\tGL1670"_s});
    c.setIndex(u"CB_R_PROD"_s, 1);
    QApplication::processEvents();
    auto *box = qobject_cast<QComboBox *>(form.control(u"CB_R_PROD"_s));
    ASSERT_TRUE(box && box->lineEdit());
    EXPECT_TRUE(box->currentText().startsWith(u"Gleitsicht Individual"_s)) << box->currentText().toStdString();
    EXPECT_EQ(box->lineEdit()->cursorPosition(), 0) << "the name shows from its start";
    auto *scroll = form.findChild<QScrollArea *>(u"ScrollBox1"_s);
    ASSERT_TRUE(scroll);
    EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0);
    for (const auto &[letter, edit] : {std::pair{u"Label20"_s, u"EDPD_R"_s}, {u"Label17"_s, u"EDPD_L"_s}}) {
        QWidget *head = form.control(letter), *field = form.control(edit);
        // Sharing the parent shows that the letter stands in the same box as its edit; matching
        // positions alone would not prove that.
        EXPECT_EQ(head->parentWidget(), field->parentWidget()) << letter.toStdString();
        // Within this loop h is the letter's rectangle and hides the harness of the same name.
        const QRect h(head->mapTo(&form, QPoint()), head->size()), f(field->mapTo(&form, QPoint()), field->size());
        EXPECT_LE(h.bottom(), f.top()) << letter.toStdString();
        // The left edges may differ by up to 4 pixels, which leaves room for frames and margins.
        EXPECT_LE(std::abs(h.left() - f.left()), 4) << letter.toStdString();
    }
}

// The calculation page's right-lens and left-lens columns as MAIN/FLIPSIDES
// places them, again at every showing of the one form.
TEST(OrderEntryCalculationPage, SideColumnsFollowTheFlipSetting)
{
    OrderEntryHarness h;
    TEingabemaske form(h.makeContext());
    form.resize(902, 646);
    auto *pager = qobject_cast<QTabWidget *>(form.control(FormInventory::Pager));
    // Going back to 1 at the end shows that the columns can return to their first places, and that
    // the setting is not just read once when the form is made.
    for (const char *flip : {"1", "0", "1"}) {
        SCOPED_TRACE(flip);
        // Written before show(), because the columns are placed when the form is shown.
        h.setIni(u"MAIN"_s, u"FLIPSIDES"_s, QString::fromLatin1(flip));
        form.entry().state().Modus = 0;
        form.show();
        pager->setCurrentWidget(form.control(FormInventory::PGCalculation));
        for (const QString &box : {u"CalcMDOCB_R"_s, u"CalcMDOCB_L"_s})
            form.entry().controls().setVisible(box, true); // as the lens choice shows them
        QApplication::processEvents();
        // Wrapped in a string_view to compare the characters; == on two plain pointers would
        // compare addresses.
        const bool rightFirst = std::string_view(flip) == "1";
        // Each entry names the left lens's control first and the right lens's second, with a blank
        // between them for the split below.
        QStringList pairs = {u"Label173 Label174"_s, u"Label175 Label176"_s, u"Label177 Label178"_s,
                             u"CalcMDOCB_L CalcMDOCB_R"_s};
        for (int v = 0; v < 3; ++v) {
            for (const QString &stem : {u"MD"_s, u"RDMIN"_s, u"RDMAX"_s})
                pairs.append(u"LB_L_%1%2 LB_R_%1%2"_s.arg(stem).arg(v));
        }
        for (const QString &pair : pairs) {
            const QStringList names = pair.split(u' ');
            // A pair is compared only if both of its controls are shown; a hidden one may have no
            // meaningful position.
            if (!form.control(names[0])->isVisibleTo(&form) || !form.control(names[1])->isVisibleTo(&form))
                continue;
            const int leftLens = form.control(names[0])->mapTo(&form, QPoint()).x();
            const int rightLens = form.control(names[1])->mapTo(&form, QPoint()).x();
            // One check covers both settings: with 1 the right lens must have the smaller x, with
            // 0 it must not.
            EXPECT_EQ(rightLens < leftLens, rightFirst) << pair.toStdString();
        }
        if (rightFirst) {
            pager->setCurrentWidget(form.control(FormInventory::PGCalculation));
            QApplication::processEvents();
            EXPECT_TRUE(form.grab().save(artifactPath(u"orderentry-calculation-flipsides.png"_s)));
        }
        // Hidden so that the next pass is a new showing, at which the changed setting is applied.
        form.hide();
    }
}

// Five set-ups in two languages, ten runs of the page test.
INSTANTIATE_TEST_SUITE_P(
    PagesModesLanguages, OrderEntryLayout,
    ::testing::Values(Case{"new", SetUp::New, "DE"}, Case{"new", SetUp::New, "EN"},
                      Case{"edit", SetUp::Edit, "DE"}, Case{"edit", SetUp::Edit, "EN"},
                      Case{"complete-spectacles", SetUp::CompleteSpectacles, "DE"},
                      Case{"complete-spectacles", SetUp::CompleteSpectacles, "EN"},
                      Case{"stock", SetUp::Stock, "DE"}, Case{"stock", SetUp::Stock, "EN"},
                      Case{"piece-count", SetUp::PieceCount, "DE"}, Case{"piece-count", SetUp::PieceCount, "EN"}),
    [](const ::testing::TestParamInfo<Case> &info) {
        std::string name = std::string(info.param.name) + "_" + info.param.language;
        // GoogleTest does not accept a dash in a parameter's name, so complete-spectacles in
        // German becomes complete_spectacles_DE. The language also keeps the names unique, which
        // GoogleTest requires.
        for (char &ch : name) {
            if (ch == '-')
                ch = '_';
        }
        return name;
    });

} // namespace
