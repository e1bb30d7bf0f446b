/*
 * Lists measurement sessions and shows the chosen one, read-only, for the operator to take over or
 * leave. Each showing resets the values object, redraws the empty state and then queues the fetch
 * of the list; picking a row loads that session into values, and showValues copies it to the
 * widgets. The maps edits and labels join the two sides: a widget is found by its object name, and
 * values.fields uses the same names as keys. The buttons only end the dialog with TakeOver or
 * Cancelled; nothing is transferred here.
 */
#include "TORVEX.h"

#include "FormTexts.h"
#include "ShapeDrawing.h"
#include "TWaitSplash.h"
#include "Translations.h"
#include "WaitCursor.h"
#include "WidgetsWhenShown.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Shared by the label and the image drawn for it. They have to agree, as a QLabel does not scale
// its pixmap unless told to.
constexpr int kImageWidth = 320;
constexpr int kImageHeight = 140;

} // namespace

TORVEX::TORVEX(TWaitSplash *waitSplash, QWidget *parent)
    : QDialog(parent),
      m_waitSplash(waitSplash)
{
    setObjectName(u"TORVEX"_s);
    setWindowTitle(u"ORVEX Messungen"_s);
    resize(780, 760);
    // values calls this around its slow work, so the wait display needs no code in the click
    // handlers.
    values.waiting = [this](bool waiting) { setWaiting(waiting); };
    m_widgets = new WidgetsWhenShown(this, [this] { makeWidgets(); });
}

