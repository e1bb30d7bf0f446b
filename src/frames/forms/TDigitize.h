#pragma once

#include "DigitizerShape.h"

#include <QDialog>

#include <functional>
#include <memory>

class QButtonGroup;
class TIniFile;
class WidgetsWhenShown;
namespace Ui {
class TDigitize;
}

// What the digitizer hands back: when hasShape, the drawn outline as 360
// radii per side at whole degrees (entries 0 to 359 of 1001, in mm about
// the box centre), the box, the bridge and the PD and height presets.
struct DigitizeResult
{
    bool hasShape = false;
    ShapeTable Shape_R;
    ShapeTable Shape_L;
    double Boxing_A = 0, Boxing_B = 0, Boxing_Steg = 0;
    double R_PD = 0, L_PD = 0, R_H = 0, L_H = 0;
};

// A frame outline drawn with the mouse or a tablet, taken over with the
// box entered beside it. Every show starts afresh. Its widgets are made when
// it is first shown or first needed (ensureWidgets()).
class TDigitize : public QDialog
{
    Q_OBJECT

public:
    // ini: where MAIN/NOPDAUTO is read (none: the presets are always made).
    explicit TDigitize(const TIniFile *ini = nullptr, QWidget *parent = nullptr);
    ~TDigitize() override;

    // Shows the dialog modally; the outline taken over, hasShape false when none.
    DigitizeResult Digitize();
    const DigitizeResult &result() const { return m_result; }
    const DigitizerCapture &capture() const { return m_capture; }
    // The picture the paint box shows.
    const QImage &picture() const;

    // Makes the widgets unless made; true when they are there.
    bool ensureWidgets();
    void setVisible(bool visible) override;

    void GetTranslations();
    void BTSaveClick();
    void BTNewClick();
    void BTCancelClick();
    void BoxingEDExit();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void makeWidgets();
    void FormShow();
    void reset();
    void Image1MouseDown(QPoint at);
    void Image1MouseMove(QPoint at);
    void Image1MouseUp();
    void drawOutline();
    void showQuality();

    std::unique_ptr<Ui::TDigitize> ui;
    const TIniFile *m_ini;
    QButtonGroup *m_side;
    QButtonGroup *m_interpolation;
    WidgetsWhenShown *m_widgets;
    DigitizerCapture m_capture;
    DigitizeResult m_result;
    int m_qualityLevel = -1;
};
