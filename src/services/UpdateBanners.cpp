/*
 * Takes the supplier's marketing answer apart, stores each banner's picture as JPEG and bitmap in
 * the brand folder, and keeps the list that the update check rotates through. load() builds a new
 * list and swaps it in at the end; current() and next() then walk it with a position counted from
 * 1.
 */
#include "UpdateBanners.h"

#include "Helpers.h"
#include "Paths.h"
#include "SafeXml.h"
#include "UpdateHelpers.h"

#include <QBuffer>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QSaveFile>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

// True only when every byte was written and the file was committed; otherwise QSaveFile leaves
// nothing new at the path.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

// The picture of one banner, written as the supplier sent it and as a
// bitmap; the bitmap's path, or empty with the reason.
QString storePicture(const QString &folder, const QString &name, const QString &content, QString *problem)
{
    // a picture of its own kind only: the brand folder also holds the
    // catalogue and the lists of the program
    const QString lower = name.toLower();
    if (!IsBareFileName(name) || !(lower.endsWith(u".jpg"_s) || lower.endsWith(u".jpeg"_s))) {
        *problem = u"Banner \"%1\" refused: not the bare name of a JPEG file."_s.arg(name);
        return {};
    }
    const QString path = QDir(folder).filePath(name);
    const QString bitmap = path + u".bmp"_s;
    // Earlier files of this name go first, so a banner that fails below cannot leave its old
    // picture to be taken for the new one.
    DeleteFileSafe(path);
    DeleteFileSafe(bitmap);
    QByteArray bytes;
    if (!DecodeBase64Strictly(content, &bytes)) {
        *problem = u"Banner %1: its content is not Base64."_s.arg(name);
        return {};
    }
    QDir().mkpath(folder);
    if (!writeFile(path, bytes)) {
        *problem = u"Banner %1 cannot be written to %2."_s.arg(name, folder);
        return {};
    }
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "jpeg");
    // Keeps the reader to the JPEG format named above instead of letting it pick another one from
    // the content.
    reader.setDecideFormatFromContent(false);
    const QImage picture = reader.read();
    if (picture.isNull()) {
        *problem = u"Banner %1 is not a JPEG picture: %2"_s.arg(name, reader.errorString());
        DeleteFileSafe(path);
        return {};
    }
    if (!picture.save(bitmap, "BMP")) {
        *problem = u"Banner %1 cannot be saved as %2."_s.arg(name, bitmap);
        return {};
    }
    return bitmap;
}

} // namespace

QString BannerLink(const QString &url)
{
    const QUrl link(url.trimmed(), QUrl::StrictMode);
    const QString scheme = link.scheme().toLower();
    if (!link.isValid() || (scheme != u"http"_s && scheme != u"https"_s) || link.host().isEmpty())
        return {};
    return link.toString();
}

bool UpdateBanners::load(const QString &answer, const QString &folder, QStringList *problems)
{
    QDomDocument document;
    QString error;
    // An empty answer returns false without a problem entry; only unreadable XML is reported.
    if (answer.isEmpty() || !ParseXmlSafely(answer.toUtf8(), document, &error)) {
        if (!answer.isEmpty() && problems)
            problems->append(u"The banner answer is no XML: "_s + error);
        return false;
    }
    const QDomElement files = FindNodeByName(document, u"files"_s);
    if (files.isNull())
        return false;

    QList<TDisplayList> list;
    int children = 0;
    for (QDomElement child = files.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        // Counts the children, not the banners accepted: with a limit of 100 the 101st child ends
        // the loop even if earlier ones were refused.
        if (++children > MaxBanners) {
            if (problems)
                problems->append(u"Only the first %1 banners are shown."_s.arg(MaxBanners));
            break;
        }
        QString problem;
        const QString bitmap = storePicture(folder, GetNodeText(FindNodeByName(child, u"filename"_s)).trimmed(),
            GetNodeText(FindNodeByName(child, u"content"_s)), &problem);
        if (bitmap.isEmpty()) {
            if (problems)
                problems->append(problem);
            continue;
        }
        list.append({ bitmap, BannerLink(GetNodeText(FindNodeByName(child, u"URL"_s))) });
    }
    // Replaces the list even when no banner was usable; current() then returns null.
    m_list = list;
    m_pos = 1;
    return true;
}

const TDisplayList *UpdateBanners::current()
{
    if (m_list.isEmpty())
        return nullptr;
    // next() leaves the position one past the end after the last banner: with three banners it
    // becomes 4 and is set back to 1 here. The returned pointer is valid only until load()
    // replaces the list.
    if (m_pos > m_list.size() || m_pos < 1)
        m_pos = 1;
    return &m_list[m_pos - 1];
}

const TDisplayList *UpdateBanners::next()
{
    // Moves on after choosing, so the first call after load() returns the first banner, the same
    // one current() gave.
    const TDisplayList *shown = current();
    if (shown)
        ++m_pos;
    return shown;
}
