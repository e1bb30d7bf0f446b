/*
 * Moves the settings between their storage and the dialog's controls, most of which are found by
 * object name. On showing, FormShow translates the captions and fills the fixed choice lists; then
 * FormActivate loads the stored values and fill selects among those choices, so this order
 * matters. OK goes the other way: collect, check, save, then tell the main window. The filling
 * methods set m_loading and the price mode handlers read it, so that a radio button set by code
 * does not ask for a password. Methods that use widgets ask m_widgets first, as they may be called
 * before the dialog was shown.
 */
#include "TKonfigurationNORVA.h"
#include "ui_TKonfigurationNORVA.h"

#include "DataHelpers.h"
#include "DbError.h"
#include "DeliveryCustomerCheck.h"
#include "DialUpEntry.h"
#include "FormTexts.h"
#include "Helpers.h"
#include "IoError.h"
#include "KonfigurationSettings.h"
#include "MainDatabases.h"
#include "MessageBox.h"
#include "TClearCFCache.h"
#include "TDataReorg.h"
#include "Translations.h"
#include "WaitCursor.h"
#include "WidgetsWhenShown.h"

#include <QInputDialog>

using namespace Qt::StringLiterals;

namespace {

// Pairs control names with translation keys by position, so reordering a list or inserting into
// its middle gives other controls the wrong captions. Numbers are padded with zeros: Label007 goes
// with CONFIG_LBL007.
QList<QPair<QString, QString>> captionKeys()
{
    QList<QPair<QString, QString>> keys;
    for (int n = 1; n <= 27; ++n)
        keys.append({ u"Label%1"_s.arg(n, 3, 10, QChar(u'0')), u"CONFIG_LBL%1"_s.arg(n, 3, 10, QChar(u'0')) });
    const QStringList checks = { u"DebugMode"_s, u"OCheck"_s, u"OLoescheWerte"_s, u"OFTPMode"_s, u"ONoUpdateCheck"_s,
        u"ONoDMCopy"_s, u"ODickenWarnung"_s, u"OFRVoreinstellung"_s, u"OCurrusage"_s, u"OFlipSides"_s,
        u"ONoStatusImport"_s, u"ONoWarningMinShapeDM"_s, u"ONoWarningEDI"_s, u"OShowBoxing"_s, u"OUseInline"_s,
        u"ONoPDAuto"_s, u"OAutoMDR"_s, u"ONoWarningPlan"_s, u"OAutoMDRShape"_s, u"OShowCenterLines"_s,
        u"OShowGeoCenter"_s, u"OSHowMarks"_s, u"OShowShapeCenter"_s, u"CBAllowDirtySending"_s };
    // Index 0 gives 01 and the later ones i + 2: OCheck at 1 gets CONFIG_CHK03,
    // CBAllowDirtySending at 23 gets CONFIG_CHK25.
    for (int i = 0; i < checks.size(); ++i) // no key of number 02
        keys.append({ checks[i], u"CONFIG_CHK%1"_s.arg(i == 0 ? 1 : i + 2, 2, 10, QChar(u'0')) });
    const QList<QStringList> numbered = {
        { u"CONFIG_RB"_s, u"DELSTATUSS"_s, u"DELSTATUSX"_s, u"ARCHIVS"_s, u"ARCHIVX"_s, u"OEK"_s, u"OVK"_s },
        { u"CONFIG_BT"_s, u"OK"_s, u"Cancel"_s, u"SetPassword"_s, u"AddCust"_s, u"BTClearCFCache"_s, u"BTDataReorg"_s },
        { u"CONFIG_GB"_s, u"RG_PriceMode"_s, u"GB_AutoDelete"_s, u"GB_AutoArchive"_s },
        { u"CONFIG_TAB"_s, u"Meldungen"_s, u"Eingabeeinstellungen"_s, u"Übertragung"_s, u"Voreinstellungen"_s,
            u"Preise"_s, u"Darstellung"_s },
    };
    for (const QStringList &group : numbered) {
        // The first entry of a group is the key prefix, so counting starts at 1; OEK, the fifth
        // after CONFIG_RB, gets CONFIG_RB05.
        for (int i = 1; i < group.size(); ++i)
            keys.append({ group[i], group[0] + u"%1"_s.arg(i, 2, 10, QChar(u'0')) });
    }
    return keys;
}

void setItems(QComboBox *combo, const QStringList &items)
{
    combo->clear();
    combo->addItems(items);
}

} // namespace

