#pragma once

class QFont;
class QWidget;

// Gives the widget the font when it is first shown instead of now. A text
// view lays its document out again at every change of its font, and that
// loads the font; a form made at the program's start whose view the
// operator may never open need not pay for it. A widget shown already gets
// the font at once.
void SetFontWhenShown(QWidget *widget, const QFont &font);
