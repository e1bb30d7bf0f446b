/*
 * A dialog that clears the parts of the complete-frame cache the operator ticks. Its controls are
 * made late: the constructor only registers makeWidgets, and showing the dialog has them made.
 * Code that touches a control therefore calls ensure first and gives up when that returns false.
 * Texts are looked up again at each show event.
 */
#include "TClearCFCache.h"
#include "ui_TClearCFCache.h"

#include "CFCacheClearing.h"
#include "DbError.h"
#include "FormTexts.h"
#include "MessageBox.h"
#include "Translations.h"
#include "WaitCursor.h"
#include "WidgetsWhenShown.h"

#include <QFontMetrics>
#include <QStyle>

using namespace Qt::StringLiterals;

TClearCFCache::TClearCFCache(DbConnection &completeFrame, QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::TClearCFCache>())
    , m_completeFrame(completeFrame)
{
    setObjectName(u"TClearCFCache"_s);
    m_widgets = new WidgetsWhenShown(this, [this] { makeWidgets(); });
}

bool TClearCFCache::ensureWidgets()
{
    return m_widgets->ensure();
}

void TClearCFCache::setVisible(bool visible)
{
    // before Qt's first showing, which then lays the widgets out
    if (visible)
        m_widgets->ensure();
    QDialog::setVisible(visible);
}

void TClearCFCache::makeWidgets()
{
    // setupUi creates the controls, so the connection can only follow it.
    ui->setupUi(this);
    connect(ui->BTDoClear, &QPushButton::clicked, this, &TClearCFCache::BTDoClearClick);
}

// Defined here, where the generated Ui class is complete, as the unique_ptr needs to delete it.
TClearCFCache::~TClearCFCache() = default;

// Measures in bold and adds four title bar heights for the buttons: a 200 pixel title with a 24
// pixel bar gives 296.
int TClearCFCache::TitleWidth(const QString &title) const
{
    QFont titleFont = font();
    titleFont.setBold(true);
    return QFontMetrics(titleFont).horizontalAdvance(title) + 4 * style()->pixelMetric(QStyle::PM_TitleBarHeight);
}

void TClearCFCache::showEvent(QShowEvent *event)
{
    GetTranslations();
    QDialog::showEvent(event);
}

void TClearCFCache::GetTranslations()
{
    const QString title = GetTranslation(u"CLEARCACHE_CAPTION"_s);
    setWindowTitle(title);
    // the window is as wide as its title, with room for the title bar's buttons
    setMinimumWidth(TitleWidth(title));
    if (!m_widgets->ensure())
        return;
    SetTranslatedTexts(this,
        {
            { u"CBClearFrames"_s, u"CLEARCACHE_CB01"_s },
            { u"CBClearGlasing"_s, u"CLEARCACHE_CB02"_s },
            { u"CBClearLensdata"_s, u"CLEARCACHE_CB03"_s },
            { u"BTDoClear"_s, u"CLEARCACHE_BT01"_s },
        });
}

void TClearCFCache::BTDoClearClick()
{
    if (!m_widgets->ensure())
        return;
    CFCacheClearOptions options;
    options.frameList = ui->CBClearFrames->isChecked();
    options.glazing = ui->CBClearGlasing->isChecked();
    options.lensData = ui->CBClearLensdata->isChecked();
    try {
        // The wait cursor lives only inside the try block, so it is gone before either message box
        // opens, also when ClearCFCache throws.
        const WaitCursor busy;
        ClearCFCache(options, m_completeFrame);
    } catch (const DbError &error) {
        MessageBox::error(GetTranslation(u"CLEARCACHE_CAPTION"_s), error.message());
        return;
    }
    MessageBox::show(MessageBox::Icon::Information, QString(), GetTranslation(u"CLEARCACHE_MSG01"_s));
}