void TORVEX::makeWidgets()
{
    BT_GetMeasurements = new QPushButton(u"Liste der ORVEX Messungen abrufen"_s);
    BT_GetMeasurements->setObjectName(u"BT_GetMeasurements"_s);
    ColumnListBox1 = new QTreeWidget;
    ColumnListBox1->setObjectName(u"ColumnListBox1"_s);
    ColumnListBox1->setColumnCount(6);
    ColumnListBox1->setRootIsDecorated(false);
    ColumnListBox1->setMinimumHeight(150);
    ColumnListBox1->setHeaderLabels({u"id"_s, u"Vorname"_s, u"Nachname"_s, u"Datum"_s, u"Glastyp"_s, u"key"_s});
    ColumnListBox1->setColumnWidth(1, 100);
    ColumnListBox1->setColumnWidth(2, 100);
    ColumnListBox1->setColumnWidth(3, 200);
    ColumnListBox1->setColumnWidth(4, 200);
    // The first and last columns carry data, not text for the operator: loadSelected reads the id
    // from column 0, which therefore has to stay the first.
    ColumnListBox1->setColumnHidden(0, true);
    ColumnListBox1->setColumnHidden(5, true);

    auto *hint = addLabel(u"LBHint"_s);
    hint->setText(u"Wählen Sie eine Messung aus der Liste mit Doppelklick aus um die Daten anzuzeigen."_s);

    auto *details = new QGridLayout;
    int row = 0;
    // Adds a value that is not split by side: the label in column 0, the field across the columns
    // 1 and 2 that the right and left values use elsewhere.
    const auto namedRow = [&](const QString &label, const QString &edit) {
        details->addWidget(addLabel(label), row, 0);
        details->addWidget(addEdit(edit), row, 1, 1, 2);
        ++row;
    };
    namedRow(u"LBFirstname"_s, u"EDFirstname"_s);
    namedRow(u"LBLastname"_s, u"EDLastname"_s);
    namedRow(u"LBCustomerId"_s, u"EDCustomerId"_s);
    details->addWidget(addLabel(u"LBRight"_s), row, 1);
    details->addWidget(addLabel(u"LBLeft"_s), row, 2);
    ++row;
    const auto sidesRow = [&](const QString &label, const QString &right, const QString &left) {
        details->addWidget(addLabel(label), row, 0);
        details->addWidget(addEdit(right), row, 1);
        details->addWidget(addEdit(left), row, 2);
        ++row;
    };
    // far PD, near PD and inset per side, one line each
    details->addWidget(addLabel(u"LBPD"_s), row, 0, 3, 1);
    // The field names are put together from stem and side, so EDFarPD gives EDFarPDR and EDFarPDL.
    // Renaming a stem cuts the field off from the entry of that name in values.fields. The label
    // beside them spans the three rows.
    for (const QString &stem : {u"EDFarPD"_s, u"EDNearPD"_s, u"EDInset"_s}) {
        details->addWidget(addEdit(stem + u'R'), row, 1);
        details->addWidget(addEdit(stem + u'L'), row, 2);
        ++row;
    }
    sidesRow(u"LBHeight"_s, u"EDHeightR"_s, u"EDHeightL"_s);
    sidesRow(u"LBProgLen"_s, u"EDCorrR"_s, u"EDCorrL"_s);
    details->addWidget(addLabel(u"LBRX"_s), row, 0, 3, 1);
    for (const QString &stem : {u"EDRXSph"_s, u"EDRXCyl"_s, u"EDRXAxe"_s}) {
        details->addWidget(addEdit(stem + u'R'), row, 1);
        details->addWidget(addEdit(stem + u'L'), row, 2);
        ++row;
    }
    sidesRow(u"LBAdd"_s, u"EDRXAddR"_s, u"EDRXAddL"_s);
    namedRow(u"LBRVD"_s, u"EDRVD"_s);
    namedRow(u"LBPanto"_s, u"EDPanto"_s);
    namedRow(u"LBWrap"_s, u"EDWrap"_s);
    namedRow(u"LBReading"_s, u"EDReading"_s);
    namedRow(u"LBFrametype"_s, u"EDFrametype"_s);
    // Has to follow the namedRow call that adds the field: the index operator would insert a null
    // pointer for a name not yet known. None of the groups in showEvent enables this field again.
    edits[u"EDFrametype"_s]->setEnabled(false);

    CBUseName = new QCheckBox(u"Endkundennamen übernehmen"_s);
    CBUseName->setObjectName(u"CBUseName"_s);
    CBUseRX = new QCheckBox(u"Rezeptdaten übernehmen"_s);
    CBUseRX->setObjectName(u"CBUseRX"_s);
    CBUseCustomerId = new QCheckBox(u"Kundennummer übernehmen"_s);
    CBUseCustomerId->setObjectName(u"CBUseCustomerId"_s);
    CBUseShape = new QCheckBox(u"Form übernehmen"_s);
    CBUseShape->setObjectName(u"CBUseShape"_s);
    // Hidden until showValues finds a shape to offer; the explicit hide() also holds when the
    // dialog is shown later.
    CBUseShape->hide();
    Image1 = new QLabel;
    Image1->setObjectName(u"Image1"_s);
    Image1->setFixedSize(kImageWidth, kImageHeight);
    Image1->hide();

    BT_TakeData = new QPushButton(u"Messdaten übernehmen"_s);
    BT_TakeData->setObjectName(u"BT_TakeData"_s);
    BT_Cancel = new QPushButton(u"Abbruch"_s);
    BT_Cancel->setObjectName(u"BT_Cancel"_s);
    // Push buttons in a QDialog are auto-default, so without this Enter could press one of them,
    // such as the one that takes the data over.
    for (QPushButton *button : {BT_GetMeasurements, BT_TakeData, BT_Cancel})
        button->setAutoDefault(false);

    auto *choices = new QVBoxLayout;
    for (QWidget *widget : std::initializer_list<QWidget *>{CBUseName, CBUseRX, CBUseCustomerId, CBUseShape, Image1})
        choices->addWidget(widget);
    choices->addStretch(1);
    auto *middle = new QHBoxLayout;
    middle->addLayout(details, 1);
    middle->addLayout(choices);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BT_TakeData);
    buttons->addWidget(BT_Cancel);
    // The widgets were made without a parent. Installing this layout on the dialog and adding the
    // others to it makes the dialog their owner.
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(BT_GetMeasurements);
    layout->addWidget(ColumnListBox1, 1);
    layout->addWidget(hint);
    layout->addLayout(middle);
    layout->addLayout(buttons);

    connect(BT_GetMeasurements, &QPushButton::clicked, this, &TORVEX::BT_GetMeasurementsClick);
    // The item and column that both signals carry are dropped; loadSelected asks the list for its
    // current row instead.
    connect(ColumnListBox1, &QTreeWidget::itemClicked, this, &TORVEX::loadSelected);
    connect(ColumnListBox1, &QTreeWidget::itemDoubleClicked, this, &TORVEX::loadSelected);
    connect(BT_TakeData, &QPushButton::clicked, this, [this] { done(TakeOver); });
    connect(BT_Cancel, &QPushButton::clicked, this, [this] { done(Cancelled); });
}

