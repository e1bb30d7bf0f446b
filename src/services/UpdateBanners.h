#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One information banner of the supplier: the picture file to show and the
// link it opens (empty for none; only http and https links are kept).
struct TDisplayList
{
    QString Filename;
    QString URL;
};

// The supplier's banners, shown one after the other in the update check.
// The list keeps its entries until an answer with a banner list replaces
// them.
class UpdateBanners
{
public:
    static constexpr int MaxBanners = 100;

    // Reads the supplier's marketing answer: the element "files" (at any
    // depth) holds one child per banner with "filename", "content" (a JPEG
    // picture as Base64) and "URL". Each picture is written to
    // folder/filename and saved as a bitmap beside it (filename + ".bmp"),
    // which the banner shows. A banner whose name is not the bare name of a
    // JPEG file (".jpg", ".jpeg") or whose content is no JPEG picture is
    // left out (problems say why).
    // False, with the list unchanged, when the answer has no "files".
    bool load(const QString &answer, const QString &folder, QStringList *problems = nullptr);

    int DisplayCount() const { return int(m_list.size()); }
    int DisplayPos() const { return m_pos; }
    const QList<TDisplayList> &DisplayList() const { return m_list; }

    // The banner to show now (none without banners): the one at the
    // position, the first again after the last.
    const TDisplayList *current();
    // The banner to show at the next tick: current(), and the position moves
    // on by one.
    const TDisplayList *next();

private:
    QList<TDisplayList> m_list;
    int m_pos = 1;
};

// The link of a banner as it may be opened: http and https addresses with a
// host, else the empty text.
QString BannerLink(const QString &url);
