/*
 * Builds the price dialog's labels on demand and keeps them in a hash by name, through which
 * callers reach them. label(), ensureWidgets(), setVisible() and showEvent() go through
 * m_widgets->ensure(), and makeWidgets() is the callback that does the building. Value and
 * currency labels start empty and are left to the caller, while showEvent() writes the translated
 * captions into Label001 to Label014 at each showing.
 */
#include "TPreisinformation.h"

#include "Translations.h"
#include "WidgetsWhenShown.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Pads to three digits, so 3 gives "003". This keeps the caption Label011 apart from the currency
// label Label11.
QString number(int n)
{
    return QString::number(n).rightJustified(3, u'0');
}

} // namespace

QLabel *TPreisinformation::add(const QString &name)
{
    // Made without a parent; the layout it is put into provides one once that layout is installed
    // on a widget.
    auto *l = new QLabel;
    l->setObjectName(name);
    m_labels.insert(name, l);
    return l;
}

TPreisinformation::TPreisinformation(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(u"TPreisinformation"_s);
    m_widgets = new WidgetsWhenShown(this, [this] { makeWidgets(); });
}

QLabel *TPreisinformation::label(const QString &name) const
{
    m_widgets->ensure();
    // A name that was not added gives nullptr.
    return m_labels.value(name);
}

bool TPreisinformation::ensureWidgets()
{
    return m_widgets->ensure();
}

void TPreisinformation::setVisible(bool visible)
{
    // before Qt's first showing, which then lays the widgets out
    if (visible)
        m_widgets->ensure();
    QDialog::setVisible(visible);
}

void TPreisinformation::makeWidgets()
{
    auto *grid = new QGridLayout;
    grid->addWidget(add(u"Label27"_s), 0, 0);
    grid->addWidget(add(u"Label001"_s), 0, 1, 1, 2);
    grid->addWidget(add(u"Label002"_s), 0, 3, 1, 2);
    // rows: title, right value, currency, left value, currency
    QStringList rows = {u"Glas"_s};
    for (int slot = 1; slot <= 6; ++slot)
        rows.append(u"Zu"_s + QString::number(slot));
    rows << u"Farb"_s << u"Ges"_s;
    int currency = 11;
    // Row 0 (Glas) gets caption Label003, values RGlas and LGlas and currencies Label11 and
    // Label12; row 7 (Farb) gets Label010, Label25 and Label26. The grid row is i + 1 because the
    // headings fill row 0.
    for (int i = 0; i < rows.size(); ++i) {
        const int title = i < 8 ? 3 + i : 11;
        grid->addWidget(add(u"Label"_s + number(title)), i + 1, 0);
        for (int side = 0; side < 2; ++side) {
            QLabel *value = add((side == 0 ? u"R"_s : u"L"_s) + rows[i]);
            value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // Side 0 takes columns 1 and 2, side 1 columns 3 and 4, each pair under a heading that
            // spans both.
            grid->addWidget(value, i + 1, 1 + side * 2);
            // the totals' currency labels are Label1 and Label4, the rows' Label11 to Label26
            const QString currencyLabel = i < 8 ? u"Label"_s + QString::number(currency++)
                                                : (side == 0 ? u"Label1"_s : u"Label4"_s);
            grid->addWidget(add(currencyLabel), i + 1, 2 + side * 2);
        }
    }
    Panel3 = new QWidget;
    Panel3->setObjectName(u"Panel3"_s);
    auto *complete = new QHBoxLayout(Panel3);
    complete->addWidget(add(u"Label013"_s));
    complete->addWidget(add(u"LKomplettbrille"_s));
    complete->addWidget(add(u"Label29"_s));
    Panel4 = new QWidget;
    Panel4->setObjectName(u"Panel4"_s);
    auto *total = new QHBoxLayout(Panel4);
    total->addWidget(add(u"Label014"_s));
    total->addWidget(add(u"LCompleteprice"_s));
    total->addWidget(add(u"Label30"_s));
    OK = new QPushButton;
    OK->setObjectName(u"OK"_s);
    // Keeps the Enter key from pressing the button as the dialog's default.
    OK->setAutoDefault(false);
    connect(OK, &QPushButton::clicked, this, &QDialog::accept);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(Panel3);
    layout->addWidget(Panel4);
    layout->addWidget(add(u"Label012"_s));
    layout->addWidget(OK);
}

void TPreisinformation::showEvent(QShowEvent *event)
{
    // Without the widgets OK is null, so the texts are skipped and only the base class handles the
    // event.
    if (!m_widgets->ensure()) {
        QDialog::showEvent(event);
        return;
    }
    setWindowTitle(GetTranslation(u"PRICES_CAPTION"_s));
    for (int n = 1; n <= 14; ++n) {
        if (QLabel *l = m_labels.value(u"Label"_s + number(n)))
            l->setText(GetTranslation(u"PRICES_LBL"_s + number(n)));
    }
    OK->setText(GetTranslation(u"PRICES_BT01"_s));
    QDialog::showEvent(event);
}
