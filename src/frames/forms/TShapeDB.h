#pragma once

#include "FrameStore.h"
#include "SupplierShapes.h"

#include <QDialog>
#include <QImage>

#include <functional>
#include <memory>

class TIniFile;
class WidgetsWhenShown;
namespace Ui {
class TShapeDB;
}

// The supplier's standard shapes: one is chosen, drawn, its box may be
// changed, and it is taken over scaled to that box. Every show starts afresh.
class TShapeDB : public QDialog
{
    Q_OBJECT

public:
    // ini: where MAIN/NOPDAUTO is read; store: the frame files (default: the
    // program's).
    explicit TShapeDB(const TIniFile *ini = nullptr, std::function<FrameStore()> store = {}, QWidget *parent = nullptr);
    ~TShapeDB() override;

    // Results after a take-over (hasShape).
    bool hasShape = false;
    ShapeTable Shape_R = MakeShapeTable(1001), Shape_L = MakeShapeTable(1001);
    double Boxing_A = 0, Boxing_B = 0, Boxing_Steg = 0;
    double R_PD = 0, L_PD = 0, R_H = 0, L_H = 0;
    QString ShapeName;

    void GetTranslations();
    void ListBox1Click();
    void UebernehmenClick();
    // Draws the chosen shape at the zoom of the track bar.
    void Rechnen();
    const QImage &drawing() const { return m_image; }

    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    void showValues();

    std::unique_ptr<Ui::TShapeDB> ui;
    const TIniFile *m_ini;
    std::function<FrameStore()> m_makeStore;
    FrameStore m_store;
    QString m_shapeDataOMA;
    QImage m_image;
    WidgetsWhenShown *m_widgets;
};
