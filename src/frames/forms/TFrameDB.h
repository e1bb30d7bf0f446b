#pragma once

#include "FrameDBSearch.h"
#include "FrameStore.h"
#include "FrameTrace.h"

#include <QDialog>
#include <QHash>

#include <memory>
#include <optional>

class QCheckBox;
class QLineEdit;
class TFrameData;
class TIniFile;
class WidgetsWhenShown;
namespace Ui {
class TFrameDB;
}

// The frame database dialog: Modus 0 manages the database (search, look
// at, delete the shop's own frames), 1 chooses a frame for an order, 2 saves
// the order's shape as a new frame. The caller sets the public fields before
// the modal call and reads the chosen frame from them afterwards. Its
// designer form and the tracer's site are made when the dialog is first
// shown or first used.
class TFrameDB : public QDialog
{
    Q_OBJECT

public:
    // tracer: the tracer-driver control to host; none: the registered one.
    TFrameDB(TIniFile *ini, FrameStore store, std::unique_ptr<TracerControl> tracer = nullptr,
             QWidget *parent = nullptr);
    ~TFrameDB() override;

    int Modus = 0;
    bool ForKomplettbrille = false;
    QString ShapeData;
    QString ShapeDataOMA;
    QString Boxing_A, Boxing_B, Steg;
    bool DrillGrooved = false;
    QString Frametype;
    QString Fassungsname;

    // The database as last read; its roots stand for the two files.
    const FrameStore &store() const { return m_store; }

    // The drill grid by the names of its fields (DP1_R_X …) and milling
    // boxes (FR1 … FL6).
    QHash<QString, QString> drillEdits() const;
    void setDrillEdits(const QHash<QString, QString> &edits);
    QHash<QString, bool> slotSwitches() const;
    void setSlotSwitches(const QHash<QString, bool> &switches);
    QString materialText() const;
    // What the order entry puts into the material and name boxes before
    // showing; an unset name leaves the box's text as it is.
    void presetFields(const QString &material, bool materialEnabled, const std::optional<QString> &name,
                      bool nameEnabled);

    void FormShow();
    void GetTranslations();
    void ReadXML();
    void SuchenClick();
    void ListBox1Click();
    void FrameMaterialChange();
    void LoeschenClick();
    void UebernehmenClick();
    void CancelClick();
    void SpeichernClick();
    void CopyLeftClick();
    void CopyRightClick();
    void TrackBar1Change();
    void TraceItClick();
    void TqvQintraTraceEvent(int eventNo, const QString &eventText);

    TracerControl &tracer() const;
    TFrameData *frameData() const { return m_frameData; }
    void Draw();

    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void makeWidgets();
    QLineEdit *field(int hole, QChar side, const QString &axis) const;
    QCheckBox *millingBox(int hole, QChar side) const;
    QStringList materialCaptions() const;
    std::optional<FrameListRef> selectedLine() const;
    FrameDrillSide gridSide(QChar side) const;
    void showItemSide(const FrameDrillSide &holes, QChar side);
    void copyDrillPoints(QChar from, QChar to);
    void setPickList(class QComboBox *box, const QStringList &items);

    std::unique_ptr<Ui::TFrameDB> ui;
    void configureTracer();

    TIniFile *m_ini;
    FrameStore m_store;
    std::unique_ptr<TracerControl> m_tracer;
    TFrameData *m_frameData;
    std::unique_ptr<FrameTrace> m_trace;
    WidgetsWhenShown *m_widgets;
};
