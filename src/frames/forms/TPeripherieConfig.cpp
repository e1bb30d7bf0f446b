/*
 * Edits the tracer connection settings stored in one INI section. When the program shows the
 * dialog, showEvent() fills the pick lists, and loadFields() then reads the settings and puts the
 * stored texts into the fields. PortChange() enables the serial or the network fields to match the
 * port, both on a change and after loading. OKClick() gathers the fields into a
 * PeripherieSettings, writes it and closes the dialog if that succeeds. A separate window lists
 * the serial and USB devices.
 */
#include "TPeripherieConfig.h"
#include "ui_TPeripherieConfig.h"

#include "FormTexts.h"
#include "Helpers.h"
#include "Init.h"
#include "IoError.h"
#include "MessageBox.h"
#include "PeripherieSettings.h"
#include "TIniFile.h"
#include "Translations.h"
#include "WidgetsWhenShown.h"

#include <QDialogButtonBox>
#include <QShowEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Replaces the items of a pick list and keeps its text.
void setItems(QComboBox *box, const QStringList &items)
{
    const QString text = box->currentText();
    box->clear();
    box->addItems(items);
    // In a box that is not editable the text survives if it is among the new items; otherwise the
    // first new item stays selected.
    box->setCurrentText(text);
}

// Appends the numbers 1 to count to the prefix: TRACER_CB010 with a count of 3 looks up
// TRACER_CB0101, TRACER_CB0102 and TRACER_CB0103.
QStringList translated(const char *prefix, int count)
{
    QStringList texts;
    for (int i = 1; i <= count; ++i)
        texts.append(GetTranslation(QString::fromLatin1(prefix) + QString::number(i)));
    return texts;
}

} // namespace

TPeripherieConfig::TPeripherieConfig(TIniFile &ini, const QString &section, const QString &programDir,
                                     QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::TPeripherieConfig>())
    , m_ini(ini)
    , m_section(section)
    , m_programDir(programDir)
{
    setObjectName(u"PeripherieConfig"_s);
    m_widgets = new WidgetsWhenShown(this, [this] { makeWidgets(); });
}

void TPeripherieConfig::makeWidgets()
{
    ui->setupUi(this);
    connect(ui->Port, &QComboBox::currentTextChanged, this, &TPeripherieConfig::PortChange);
    connect(ui->OK, &QPushButton::clicked, this, &TPeripherieConfig::OKClick);
    connect(ui->Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->TracerHelp, &QPushButton::clicked, this, &TPeripherieConfig::TracerHelpClick);
    connect(ui->BtDeviceMgr, &QPushButton::clicked, this, &TPeripherieConfig::BtDeviceMgrClick);
}

TPeripherieConfig::~TPeripherieConfig() = default;

void TPeripherieConfig::setVisible(bool visible)
{
    // before Qt's first showing, which keeps the designer form's size then
    if (visible)
        m_widgets->ensure();
    QDialog::setVisible(visible);
}

void TPeripherieConfig::showEvent(QShowEvent *event)
{
    // Without widgets there is nothing to load, but the base class still has to see the event.
    if (!m_widgets->ensure()) {
        QDialog::showEvent(event);
        return;
    }
    // The fields are loaded once per showing, so edits survive a switch to
    // another window and back.
    if (!event->spontaneous()) {
        // The lists must be filled before loadFields() runs, because setCurrentText() on a box
        // that is not editable can select just an entry that is already there.
        GetTranslations();
        QStringList names = SupportedTracerModelNames();
        names.sort(Qt::CaseInsensitive);
        setItems(ui->Modell, names);
        loadFields();
    }
    QDialog::showEvent(event);
}

void TPeripherieConfig::GetTranslations()
{
    if (!m_widgets->ensure())
        return;
    setWindowTitle(GetTranslation(u"TRACER_CAPTION"_s));
    QList<QPair<QString, QString>> keys;
    // The number is padded to three digits, so Label1 uses TRACER_LBL001 and Label9 uses
    // TRACER_LBL009.
    for (int i = 1; i <= 9; ++i)
        keys.append({u"Label%1"_s.arg(i), u"TRACER_LBL%1"_s.arg(i, 3, 10, QChar(u'0'))});
    keys.append({u"OK"_s, u"TRACER_BT01"_s});
    keys.append({u"Cancel"_s, u"TRACER_BT02"_s});
    keys.append({u"TracerHelp"_s, u"TRACER_BT03"_s});
    keys.append({u"BtDeviceMgr"_s, u"TRACER_BT04"_s});
    SetTranslatedTexts(this, keys);
    setItems(ui->Parity, translated("TRACER_CB010", 3));
    setItems(ui->FlowControl, translated("TRACER_CB020", 4));
}

