#pragma once

#include "OrderListReport.h"

#include <QList>
#include <QObject>
#include <QString>

class QPrinter;
class QWidget;

// The printed list of orders: one routine paints it onto a printer (A4
// portrait, 10 mm margins): a title on every page, one band per order and
// the page number of the total at the foot. It is shown in the print
// preview, from which the operator prints it; the same routine writes a
// PDF file.
class TAuftragsliste : public QObject
{
    Q_OBJECT

public:
    using Rows = QList<OrderListReport::Row>;

    explicit TAuftragsliste(QObject *parent = nullptr);

    // Sets A4 portrait and the margins on the printer.
    static void SetUpPage(QPrinter &printer);
    // Paints the list; false with the reason when the printer's output
    // cannot be started (a file that cannot be written, a printer gone).
    static bool Paint(QPrinter &printer, const Rows &rows, QString *error);
    // The number of pages the list takes.
    static int PageCount(QPrinter &printer, int rowCount);

    // Writes the list as a PDF file; false with the reason when the file
    // cannot be written.
    static bool WritePdf(const QString &path, const Rows &rows, QString *error);

    // Shows the list in the print preview on the default printer (with no
    // printer set up, the operator is told so and the preview's print
    // writes a PDF file); returns when the preview is closed.
    void Preview(const Rows &rows, QWidget *parent);
};
