/*
 * Lays out the order list in units of 1/96 inch and lets the painter scale them to the printer's
 * resolution. Paint derives the bands per page from the printer's page, then draws title, bands
 * and footer page by page; paintBand hands the lines of each side to paintSide. WritePdf and
 * Preview prepare a QPrinter and leave the drawing to Paint, which Preview calls for each paint
 * request of its dialog. The page has to be set up before Paint, which measures the printer as it
 * finds it.
 */
#include "TAuftragsliste.h"

#include "MessageBox.h"
#include "Translations.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>

using namespace Qt::StringLiterals;

namespace {

// The layout in pixels of 96 per inch, scaled to the printer's resolution.
constexpr double kUnit = 96.0;
constexpr double kHeaderHeight = 48;
constexpr double kFooterHeight = 24;
constexpr double kLineHeight = 18;
constexpr double kOptionLineHeight = 16;
// Three text lines (order, right, left), two option lines and 8 of space: 3 * 18 + 2 * 16 + 8 =
// 94. paintBand places its lines by the same heights, so a line added there must be counted here.
constexpr double kBandHeight = 3 * kLineHeight + 2 * kOptionLineHeight + 8;

QFont arial(double pixels, bool bold = false)
{
    QFont font(u"Arial"_s);
    // The size is in pixels because the painter's scale enlarges it; a point size would be
    // converted with the printer's resolution and then scaled a second time.
    font.setPixelSize(int(pixels));
    font.setBold(bold);
    return font;
}

struct Column
{
    double x, width;
    Qt::Alignment align = Qt::AlignLeft;
};

// Shortens the value with an ellipsis to the column's width, measured in the painter's current
// font, so the font has to be set before the call.
void text(QPainter &painter, double y, double height, const Column &column, const QString &value)
{
    const QRectF box(column.x, y, column.width, height);
    const QString shown = QFontMetricsF(painter.font()).elidedText(value, Qt::ElideRight, column.width);
    painter.drawText(box, int(column.align | Qt::AlignVCenter), shown);
}

// Printable height in layout units: at 600 dots per inch, 277 mm are about 6543 pixels, and 6543 *
// 96 / 600 gives about 1047.
double pageHeight(QPrinter &printer)
{
    return printer.pageRect(QPrinter::DevicePixel).height() * kUnit / printer.resolution();
}

double pageWidth(QPrinter &printer)
{
    return printer.pageRect(QPrinter::DevicePixel).width() * kUnit / printer.resolution();
}

int bandsPerPage(QPrinter &printer)
{
    // On A4 with 10 mm margins, (1047 - 48 - 24) / 94 is about 10.4, so 10 bands. The minimum of 1
    // keeps PageCount from dividing by zero on a very low page.
    return qMax(1, int((pageHeight(printer) - kHeaderHeight - kFooterHeight) / kBandHeight));
}

void paintSide(QPainter &painter, double y, double width, const QString &letter, const OrderListReport::Side &side)
{
    painter.setFont(arial(13));
    // Columns and values are matched by index, so both arrays must keep the same order and the
    // length of seven.
    const Column columns[] = {{0, 16},
                              {20, width * 0.36},
                              {width * 0.40, 50},
                              {width * 0.48, 70, Qt::AlignRight},
                              {width * 0.60, 70, Qt::AlignRight},
                              {width * 0.72, 50, Qt::AlignRight},
                              {width * 0.82, 70, Qt::AlignRight}};
    const QString values[] = {letter,        side.lens, side.diameter, side.sphere,
                              side.cylinder, side.axis, side.addition};
    for (int i = 0; i < 7; ++i)
        text(painter, y, kLineHeight, columns[i], values[i]);
    painter.setFont(arial(11));
    const double optionWidth = (width - 20) / 5;
    // The line is divided into five equal places; options after the fifth are not printed.
    for (int i = 0; i < side.options.size() && i < 5; ++i)
        text(painter, y + kLineHeight, kOptionLineHeight, {20 + i * optionWidth, optionWidth - 6}, side.options[i]);
}

void paintBand(QPainter &painter, double y, double width, const OrderListReport::Row &row)
{
    painter.setFont(arial(13, true));
    text(painter, y, kLineHeight, {0, width * 0.12}, QString::number(row.orderNumber));
    painter.setFont(arial(13));
    text(painter, y, kLineHeight, {width * 0.14, width * 0.22}, row.commission);
    text(painter, y, kLineHeight, {width * 0.38, width * 0.46}, row.commissionText);
    text(painter, y, kLineHeight, {width * 0.86, width * 0.14, Qt::AlignRight}, row.date);
    paintSide(painter, y + kLineHeight, width, u"R"_s, row.right);
    paintSide(painter, y + 2 * kLineHeight + kOptionLineHeight, width, u"L"_s, row.left);
    const double bottom = y + kBandHeight - 3;
    painter.drawLine(QPointF(0, bottom), QPointF(width, bottom));
}

} // namespace

