/*
 * Deletes a whole set of orders by status, chosen from a combo box the operator can also type
 * into. Each showing fills the texts through GetTranslations and then empties the choice. A click
 * on OK asks for confirmation, maps the text to a set with choice(), runs the deletion and calls
 * the callback given to the constructor; the dialog is not closed by this.
 */
#include "TLoeschen.h"

#include "ChoiceSentence.h"
#include "DbError.h"
#include "Init.h"
#include "MessageBox.h"
#include "Schema.h"
#include "Translations.h"
#include "WidgetsWhenShown.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;

TLoeschen::TLoeschen(DbConnection &orders, std::function<void()> reCalc, QWidget *parent)
    : QDialog(parent)
    , m_orders(orders)
    , m_reCalc(std::move(reCalc))
{
    setObjectName(u"TLoeschen"_s);
    setWindowTitle(u"Löschen"_s);
    m_widgets = new WidgetsWhenShown(this, [this] { makeWidgets(); });
}

void TLoeschen::setVisible(bool visible)
{
    // before Qt's first showing, which then lays the widgets out
    if (visible)
        m_widgets->ensure();
    QDialog::setVisible(visible);
}

void TLoeschen::makeWidgets()
{
    // the operator may type the set's name
    const ChoiceSentence controls = MakeChoiceSentence(this, true);
    Label1 = controls.Label1;
    ComboBox1 = controls.ComboBox1;
    Label2 = controls.Label2;
    OK = controls.OK;
    Abbruch = controls.Abbruch;
    // Otherwise Enter would add the typed text to the list as a further item.
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    connect(OK, &QPushButton::clicked, this, &TLoeschen::BitBtn1Click);
}

void TLoeschen::GetTranslations()
{
    // Set ahead of the check, so the title is translated even when the widgets cannot be made.
    setWindowTitle(GetTranslation(u"DELETE_CAPTION"_s));
    if (!m_widgets->ensure())
        return;
    Label1->setText(GetTranslation(u"DELETE_LBL001"_s));
    Label2->setText(GetTranslation(u"DELETE_LBL002"_s));
    OK->setText(GetTranslation(u"DELETE_BT01"_s));
    Abbruch->setText(GetTranslation(u"DELETE_BT02"_s));
    // Cleared first, so that repeated calls do not pile up duplicates; this also drops the current
    // choice.
    ComboBox1->clear();
    ComboBox1->addItems({GetTranslation(u"DELETE_CB01"_s), GetTranslation(u"DELETE_CB02"_s),
                         GetTranslation(u"DELETE_CB03"_s), GetTranslation(u"DELETE_CB04"_s)});
}

void TLoeschen::showEvent(QShowEvent *event)
{
    GetTranslations();
    if (!m_widgets->ensure()) {
        QDialog::showEvent(event);
        return;
    }
    // Must follow GetTranslations, because refilling the list can make its first item current and
    // a set would then be preselected.
    ComboBox1->setCurrentIndex(-1);
    ComboBox1->setEditText(QString());
    QDialog::showEvent(event);
}

StatusDeletion::Choice TLoeschen::choice() const
{
    using StatusDeletion::Choice;
    // ComboBox1 is still null until the widgets are made.
    if (!m_widgets->made())
        return Choice::Unknown;
    // The text is compared, not the index, so a typed name works as well as a picked one. It must
    // match a translation exactly, including case.
    const QString text = ComboBox1->currentText();
    const std::pair<const char *, Choice> sets[] = {{"DELETE_CB01", Choice::Open},
                                                     {"DELETE_CB02", Choice::Sent},
                                                     {"DELETE_CB03", Choice::Printed},
                                                     {"DELETE_CB04", Choice::All}};
    for (const auto &[key, set] : sets) {
        if (text == GetTranslation(QLatin1String(key)))
            return set;
    }
    return Choice::Unknown;
}

void TLoeschen::BitBtn1Click()
{
    if (!m_widgets->ensure() || ComboBox1->currentText().isEmpty())
        return;
    if (!MessageBox::question(QString(), GetTranslation(u"DELETE_CONFIRM"_s), false))
        return;
    try {
        // The table is picked at the moment of the click, so a switch of ArchiveMode while the
        // dialog is open takes effect.
        StatusDeletion::DeleteOrders(m_orders, Init::ArchiveMode ? Schema::ArchiveTable : Schema::OrdersTable,
                                     choice());
    } catch (const DbError &error) {
        MessageBox::error(GetTranslation(u"MAIN_MSGCAP"_s), error.message());
    }
    // Reached after a reported DbError too. The check is needed because calling an empty
    // std::function throws.
    if (m_reCalc)
        m_reCalc();
}