QLineEdit *TORVEX::addEdit(const QString &name)
{
    auto *edit = new QLineEdit;
    edit->setObjectName(name);
    edit->setReadOnly(true);
    edits.insert(name, edit);
    return edit;
}

QLabel *TORVEX::addLabel(const QString &name)
{
    auto *label = new QLabel;
    label->setObjectName(name);
    labels.insert(name, label);
    return label;
}

// An unknown name, or a call before the widgets are made, gives an empty string.
QString TORVEX::text(const QString &edit) const
{
    const QLineEdit *field = edits.value(edit);
    return field ? field->text() : QString();
}

void TORVEX::showEvent(QShowEvent *event)
{
    if (!m_widgets->ensure()) {
        QDialog::showEvent(event);
        return;
    }
    setWindowTitle(GetTranslation(u"ORVEX_CAPTION"_s));
    // Pairs of object name and translation key. The labels from addLabel get their first text
    // here. CBUseShape is not among them because its caption comes with the measurement.
    SetTranslatedTexts(this, {
        {u"BT_GetMeasurements"_s, u"ORVEX_BT01"_s}, {u"BT_TakeData"_s, u"ORVEX_BT02"_s},
        {u"BT_Cancel"_s, u"ORVEX_BT03"_s},          {u"LBHint"_s, u"ORVEX_LBL005"_s},
        {u"LBFirstname"_s, u"ORVEX_LBL001"_s},      {u"LBLastname"_s, u"ORVEX_LBL002"_s},
        {u"LBCustomerId"_s, u"ORVEX_LBL020"_s},     {u"LBRVD"_s, u"ORVEX_LBL007"_s},
        {u"LBPanto"_s, u"ORVEX_LBL008"_s},          {u"LBWrap"_s, u"ORVEX_LBL009"_s},
        {u"LBRight"_s, u"ORVEX_LBL010"_s},          {u"LBLeft"_s, u"ORVEX_LBL011"_s},
        {u"LBPD"_s, u"ORVEX_LBL012"_s},             {u"LBHeight"_s, u"ORVEX_LBL014"_s},
        {u"LBFrametype"_s, u"ORVEX_LBL015"_s},      {u"LBReading"_s, u"ORVEX_LBL016"_s},
        {u"LBProgLen"_s, u"ORVEX_LBL017"_s},        {u"LBRX"_s, u"ORVEX_LBL018"_s},
        {u"LBAdd"_s, u"ORVEX_LBL019"_s},            {u"CBUseName"_s, u"ORVEX_CB01"_s},
        {u"CBUseRX"_s, u"ORVEX_CB02"_s},            {u"CBUseCustomerId"_s, u"ORVEX_CB03"_s},
    });
    ColumnListBox1->setHeaderLabels({u"id"_s, GetTranslation(u"ORVEX_LBL001"_s), GetTranslation(u"ORVEX_LBL002"_s),
                                     GetTranslation(u"ORVEX_LBL003"_s), GetTranslation(u"ORVEX_LBL004"_s),
                                     u"key"_s});

    // The reset comes before the two show calls, which copy what values holds; the other way round
    // the previous customer's sessions and measurement would appear again.
    values.reset();
    for (QCheckBox *box : {CBUseName, CBUseRX, CBUseCustomerId, CBUseShape})
        box->setChecked(false);
    showSessions();
    showValues();

    const Orvex::Groups groups = values.groups();
    // Looks each name up among both fields and labels, so one list can grey out a value with its
    // caption; a name that matches neither is passed over.
    const auto enable = [this](bool on, const QStringList &names) {
        for (const QString &name : names) {
            if (QWidget *widget = edits.value(name))
                widget->setEnabled(on);
            if (QWidget *widget = labels.value(name))
                widget->setEnabled(on);
        }
    };
    enable(groups.vertexDistance, {u"EDRVD"_s, u"LBRVD"_s});
    enable(groups.tilt, {u"EDPanto"_s, u"LBPanto"_s});
    enable(groups.wrap, {u"EDWrap"_s, u"LBWrap"_s});
    enable(groups.readingDistance, {u"EDReading"_s, u"LBReading"_s});
    enable(groups.progressionLength, {u"EDCorrR"_s, u"EDCorrL"_s, u"LBProgLen"_s});

    // When taking over is not offered, its button and choices disappear and the window serves for
    // viewing only.
    const bool takeOver = values.takeOverShown();
    for (QWidget *widget : std::initializer_list<QWidget *>{BT_TakeData, CBUseName, CBUseRX, CBUseCustomerId})
        widget->setVisible(takeOver);

    QDialog::showEvent(event);
    // asked once the window is up
    QTimer::singleShot(0, this, &TORVEX::BT_GetMeasurementsClick);
}

