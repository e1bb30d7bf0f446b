#pragma once

#include "FrameTrace.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>

class TIniFile;
class WidgetsWhenShown;
namespace Ui {
class TFrameData;
}

// The name of a traced frame and where to store it. Each showing starts
// empty, and any way of closing other than "Speichern" (the close box
// too) answers as cancelled, so a new trace never takes the previous
// frame's name. Its widgets are made when it is first shown or first
// needed.
class TFrameData : public QDialog
{
    Q_OBJECT

public:
    // section: the workstation's INI section, which keeps the OMA folder.
    TFrameData(TIniFile *ini, const QString &section, QWidget *parent = nullptr);
    ~TFrameData() override;

    // Makes the widgets unless made; true when they are there.
    bool ensureWidgets();
    void setVisible(bool visible) override;

    QString Fassungsname, Fassungsmodell, Groesse, Fassungskommentar, FrameMaterial, OMAPath;

    // Chooses a folder starting at the one given; empty when not confirmed.
    std::function<QString(QWidget *parent, const QString &start)> pickFolder;

    // Shows the dialog modally; nothing when it was cancelled.
    std::optional<FrameDataAnswer> ask();

    void FormShow();
    void GetTranslations();
    void CheckBox2Click(bool checked);
    void BTSaveClick();
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void makeWidgets();
    void clearResults();

    std::unique_ptr<Ui::TFrameData> ui;
    WidgetsWhenShown *m_widgets;
    TIniFile *m_ini;
    QString m_section;
};
