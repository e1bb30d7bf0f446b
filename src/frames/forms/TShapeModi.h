#pragma once

#include <QDialog>

#include <memory>

class TIniFile;
namespace Ui {
class TShapeModi;
}

// What the shape modification hands back: when accepted, the changed shape
// (storage form), the new box and the sizing the operator applied.
struct ShapeSizerResult
{
    bool accepted = false;
    QString ShapeDataOMA;
    double BoxingA = 0, BoxingB = 0;
    int SizingMode = 0;
    double NewSizeUpper = 0, NewSizeLower = 0, NewSizeNasahl = 0, NewSizeTemporal = 0;
};

// The order's shape enlarged, reduced or turned in the control library's
// shape sizer. The sizer is created by class id from the registry file on
// the first show; where it cannot be made the dialog says so and answers
// Cancel.
class TShapeModi : public QDialog
{
    Q_OBJECT

public:
    // ini: where MAIN/FLIPSIDES is read; registryPath empty: the default
    // registry file.
    explicit TShapeModi(const TIniFile *ini = nullptr, const QString &registryPath = {}, QWidget *parent = nullptr);
    ~TShapeModi() override;

    // In: the shape and box handed to the sizer. Out after OK: the changed ones.
    QString ShapeDataOMA;
    double BoxingA = 0, BoxingB = 0;
    // Out after OK.
    int SizingMode = 0;
    double NewSizeUpper = 0, NewSizeLower = 0, NewSizeNasahl = 0, NewSizeTemporal = 0;

    // Sets the in fields, shows the dialog modally and gives what came back.
    ShapeSizerResult Modify(const QString &shapeDataOMA, double boxingA, double boxingB);

    void GetTranslations();
    void ConfirmChangesClick();

    int exec() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    bool ensureControl();
    void failed(const QString &detail);

    std::unique_ptr<Ui::TShapeModi> ui;
    const TIniFile *m_ini;
    QString m_registryPath;
};
