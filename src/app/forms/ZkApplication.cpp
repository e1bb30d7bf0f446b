#include "ZkApplication.h"

#include "DbError.h"
#include "IoError.h"
#include "MessageBox.h"

#include <QBuffer>
#include <QFontDatabase>
#include <QImage>
#include <QImageReader>

using namespace Qt::StringLiterals;

namespace {

void report(const QString &text)
{
    MessageBox::error(u"ZK4Connect"_s, text);
}

} // namespace

ZkApplication::ZkApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
    // Qt reads the font database (fontconfig's settings and every installed
    // font) when the first widget measures its text, and loads its image
    // format plugins when it first reads a picture (the style's frame of a
    // group box), which makes the main window wait for both. Started here on
    // a thread of their own, they are read while the settings and the
    // databases are opened; a text measured before the fonts are done waits
    // for them under the font database's own lock.
    m_warmUp = std::async(std::launch::async, [] {
        QFontDatabase::families();
        QBuffer picture;
        picture.open(QIODevice::ReadWrite);
        QImage(1, 1, QImage::Format_ARGB32).save(&picture, "PNG");
        picture.seek(0);
        QImageReader(&picture, "png").read();
    });
}

ZkApplication::~ZkApplication()
{
    m_warmUp.wait();
}

bool ZkApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const DbError &error) {
        report(error.message());
    } catch (const IoError &error) {
        report(error.message());
    } catch (const std::exception &error) {
        report(QString::fromLocal8Bit(error.what()));
    }
    return false;
}
