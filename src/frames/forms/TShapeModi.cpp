/*
 * Runs the shape sizer control in a modal dialog. Modify puts the shape and box into the public
 * fields and calls exec, which does not open the dialog unless the control can be created. The
 * show event then loads the fields into the control, and the confirm button reads the changed
 * values back into the same fields before it accepts. A com::ComError raised on the way is shown
 * as a warning and ends in a rejected dialog.
 */
#include "TShapeModi.h"
#include "ui_TShapeModi.h"

#include "ErrorInfo.h"
#include "FormTexts.h"
#include "Init.h"
#include "MessageBox.h"
#include "TIniFile.h"
#include "Translations.h"

#include <QShowEvent>
#include <QTimer>

using namespace Qt::StringLiterals;

TShapeModi::TShapeModi(const TIniFile *ini, const QString &registryPath, QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::TShapeModi>())
    , m_ini(ini)
    , m_registryPath(registryPath)
{
    ui->setupUi(this);
    connect(ui->ConfirmChanges, &QPushButton::clicked, this, &TShapeModi::ConfirmChangesClick);
    connect(ui->BtCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TShapeModi::~TShapeModi() = default;

void TShapeModi::GetTranslations()
{
    setWindowTitle(GetTranslation(u"SHAPESIZER_CAPTION"_s));
    SetTranslatedTexts(this, {{u"ConfirmChanges"_s, u"SHAPEMODI_BT01"_s}, {u"BtCancel"_s, u"SHAPEMODI_BT02"_s}});
}

void TShapeModi::failed(const QString &detail)
{
    MessageBox::show(MessageBox::Icon::Warning, windowTitle(),
                     GetTranslation(u"SHAPEMODI_MSG01"_s).append(u"\n\n"_s).append(detail));
}

bool TShapeModi::ensureControl()
{
    // Both exec and FormShow come through here, so a control that already exists is kept and not
    // created a second time.
    if (ui->TQVShapeSizer1->hasControl())
        return true;
    try {
        ui->TQVShapeSizer1->createControl(m_registryPath);
    } catch (const com::ComError &error) {
        // When exec gets here the dialog may never have been shown, so the caption that failed
        // uses as its message title has to be set first.
        GetTranslations();
        failed(error.toString());
        return false;
    }
    return ui->TQVShapeSizer1->hasControl();
}

int TShapeModi::exec()
{
    if (!ensureControl()) {
        // QDialog::exec is not reached on this path, so the result code is set by hand and
        // result() agrees with the return value.
        setResult(QDialog::Rejected);
        return QDialog::Rejected;
    }
    return QDialog::exec();
}

ShapeSizerResult TShapeModi::Modify(const QString &shapeDataOMA, double boxingA, double boxingB)
{
    ShapeDataOMA = shapeDataOMA;
    BoxingA = boxingA;
    BoxingB = boxingB;
    ShapeSizerResult result;
    // After a cancel the caller gets the defaults, accepted false and all numbers 0, not the shape
    // and box it passed in.
    if (exec() != QDialog::Accepted)
        return result;
    result.accepted = true;
    result.ShapeDataOMA = ShapeDataOMA;
    result.BoxingA = BoxingA;
    result.BoxingB = BoxingB;
    result.SizingMode = SizingMode;
    result.NewSizeUpper = NewSizeUpper;
    result.NewSizeLower = NewSizeLower;
    result.NewSizeNasahl = NewSizeNasahl;
    result.NewSizeTemporal = NewSizeTemporal;
    return result;
}

void TShapeModi::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored. Loading again then would overwrite the sizing in progress.
    if (!event->spontaneous())
        FormShow();
}

void TShapeModi::FormShow()
{
    GetTranslations();
    if (!ensureControl()) {
        // The dialog is still being shown here, so the rejection waits for the event loop and does
        // not close it from inside its own show event.
        QTimer::singleShot(0, this, &QDialog::reject);
        return;
    }
    const bool flip = m_ini && m_ini->ReadInteger(u"MAIN"_s, u"FLIPSIDES"_s, 0) == 1;
    try {
        calcandtrace::TQVShapeSizerSite &sizer = *ui->TQVShapeSizer1;
        sizer.setLanguageId(Init::LanguageId);
        sizer.setFlipSides(flip ? 1 : 0);
        sizer.setBoxingA(BoxingA);
        sizer.setBoxingB(BoxingB);
        sizer.setTracerBinary(ShapeDataOMA);
    } catch (const com::ComError &error) {
        failed(error.toString());
        QTimer::singleShot(0, this, &QDialog::reject);
    }
}

void TShapeModi::ConfirmChangesClick()
{
    // read into temporaries: a failing read leaves the caller's values
    try {
        const calcandtrace::TQVShapeSizerSite &sizer = *ui->TQVShapeSizer1;
        QString shape = sizer.TracerBinaryNew();
        const double a = sizer.BoxingANew();
        const double b = sizer.BoxingBNew();
        const int mode = sizer.SizingMode();
        const double upper = sizer.NewSizeUpper();
        const double lower = sizer.NewSizeLower();
        const double nasal = sizer.NewSizeNasahl();
        const double temporal = sizer.NewSizeTemporal();
        // All reads have succeeded by now, so the fields change together or not at all.
        ShapeDataOMA = std::move(shape);
        BoxingA = a;
        BoxingB = b;
        SizingMode = mode;
        NewSizeUpper = upper;
        NewSizeLower = lower;
        NewSizeNasahl = nasal;
        NewSizeTemporal = temporal;
    } catch (const com::ComError &error) {
        failed(error.toString());
        reject();
        return;
    }
    accept();
}