// Both sub-dialogs are children of this one, which deletes them. They exist from here on, but
// their widgets wait until they are needed.
TKonfigurationNORVA::TKonfigurationNORVA(MainDatabases &databases, QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::TKonfigurationNORVA>())
    , m_dataReorg(new TDataReorg(databases, this))
    , m_clearCFCache(new TClearCFCache(databases.completeFrame, this))
{
    setObjectName(u"TKonfigurationNORVA"_s);
    m_widgets = new WidgetsWhenShown(this, [this] { makeWidgets(); });
}

void TKonfigurationNORVA::makeWidgets()
{
    ui->setupUi(this);
    connect(ui->OK, &QPushButton::clicked, this, &TKonfigurationNORVA::OKClick);
    connect(ui->Cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Switching the pair makes one button emit toggled(false) and the other toggled(true); only
    // the one going on is handled, so a switch asks for the password once.
    connect(ui->OEK, &QRadioButton::toggled, this, [this](bool checked) {
        if (checked)
            OEKClick();
    });
    connect(ui->OVK, &QRadioButton::toggled, this, [this](bool checked) {
        if (checked)
            OVKClick();
    });
    connect(ui->SetPassword, &QPushButton::clicked, this, &TKonfigurationNORVA::SetPasswordClick);
    connect(ui->AddCust, &QPushButton::clicked, this, &TKonfigurationNORVA::AddCustClick);
    connect(ui->LieferListe, &QListWidget::itemDoubleClicked, this, &TKonfigurationNORVA::LieferListeDblClick);
    connect(ui->BTModem, &QPushButton::clicked, this, &TKonfigurationNORVA::BTModemClick);
    connect(ui->CB_ConnectionVia, &QComboBox::currentTextChanged, this, &TKonfigurationNORVA::CB_ConnectionViaChange);
    connect(ui->BTClearCFCache, &QPushButton::clicked, this, &TKonfigurationNORVA::BTClearCFCacheClick);
    connect(ui->BTDataReorg, &QPushButton::clicked, this, &TKonfigurationNORVA::BTDataReorgClick);
}

TKonfigurationNORVA::~TKonfigurationNORVA() = default;

void TKonfigurationNORVA::setMainWindow(KonfigurationMainWindow mainWindow)
{
    m_mainWindow = std::move(mainWindow);
}

void TKonfigurationNORVA::setVisible(bool visible)
{
    // before Qt's first showing, which keeps the designer form's size then
    if (visible)
        m_widgets->ensure();
    QDialog::setVisible(visible);
}

void TKonfigurationNORVA::showEvent(QShowEvent *event)
{
    // Without its widgets the dialog is still shown, since WidgetsWhenShown has put the failure
    // message on it.
    if (!m_widgets->ensure()) {
        QDialog::showEvent(event);
        return;
    }
    FormShow();
    FormActivate();
    QDialog::showEvent(event);
}

void TKonfigurationNORVA::FormShow()
{
    GetTranslations();
}

void TKonfigurationNORVA::GetTranslations()
{
    if (!m_widgets->ensure())
        return;
    m_loading = true;
    setWindowTitle(GetTranslation(u"CONFIG_CAPTION"_s));
    SetTranslatedTexts(this, captionKeys());
    // Refilling the lists drops their current selections, so FormActivate has to follow before the
    // values are collected.
    const KonfigurationItems items = LoadKonfigurationItems();
    setItems(ui->CB_ConnectionVia, items.connectionVia);
    setItems(ui->OSort, items.sort);
    setItems(ui->OGrossK, items.grossKlein);
    setItems(ui->CBAutoStatus, items.autoStatus);
    setItems(ui->CBTransfermode, items.transferModes);
    ui->CB_ConnectionVia->setCurrentIndex(0);
    m_loading = false;
    ui->BTClearCFCache->setVisible(m_mainWindow.CompleteSpectaclesVisible && m_mainWindow.CompleteSpectaclesVisible());
    // Each showing starts on this page; FormActivate, which also runs after a sub-dialog has
    // closed, leaves the page alone.
    ui->PageControl1->setCurrentWidget(ui->Meldungen);
}

void TKonfigurationNORVA::FormActivate()
{
    if (!m_widgets->ensure())
        return;
    m_loading = true;
    try {
        setItems(ui->CBLanguage, KonfigurationLanguages());
        fill(LoadKonfiguration());
        ui->OK->setEnabled(true);
    } catch (const DbError &error) {
        // Incomplete values must never reach the file.
        ui->OK->setEnabled(false);
        showSettingsError(error.message());
    }
    m_loading = false;
}

void TKonfigurationNORVA::fill(const KonfigurationValues &values)
{
    for (auto it = values.texts.cbegin(); it != values.texts.cend(); ++it) {
        QWidget *control = findChild<QWidget *>(it.key());
        if (auto *edit = qobject_cast<QLineEdit *>(control)) {
            edit->setText(it.value());
        } else if (auto *combo = qobject_cast<QComboBox *>(control)) {
            // A stored text that is missing from a fixed list gives index -1, which leaves the box
            // without a selection; an editable box takes the text as it is.
            if (combo->isEditable())
                combo->setCurrentText(it.value());
            else
                combo->setCurrentIndex(combo->findText(it.value()));
            // currentTextChanged stays silent when the text is already the same, so the dial-up
            // controls are updated by a direct call.
            if (combo == ui->CB_ConnectionVia)
                CB_ConnectionViaChange();
        }
    }
    for (auto it = values.checked.cbegin(); it != values.checked.cend(); ++it) {
        // Qt does not let the checked button of an exclusive group be unchecked directly, so false
        // is skipped for such buttons: of a pair stored as false and true only the second is set,
        // and that switches the first off.
        if (auto *button = findChild<QAbstractButton *>(it.key()); button && (it.value() || !button->autoExclusive()))
            button->setChecked(it.value());
    }
    ui->CBAutoStatus->setCurrentIndex(values.autoStatusIndex);
    ui->LieferListe->clear();
    ui->LieferListe->addItems(values.deliveryCustomers);
}

KonfigurationValues TKonfigurationNORVA::collect() const
{
    KonfigurationValues values;
    for (const QString &name : KonfigurationTextControls()) {
        // A name without a matching control gets no entry in the values.
        QWidget *control = findChild<QWidget *>(name);
        if (auto *edit = qobject_cast<QLineEdit *>(control))
            values.texts[name] = edit->text();
        else if (auto *combo = qobject_cast<QComboBox *>(control))
            values.texts[name] = combo->currentText();
    }
    for (const QString &name : KonfigurationCheckControls()) {
        if (auto *button = findChild<QAbstractButton *>(name))
            values.checked[name] = button->isChecked();
    }
    values.autoStatusIndex = ui->CBAutoStatus->currentIndex();
    for (int row = 0; row < ui->LieferListe->count(); ++row)
        values.deliveryCustomers.append(ui->LieferListe->item(row)->text());
    return values;
}

void TKonfigurationNORVA::OKClick()
{
    if (!m_widgets->ensure())
        return;
    const KonfigurationValues values = collect();
    // The check returns the name of the control with the bad input, or an empty string when
    // everything can be used.
    if (const QString invalid = InvalidKonfigurationInput(values); !invalid.isEmpty()) {
        showInvalidInput(invalid, u"CONFIG_MSG11"_s);
        return;
    }
    try {
        // If saving fails, the dialog stays open with the operator's input and the main window is
        // not told.
        SaveKonfiguration(values);
    } catch (const IoError &error) {
        showSettingsError(error.message());
        return;
    } catch (const DbError &error) {
        showSettingsError(error.message());
        return;
    }
    if (m_mainWindow.GetTranslations)
        m_mainWindow.GetTranslations();
    if (m_mainWindow.ReCalc)
        m_mainWindow.ReCalc(true);
    accept();
}

void TKonfigurationNORVA::showInvalidInput(const QString &control, const QString &messageKey)
{
    auto *edit = findChild<QLineEdit *>(control);
    // Climbs from the field through its parents until one is a page of PageControl1, so that the
    // field is in view when the message quotes its text. When no line edit has the given name, the
    // loop does not run and the message carries an empty text.
    for (QWidget *w = edit; w; w = w->parentWidget()) {
        if (ui->PageControl1->indexOf(w) >= 0) {
            ui->PageControl1->setCurrentWidget(w);
            break;
        }
    }
    MessageBox::warning(
        GetTranslation(u"CONFIG_CAPTION"_s), GetTranslation(messageKey).arg(edit ? edit->text() : QString()));
    if (edit) {
        edit->setFocus();
        edit->selectAll();
    }
}

void TKonfigurationNORVA::showSettingsError(const QString &message)
{
    MessageBox::error(GetTranslation(u"CONFIG_CAPTION"_s), GetTranslation(u"CONFIG_MSG12"_s) + u"\n\n"_s + message);
}

void TKonfigurationNORVA::OEKClick()
{
    if (!m_widgets->ensure())
        return;
    if (!m_loading)
        priceModeClicked(ui->OEK, ui->OVK);
}

void TKonfigurationNORVA::OVKClick()
{
    if (!m_widgets->ensure())
        return;
    if (!m_loading)
        priceModeClicked(ui->OVK, ui->OEK);
}

// Called after the button has already switched, so refusing means switching back. Without a stored
// digest there is no password and the change stands.
void TKonfigurationNORVA::priceModeClicked(QRadioButton *clicked, QRadioButton *other)
{
    const QString digest = StoredPriceViewDigest();
    if (digest.isEmpty())
        return;
    QString answer;
    askPassword(u"CONFIG_MSG03"_s, &answer); // a cancelled box counts as a wrong password
    // Setting the other button emits its toggled signal, which would ask for the password again if
    // m_loading were not set.
    m_loading = true;
    if (PasswordMatchesDigest(answer, digest)) {
        clicked->setChecked(true);
        m_loading = false;
        return;
    }
    other->setChecked(true);
    other->setFocus();
    m_loading = false;
    MessageBox::warning(GetTranslation(u"CONFIG_MSG01"_s), GetTranslation(u"CONFIG_MSG02"_s));
}

bool TKonfigurationNORVA::askText(const QString &key, const QString &defaultText, bool masked, QString *answer)
{
    bool ok = false;
    const QString text = GetTranslation(key);
    *answer
        = QInputDialog::getText(this, text, text, masked ? QLineEdit::Password : QLineEdit::Normal, defaultText, &ok);
    if (!ok)
        answer->clear();
    return ok;
}

bool TKonfigurationNORVA::askPassword(const QString &promptKey, QString *answer)
{
    bool ok = false;
    *answer = QInputDialog::getText(
        this, GetTranslation(u"CONFIG_MSG01"_s), GetTranslation(promptKey), QLineEdit::Password, QString(), &ok);
    if (!ok)
        answer->clear();
    return ok;
}

void TKonfigurationNORVA::SetPasswordClick()
{
    const QString digest = StoredPriceViewDigest();
    QString answer;
    // An existing password has to be given before it can be replaced or removed; cancelling or a
    // wrong answer ends here with the digest unchanged.
    if (!digest.isEmpty()) {
        if (!askPassword(u"CONFIG_MSG04"_s, &answer))
            return;
        if (!PasswordMatchesDigest(answer, digest)) {
            MessageBox::warning(GetTranslation(u"CONFIG_MSG01"_s), GetTranslation(u"CONFIG_MSG02"_s));
            return;
        }
    }
    // Cancel keeps the password; only an empty answer confirmed with OK removes it.
    if (!askPassword(u"CONFIG_MSG03"_s, &answer))
        return;
    try {
        if (answer.isEmpty()) {
            StorePriceViewDigest(QString());
            MessageBox::information(GetTranslation(u"CONFIG_MSG06"_s), GetTranslation(u"CONFIG_MSG05"_s));
        } else {
            StorePriceViewDigest(HashPassword(answer));
        }
    } catch (const IoError &error) {
        showSettingsError(error.message());
    }
}

void TKonfigurationNORVA::AddCustClick()
{
    if (!m_widgets->ensure())
        return;
    QString numberText;
    QString password;
    QString name;
    // The first cancelled box ends the whole entry, and the boxes after it are not shown.
    if (!askText(u"CONFIG_MSG07"_s, u"0"_s, false, &numberText) || !askText(u"CONFIG_MSG08"_s, {}, true, &password)
        || !askText(u"CONFIG_MSG09"_s, {}, false, &name))
        return;
    const qint32 number = StrToIntSafe(TrimControl(numberText));
    // The typed text and the parsed number are both tested; the offered 0 is turned away here if
    // the operator just confirms it.
    if (!IsCountText(numberText) || number <= 0) {
        MessageBox::warning(GetTranslation(u"CONFIG_CAPTION"_s), GetTranslation(u"CONFIG_MSG11"_s).arg(numberText));
        return;
    }
    // The inner block ends the busy cursor before a message box can open.
    DeliveryCustomerCheck result;
    {
        const WaitCursor busy;
        result = CheckDeliveryCustomer(number, password);
    }
    QString messageKey;
    // Only an accepted customer enters the list, and it is stored only when OK collects the list.
    // A new result value needs its own case, or the message would be looked up under an empty key.
    switch (result) {
    case DeliveryCustomerCheck::Accepted:
        ui->LieferListe->addItem(DeliveryCustomerEntry(QString::number(number), name));
        return;
    case DeliveryCustomerCheck::NoLogin:
        messageKey = u"CONFIG_MSG13"_s;
        break;
    case DeliveryCustomerCheck::Unreachable:
        messageKey = u"CONFIG_MSG14"_s;
        break;
    case DeliveryCustomerCheck::Refused:
        messageKey = u"CONFIG_MSG15"_s;
        break;
    case DeliveryCustomerCheck::BadAnswer:
        messageKey = u"CONFIG_MSG16"_s;
        break;
    }
    MessageBox::warning(GetTranslation(u"CONFIG_CAPTION"_s), GetTranslation(messageKey));
}

void TKonfigurationNORVA::LieferListeDblClick()
{
    if (!m_widgets->ensure())
        return;
    if (MessageBox::show(
            MessageBox::Icon::Question, QString(), GetTranslation(u"CONFIG_MSG10"_s), MessageBox::Yes | MessageBox::No)
        != MessageBox::Yes)
        return;
    // currentRow is -1 when no row is current. takeItem hands the item over to the caller, so it
    // has to be deleted here.
    const int row = ui->LieferListe->currentRow();
    if (row >= 0)
        delete ui->LieferListe->takeItem(row);
}

void TKonfigurationNORVA::BTModemClick()
{
    if (!m_widgets->ensure())
        return;
    try {
        if (const auto entry = ChooseDialUpEntry())
            ui->OModem->setText(*entry);
    } catch (const IoError &error) {
        MessageBox::error(GetTranslation(u"CONFIG_CAPTION"_s), error.message());
    }
}

void TKonfigurationNORVA::CB_ConnectionViaChange()
{
    if (!m_widgets->ensure())
        return;
    const QString text = ui->CB_ConnectionVia->currentText();
    // The choice is recognised by its translated text. A text that is neither of the two, such as
    // the empty one while the list is being refilled, changes nothing.
    const bool dialUp = text == GetTranslation(u"CONFIG_CB0102"_s);
    if (!dialUp && text != GetTranslation(u"CONFIG_CB0101"_s))
        return;
    if (dialUp)
        ui->Label015->setText(GetTranslation(u"CONFIG_LBL015"_s));
    ui->Label015->setVisible(dialUp);
    ui->OModem->setVisible(dialUp);
    ui->BTModem->setVisible(dialUp);
}

void TKonfigurationNORVA::BTClearCFCacheClick()
{
    m_clearCFCache->GetTranslations();
    m_clearCFCache->exec();
    // Loads the stored settings again, so input not yet saved with OK is replaced by them.
    FormActivate();
}

void TKonfigurationNORVA::BTDataReorgClick()
{
    // No GetTranslations call is needed before this, as TDataReorg translates itself each time it
    // is shown.
    m_dataReorg->exec();
    FormActivate();
}