void TPeripherieConfig::loadFields()
{
    // TRACER_CB0101 and TRACER_CB0201 are the first entries that GetTranslations() put into Parity
    // and FlowControl.
    const PeripherieSettings s =
        ReadPeripherieSettings(m_ini, m_section, GetTranslation(u"TRACER_CB0101"_s),
                               GetTranslation(u"TRACER_CB0201"_s), ui->Modell->currentText());
    ui->Modell->setCurrentText(s.modell);
    ui->Port->setCurrentText(s.port);
    ui->DataRate->setCurrentText(s.dataRate);
    ui->CharLength->setCurrentText(s.charLength);
    ui->Parity->setCurrentText(s.parity);
    ui->StopBits->setCurrentText(s.stopBits);
    ui->FlowControl->setCurrentText(s.flowControl);
    ui->IPAddress->setText(s.ipAddress);
    ui->IPPort->setText(s.ipPort);
    // Setting a port equal to the one already shown emits no signal, so the enabled state is
    // brought up to date here in either case.
    PortChange();
}

void TPeripherieConfig::PortChange()
{
    if (!m_widgets->ensure())
        return;
    // A port of neither kind disables all seven fields; their texts stay, and OKClick() still
    // passes them on.
    const PeripheriePortKind kind = PortKind(ui->Port->currentText());
    const bool serial = kind == PeripheriePortKind::Serial;
    const bool network = kind == PeripheriePortKind::Network;
    for (QWidget *w : {static_cast<QWidget *>(ui->DataRate), static_cast<QWidget *>(ui->CharLength),
                       static_cast<QWidget *>(ui->Parity), static_cast<QWidget *>(ui->StopBits),
                       static_cast<QWidget *>(ui->FlowControl)})
        w->setEnabled(serial);
    ui->IPAddress->setEnabled(network);
    ui->IPPort->setEnabled(network);
}

void TPeripherieConfig::OKClick()
{
    if (!m_widgets->ensure())
        return;
    PeripherieSettings s;
    s.modell = ui->Modell->currentText();
    s.port = ui->Port->currentText();
    s.dataRate = ui->DataRate->currentText();
    s.charLength = ui->CharLength->currentText();
    s.parity = ui->Parity->currentText();
    s.stopBits = ui->StopBits->currentText();
    s.flowControl = ui->FlowControl->currentText();
    s.ipAddress = ui->IPAddress->text();
    s.ipPort = ui->IPPort->text();
    try {
        WritePeripherieSettings(m_ini, m_section, s);
    } catch (const IoError &error) {
        // the dialog stays open with the operator's texts
        MessageBox::error(windowTitle(), error.message());
        return;
    }
    accept();
}

void TPeripherieConfig::TracerHelpClick()
{
    if (!m_widgets->ensure())
        return;
    // Index 4 needs a list of at least five links; with a shorter list or an empty entry the
    // button does nothing.
    if (Init::WebLinks.size() > 4 && !Init::WebLinks[4].isEmpty())
        ShellOpenFile(Init::WebLinks[4]);
}

void TPeripherieConfig::BtDeviceMgrClick()
{
    if (!m_widgets->ensure())
        return;
    // The window lives on the stack and exec() blocks until it is closed, so the child widgets
    // made with new are deleted with it on return.
    QDialog list(this);
    list.setObjectName(u"DeviceList"_s);
    list.setWindowTitle(ui->BtDeviceMgr->text());
    auto *layout = new QVBoxLayout(&list);
    auto *tree = new QTreeWidget(&list);
    tree->setObjectName(u"Devices"_s);
    tree->setRootIsDecorated(false);
    tree->setHeaderLabels({GetTranslation(u"TRACER_DEV01"_s), GetTranslation(u"TRACER_DEV02"_s)});
    // Serial devices come first, then the USB ones, and the tree keeps that order.
    const QList<PeripherieDevice> devices = SerialPortDevices(m_programDir) + UsbDevices();
    for (const PeripherieDevice &d : devices)
        tree->addTopLevelItem(new QTreeWidgetItem(QStringList{d.name, d.detail}));
    tree->resizeColumnToContents(0);
    layout->addWidget(tree);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, &list);
    // The Close button has the reject role, so a click on it arrives as rejected and ends exec().
    connect(buttons, &QDialogButtonBox::rejected, &list, &QDialog::reject);
    layout->addWidget(buttons);
    list.resize(520, 320);
    list.exec();
}
