#pragma once

#include <QPixmap>

// The small pictures built into the program's forms, drawn at run time.
namespace Pictures {

QPixmap completeSpectacles(); // ImgCF
QPixmap shapeWithEdging();    // ImgShapeWRE
QPixmap shapeWithoutEdging(); // ImgShapeWORE
QPixmap stock();              // ImageStock
QPixmap digitizedShape();     // ImgDigitizedShape
QPixmap calculation();        // ImgCalc
QPixmap info();               // Image1
// The splash window's left picture.
QPixmap splash(const QSize &size);

} // namespace Pictures