TAuftragsliste::TAuftragsliste(QObject *parent)
    : QObject(parent)
{
    setObjectName(u"TAuftragsliste"_s);
}

void TAuftragsliste::SetUpPage(QPrinter &printer)
{
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                                      QPageLayout::Millimeter));
}

int TAuftragsliste::PageCount(QPrinter &printer, int rowCount)
{
    const int perPage = bandsPerPage(printer);
    // Rounds up: with 10 bands per page, 21 orders take (21 + 9) / 10 = 3 pages. An empty list
    // still takes one page, with title and footer only.
    return qMax(1, (rowCount + perPage - 1) / perPage);
}

bool TAuftragsliste::Paint(QPrinter &printer, const Rows &rows, QString *error)
{
    QPainter painter;
    if (!painter.begin(&printer)) {
        if (error) {
            *error = printer.outputFileName().isEmpty()
                         ? u"The printer "_s + printer.printerName() + u" cannot be started."_s
                         : u"The file "_s + printer.outputFileName() + u" cannot be written."_s;
        }
        return false;
    }
    const double scale = printer.resolution() / kUnit;
    painter.scale(scale, scale);
    const double width = pageWidth(printer);
    const double height = pageHeight(printer);
    const int perPage = bandsPerPage(printer);
    const int pages = PageCount(printer, int(rows.size()));
    const QString title = u"Auftragsliste"_s;
    for (int page = 0; page < pages; ++page) {
        // begin has already opened the first page, so a new one is asked for only from the second
        // on.
        if (page > 0 && !printer.newPage()) {
            if (error)
                *error = u"The printer's output ended on page "_s + QString::number(page + 1) + u'.';
            return false;
        }
        painter.setFont(arial(27));
        painter.drawText(QRectF(0, 0, width, kHeaderHeight - 8), int(Qt::AlignCenter), title);
        painter.drawLine(QPointF(0, kHeaderHeight - 4), QPointF(width, kHeaderHeight - 4));
        for (int i = page * perPage; i < qMin(int(rows.size()), (page + 1) * perPage); ++i)
            paintBand(painter, kHeaderHeight + (i - page * perPage) * kBandHeight, width, rows[i]);
        painter.setFont(arial(11));
        painter.drawText(QRectF(0, height - kFooterHeight, width, kFooterHeight), int(Qt::AlignRight | Qt::AlignBottom),
                         QString::number(page + 1) + u'/' + QString::number(pages));
    }
    // end is called here rather than left to the destructor because its result tells whether the
    // output was completed.
    if (!painter.end()) {
        if (error)
            *error = u"The printer's output could not be finished."_s;
        return false;
    }
    return true;
}

bool TAuftragsliste::WritePdf(const QString &path, const Rows &rows, QString *error)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    SetUpPage(printer);
    return Paint(printer, rows, error);
}

void TAuftragsliste::Preview(const Rows &rows, QWidget *parent)
{
    QPrinter printer(QPrinter::HighResolution);
    if (QPrinterInfo::defaultPrinter().isNull()) {
        // without a printer the preview's print writes a PDF file
        printer.setOutputFormat(QPrinter::PdfFormat);
        MessageBox::information(GetTranslation(u"MAIN_MSGCAP"_s), GetTranslation(u"PRINT_MSGNOPRINTER"_s));
    }
    SetUpPage(printer);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setObjectName(u"PrintPreview"_s);
    dialog.setWindowTitle(GetTranslation(u"PRINT_CAPTION2"_s));
    // The dialog asks for painting again when its page settings change, so Paint works out the
    // layout anew from target. rows is captured by reference, which holds because exec returns
    // only once the dialog is closed.
    connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&rows](QPrinter *target) {
        QString error;
        if (!Paint(*target, rows, &error))
            MessageBox::error(GetTranslation(u"MAIN_MSGCAP"_s), GetTranslation(u"PRINT_MSGFAILED"_s) + u'\n' + error);
    });
    dialog.resize(900, 700);
    dialog.exec();
}
