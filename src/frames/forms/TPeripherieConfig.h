#pragma once

#include <QDialog>

#include <memory>

class TIniFile;
class WidgetsWhenShown;
namespace Ui {
class TPeripherieConfig;
}

// The tracer settings of this workstation: model, port, serial line and
// network address, kept in the INI section named after the computer. Its
// designer form is set up when the dialog is first shown or first used.
class TPeripherieConfig : public QDialog
{
    Q_OBJECT

public:
    // ini and section: where the settings live (normally Init::IniFile and
    // Init::ComputerName); programDir: where the tracer control's own
    // settings name the serial devices.
    TPeripherieConfig(TIniFile &ini, const QString &section, const QString &programDir, QWidget *parent = nullptr);
    ~TPeripherieConfig() override;

    void GetTranslations();
    void PortChange();
    void OKClick();
    void TracerHelpClick();
    void BtDeviceMgrClick();

    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void makeWidgets();
    void loadFields();

    std::unique_ptr<Ui::TPeripherieConfig> ui;
    TIniFile &m_ini;
    QString m_section;
    QString m_programDir;
    WidgetsWhenShown *m_widgets;
};
