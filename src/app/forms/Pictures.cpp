/*
 * Draws 16 by 16 pixel icons and a splash picture in code with QPainter instead of loading image
 * files. An icon function passes a name and a drawing lambda to drawn, which looks in QPixmapCache
 * first and runs the lambda only on a miss. splash keeps its own cache entries, one per size asked
 * for. QPixmap needs the GUI application object, so these functions can be called only once it
 * exists.
 */
#include "Pictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>

using namespace Qt::StringLiterals;

namespace {

constexpr int kSize = 16;

template <typename Draw>
QPixmap drawnNow(Draw draw)
{
    QPixmap pixmap(kSize, kSize);
    // A new QPixmap holds undefined pixels; cleared to transparent, whatever the lambda leaves
    // unpainted lets the form's background through.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    return pixmap;
}

// Each picture is drawn once and then taken from Qt's pixmap cache: every
// row panel of the order list shows the same ones.
template <typename Draw>
QPixmap drawn(const QString &name, Draw draw)
{
    // The name alone tells the icons apart: two callers passing the same name would both get
    // whichever was drawn first. The cache may drop an entry when it is full, and the next call
    // then draws it again.
    const QString key = u"zk-picture-"_s + name;
    QPixmap cached;
    if (QPixmapCache::find(key, &cached))
        return cached;
    QPixmap pixmap = drawnNow(draw);
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

// The corner radii follow the box, so one outline serves both icons and splash: a 12 by 8 box gets
// corners 4.2 wide and 3.6 high.
QPainterPath lensShape(const QRectF &box)
{
    QPainterPath path;
    path.addRoundedRect(box, box.width() * 0.35, box.height() * 0.45);
    return path;
}

} // namespace

namespace Pictures {

QPixmap completeSpectacles()
{
    return drawn(u"completeSpectacles"_s, [](QPainter &p) {
        p.setPen(QPen(QColor(40, 40, 40), 1.5));
        p.drawEllipse(QRectF(1, 5, 6, 6));
        p.drawEllipse(QRectF(9, 5, 6, 6));
        p.drawLine(QPointF(7, 7), QPointF(9, 7));
    });
}

QPixmap shapeWithEdging()
{
    return drawn(u"shapeWithEdging"_s, [](QPainter &p) {
        p.setPen(QPen(QColor(0, 90, 170), 1.5));
        p.setBrush(QColor(170, 210, 240));
        p.drawPath(lensShape(QRectF(2, 4, 12, 8)));
    });
}

QPixmap shapeWithoutEdging()
{
    return drawn(u"shapeWithoutEdging"_s, [](QPainter &p) {
        p.setPen(QPen(QColor(0, 90, 170), 1.2, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawPath(lensShape(QRectF(2, 4, 12, 8)));
    });
}

QPixmap stock()
{
    return drawn(u"stock"_s, [](QPainter &p) {
        p.setPen(QPen(QColor(120, 80, 20), 1));
        p.setBrush(QColor(230, 190, 120));
        // Half coordinates put the 1 pixel pen on whole pixels; on whole coordinates antialiasing
        // would smear it over two.
        p.drawRect(QRectF(2.5, 4.5, 11, 9));
        p.drawLine(QPointF(2.5, 7.5), QPointF(13.5, 7.5));
    });
}

QPixmap digitizedShape()
{
    return drawn(u"digitizedShape"_s, [](QPainter &p) {
        p.setPen(QPen(QColor(0, 130, 60), 1.2));
        p.setBrush(Qt::NoBrush);
        p.drawPath(lensShape(QRectF(2, 4, 12, 8)));
        p.setBrush(QColor(0, 130, 60));
        // The dots sit at the middle of each edge of the lens box, x 2 to 14 and y 4 to 12.
        for (const QPointF &point : {QPointF(2, 8), QPointF(8, 4), QPointF(14, 8), QPointF(8, 12)})
            p.drawEllipse(point, 1.3, 1.3);
    });
}

QPixmap calculation()
{
    return drawn(u"calculation"_s, [](QPainter &p) {
        p.setPen(QPen(QColor(90, 90, 90), 1));
        p.setBrush(QColor(250, 250, 220));
        p.drawRect(QRectF(3.5, 1.5, 9, 13));
        p.setPen(QPen(QColor(200, 60, 20), 1.3));
        p.drawLine(QPointF(5, 5), QPointF(11, 5));
        p.drawLine(QPointF(5, 8), QPointF(11, 8));
        p.drawLine(QPointF(5, 11), QPointF(9, 11));
    });
}

QPixmap info()
{
    return drawn(u"info"_s, [](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(30, 100, 200));
        p.drawEllipse(QRectF(1, 1, 14, 14));
        p.setPen(QPen(Qt::white, 2));
        p.drawLine(QPointF(8, 7), QPointF(8, 12));
        p.drawPoint(QPointF(8, 4.2));
    });
}

QPixmap splash(const QSize &size)
{
    // painted once: the start-up's splash and the about window (made at
    // start as well) show the same picture
    const QString key = u"zk-splash-%1x%2"_s.arg(size.width()).arg(size.height());
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    pixmap = QPixmap(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(18, 62, 120));
    sky.setColorAt(1, QColor(120, 180, 230));
    p.fillRect(pixmap.rect(), sky);
    const QRectF lens(size.width() * 0.12, size.height() * 0.3, size.width() * 0.76, size.height() * 0.36);
    p.setPen(QPen(QColor(255, 255, 255, 200), 6));
    p.setBrush(QColor(255, 255, 255, 50));
    p.drawPath(lensShape(lens));
    p.setPen(QPen(QColor(255, 255, 255, 120), 2));
    p.drawLine(lens.center() - QPointF(lens.width() * 0.3, lens.height() * 0.2),
               lens.center() + QPointF(lens.width() * 0.1, -lens.height() * 0.35));
    // The painter has to release the pixmap before the cache takes its copy.
    p.end();
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

} // namespace Pictures
