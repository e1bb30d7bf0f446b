/*
 * Lets the operator pick a complaint remark and hands it back in EasyText: the selected line on
 * OK, nothing on Abbrechen. A showing goes through setVisible(), which has the widgets built, then
 * showEvent(), which decides on the reference fields and queues loadRemarks(). That replaces the
 * lines in the list if the request brings some.
 */
#include "TEasyRekla.h"

#include "EasyReklaList.h"
#include "WidgetsWhenShown.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TEasyRekla::TEasyRekla(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(u"TEasyRekla"_s);
    resize(480, 301);
    m_widgets = new WidgetsWhenShown(this, [this] { makeWidgets(); });
}

bool TEasyRekla::ensureWidgets()
{
    return m_widgets->ensure();
}

void TEasyRekla::setVisible(bool visible)
{
    // before Qt's first showing, which then lays the widgets out
    if (visible)
        m_widgets->ensure();
    QDialog::setVisible(visible);
}

void TEasyRekla::makeWidgets()
{
    ListBox1 = new QListWidget;
    ListBox1->setObjectName(u"ListBox1"_s);
    ListBox1->addItems(EasyReklaList::BuiltInRemarks());
    Label1 = new QLabel(u"Referenzauftrag"_s);
    Label1->setObjectName(u"Label1"_s);
    Edit1 = new QLineEdit;
    Edit1->setObjectName(u"Edit1"_s);
    BTOK = new QPushButton(u"OK"_s);
    BTOK->setObjectName(u"BTOK"_s);
    BTCancel = new QPushButton(u"Abbrechen"_s);
    BTCancel->setObjectName(u"BTCancel"_s);
    // A QPushButton in a QDialog is auto-default, so Enter in Edit1 would otherwise click one of
    // these.
    for (QPushButton *button : {BTOK, BTCancel})
        button->setAutoDefault(false);
    auto *reference = new QHBoxLayout;
    reference->addWidget(Label1);
    reference->addWidget(Edit1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BTOK);
    buttons->addWidget(BTCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ListBox1, 1);
    layout->addLayout(reference);
    layout->addLayout(buttons);
    // Hidden until showEvent() has asked OffersReferenceOrder(), which it does anew on each
    // showing.
    Label1->hide();
    Edit1->hide();
    connect(BTOK, &QPushButton::clicked, this, [this] {
        // The current item need not be selected, so both are checked; without a selected remark
        // EasyText becomes empty and the dialog is accepted all the same.
        const QListWidgetItem *item = ListBox1->currentItem();
        EasyText = item && item->isSelected() ? item->text() : QString();
        accept();
    });
    connect(BTCancel, &QPushButton::clicked, this, [this] {
        EasyText.clear();
        reject();
    });
}

void TEasyRekla::showEvent(QShowEvent *event)
{
    if (!m_widgets->ensure()) {
        QDialog::showEvent(event);
        return;
    }
    const bool reference = EasyReklaList::OffersReferenceOrder();
    Label1->setVisible(reference);
    Edit1->setVisible(reference);
    QDialog::showEvent(event);
    // asked once the window is up: the request keeps it alive meanwhile
    QTimer::singleShot(0, this, &TEasyRekla::loadRemarks);
}

void TEasyRekla::loadRemarks()
{
    if (!m_widgets->ensure())
        return;
    // a failed request keeps what the list showed
    if (const std::optional<QStringList> remarks = EasyReklaList::FetchRemarks()) {
        ListBox1->clear();
        ListBox1->addItems(*remarks);
    }
    // A failed request counts too; a call that returned early for want of widgets does not.
    ++m_requests;
}
