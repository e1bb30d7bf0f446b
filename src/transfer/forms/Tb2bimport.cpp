/*
 * Runs one order import shortly after the dialog appears and then decides how the dialog ends.
 * showEvent starts Timer1, whose handler collects settings, connections and callbacks in a
 * context, runs B2bImportRun synchronously and keeps the result in m_lastResult. EndOfB2bRun turns
 * the mode, an ini setting and that result into one of three endings: wait for the button, close,
 * or end the program. m_running blocks a second run and keeps the dialog open meanwhile.
 */
#include "Tb2bimport.h"

#include "Init.h"
#include "Log.h"
#include "MemoLog.h"
#include "MessageBox.h"
#include "TIniFile.h"
#include "Translations.h"
#include "WidgetsWhenShown.h"
#include "ui_Tb2bimport.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QTimer>

using namespace Qt::StringLiterals;

Tb2bimport::Tb2bimport(DbConnection &orders, DbConnection &lensCatalogue, DbConnection &completeFrameCatalogue,
                       TIniFile *ini, QWidget *parent)
    : QDialog(parent),
      ui(std::make_unique<Ui::Tb2bimport>()),
      m_orders(orders),
      m_lensCatalogue(lensCatalogue),
      m_completeFrameCatalogue(completeFrameCatalogue),
      m_ini(ini)
{
    setObjectName(u"Tb2bimport"_s);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(u"Timer1"_s);
    Timer1->setInterval(1000);
    // One shot for one showing: the second's delay lets the dialog appear before the import
    // occupies the thread.
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, &Tb2bimport::Timer1Timer);
    m_widgets = new WidgetsWhenShown(this, [this] { makeWidgets(); });
}

bool Tb2bimport::ensureWidgets()
{
    return m_widgets->ensure();
}

void Tb2bimport::setVisible(bool visible)
{
    // before Qt's first showing, which then lays the widgets out
    if (visible)
        m_widgets->ensure();
    QDialog::setVisible(visible);
}

void Tb2bimport::makeWidgets()
{
    ui->setupUi(this);
    connect(ui->BitBtn2, &QPushButton::clicked, this, &Tb2bimport::BitBtn2Click);
}

Tb2bimport::~Tb2bimport() = default;

void Tb2bimport::showEvent(QShowEvent *event)
{
    Timer1->start();
    setWindowTitle(GetTranslation(u"B2BIMP_CAPTION"_s));
    if (m_widgets->ensure()) {
        // The button stays disabled until a run ends with WaitForClose; the other endings close
        // the dialog themselves.
        ui->BitBtn2->setEnabled(false);
        ui->BitBtn2->setText(GetTranslation(u"B2BIMP_BT01"_s));
    }
    QDialog::showEvent(event);
}

void Tb2bimport::Timer1Timer()
{
    Timer1->stop();
    if (m_running)
        return;
    m_running = true;
    B2bImportRun::Context context;
    context.orders = &m_orders;
    context.lensCatalogue = &m_lensCatalogue;
    context.completeFrameCatalogue = &m_completeFrameCatalogue;
    context.ini = m_ini;
    context.modus = Modus;
    context.arguments = arguments;
    context.logPath = Init::ProgramDir + Init::LogFileName;
    context.logEnabled = Init::DebugMode;
    context.itemSettings.configName = Init::ConfigName;
    context.itemSettings.activeSupplier = Init::ActiveSupplier;
    // Without an ini the default "0" is used, the same as for a missing entry.
    context.itemSettings.nameOrder =
        m_ini ? m_ini->ReadString(u"MAIN"_s, u"B2BIMP_NAME"_s, u"0"_s) : u"0"_s;
    context.itemSettings.today = QDate::currentDate().toString(u"dd.MM.yyyy"_s);
    context.itemSettings.tr = [](const QString &key) { return GetTranslation(key); };
    context.memoLine = [this](const QString &text) {
        // If the widgets cannot be made, the line is dropped and the import goes on.
        if (m_widgets->ensure())
            AddTimestampedMemoLine(text, ui->Memo1);
    };
    context.completeFrame = completeFrame;
    // Keeps the window painting during a long import; user input is held back until later.
    context.keepAlive = [] { QApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
    m_lastResult = B2bImportRun(context).run();
    m_running = false;

    const QString importMode =
        m_ini ? m_ini->ReadString(u"MAIN"_s, u"B2BIMPORTMODE"_s, u"UNKNOWN"_s) : u"UNKNOWN"_s;
    // m_running is already false here, so accept() and closing by the operator work in the endings
    // below.
    const B2bRunEnd end = EndOfB2bRun(Modus, importMode, m_lastResult);
    switch (end.action) {
    case B2bRunEnd::Action::WaitForClose:
        if (m_widgets->ensure())
            ui->BitBtn2->setEnabled(true);
        break;
    case B2bRunEnd::Action::Close:
        accept();
        break;
    case B2bRunEnd::Action::EndProgram: {
        MessageBox::information(QString(), u"Import done."_s);
        // The result file is written after the operator has confirmed the message and before
        // endProgram is called. A failure is logged but does not stop the ending.
        if (!WriteIntegrationResult(end.exitCode))
            WriteLogAlways(u"b2bimport"_s, u"ClientSend.Res could not be written in "_s + IntegrationResultPath());
        WriteLogLine(context.logPath, u"Closing ZK4 Connect (%1)"_s.arg(end.exitCode), context.logEnabled,
                     u"b2bimport"_s);
        // The dialog is closed first and endProgram comes last, because that callback ends the
        // program with the exit code.
        accept();
        if (endProgram)
            endProgram(end.exitCode);
        break;
    }
    }
}

void Tb2bimport::BitBtn2Click()
{
    accept();
}

void Tb2bimport::closeEvent(QCloseEvent *event)
{
    if (m_running) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void Tb2bimport::reject()
{
    if (!m_running)
        QDialog::reject();
}