void TORVEX::BT_GetMeasurementsClick()
{
    if (!m_widgets->ensure())
        return;
    values.fetchSessions();
    showSessions();
}

void TORVEX::loadSelected()
{
    if (!m_widgets->ensure())
        return;
    const QTreeWidgetItem *item = ColumnListBox1->currentItem();
    // A row can be current without being selected, for instance after its selection was removed,
    // and such a row must not be loaded.
    if (!item || !item->isSelected())
        return;
    values.loadMeasurement(item->text(0));
    showValues();
}

// The cursor object lives in an optional, so the wait cursor lasts from emplace() to reset().
// Events are served once before the slow work starts, because the splash would otherwise not be
// painted until it is over. The splash may be null; then only the cursor shows the wait.
void TORVEX::setWaiting(bool waiting)
{
    if (waiting) {
        m_cursor.emplace();
        if (m_waitSplash) {
            m_waitSplash->Panel1->setText(GetTranslation(u"INPUT_KBMSG05"_s));
            m_waitSplash->Panel2->setText(GetTranslation(u"INPUT_KBMSG02"_s));
            m_waitSplash->show();
        }
        QCoreApplication::processEvents();
    } else {
        if (m_waitSplash)
            m_waitSplash->hide();
        m_cursor.reset();
    }
}

void TORVEX::showSessions()
{
    // Clearing deletes the old items and with them the selection, so loadSelected does nothing
    // until a row is picked again. The new rows keep the order of values.sessions.
    ColumnListBox1->clear();
    for (const Orvex::Session &s : values.sessions) {
        auto *item = new QTreeWidgetItem({s.id, s.firstName, s.lastName, s.shownDate, s.lensType, s.sortKey});
        ColumnListBox1->addTopLevelItem(item);
    }
}

void TORVEX::showValues()
{
    // Only names present in values.fields are written: a field without an entry keeps the text it
    // has, and an entry without a field is skipped.
    for (auto it = values.fields.cbegin(); it != values.fields.cend(); ++it) {
        if (QLineEdit *edit = edits.value(it.key()))
            edit->setText(it.value());
    }
    if (values.shapeBoxVisible)
        CBUseShape->setText(values.shapeCaption);
    CBUseShape->setVisible(values.shapeBoxVisible);
    // The drawing is made anew for each measurement with a visible image. The pixmap is a copy, so
    // the local image may go out of scope. Without an image the label is hidden and its old pixmap
    // is not seen.
    if (values.imageVisible) {
        QImage image(kImageWidth, kImageHeight, QImage::Format_RGB32);
        DrawTracerShapes(image, values.drawn.record, {}, {}, true, true, values.drawn.A, values.drawn.B,
                         values.drawn.DBL, 2.0, true);
        Image1->setPixmap(QPixmap::fromImage(image));
    }
    Image1->setVisible(values.imageVisible);
}
