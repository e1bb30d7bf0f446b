#pragma once

#include "CompleteFrameCatalogue.h"
#include "CompleteFrameNodes.h"

#include <QDate>
#include <QDateTime>
#include <QDomDocument>
#include <QString>

#include <optional>

class ControlStore;
class OrderEntry;
struct OrderEntryState;

// The complete-frame page: the choice of a frame in TreeView1 (its data,
// picture, stock and glazing offers), of a glazing offer in TreeView2, the
// stock query, and the continue step that brings the offer's lens data set
// and, for a new order, the frame itself into the order.
//
// The folder CFCache under the program folder keeps per frame its
// configuration (<frame code>.XML) and its picture, and the data-set
// archives (<SF6 id>.ZIP) until they are imported. Codes, picture names and
// data-set ids name files there only when they are bare file names; a
// configuration is written to a new file that replaces the old one only
// when complete.
class FrameChoice
{
public:
    explicit FrameChoice(OrderEntry &entry);

    // A node of TreeView1 was selected: a frame shows its data, picture and
    // stock and fills TreeView2 with its glazing offers (the configuration
    // from the cache while it is younger than 14 days, else fetched); a
    // heading or no node clears the chosen frame. The continue button is
    // disabled either way.
    void TreeView1Change();
    // A node of TreeView2 was selected: an offer is chosen and enables the
    // continue button; a heading or no node clears the choice and disables it.
    void TreeView2Change();
    // The stock query of the chosen frame: the number in stock, or that it
    // could not be asked. Nothing without a frame code.
    void BTFrameAvailClick();
    // The continue step (see CompleteFrameContinue.cpp). Nothing without an
    // offer whose data-set id is set.
    void BTContinueCFClick();

    // The frame's stock from the service, 0 on any failure; the button lime
    // for a stock other than 0, light red for none, and the low-stock
    // message when MAIN/CFLOWLIMIT is set and the stock is below it.
    void showStock(const QString &frameCode);

    // The folder of the cache (created on first use by its writers).
    static QString CacheFolder();
    // The day a configuration was made: the first eight characters of its
    // GetCFConfiguration element's TimeStamp (yyyyMMdd); 1 January 2015
    // without the element, the attribute or a readable date.
    static QDate ConfigurationDate(const QDomDocument &configuration);
    // True when now lies more than 14 days after 00:00 of that day.
    static bool ConfigurationOutdated(const QDomDocument &configuration, const QDateTime &now);
    // The glazing tree of a configuration: the root "Verglasungsauswahl"
    // (open), one heading per group (its name) and below it one node per
    // offer (its productname, the offer element).
    static CatalogueNodes GlazingNodes(const QDomDocument &configuration);
    // Whether the configuration has a GetCFConfiguration element with at
    // least one group.
    static bool HasGroups(const QDomDocument &configuration);
    // The address of a data set's archive: SF6URL and "<id>.ZIP" joined by
    // one "/" (a "/" or "\" ending SF6URL is not doubled).
    static QString ArchiveAddress(const QString &sf6Url, const QString &sf6Id);
    // Whether an outside name (frame code, picture name, data-set id) can
    // name a file in the cache.
    static bool IsBareName(const QString &name);

private:
    CompleteFrameCatalogue::Login login() const;
    // Tells the operator once that the installation lacks the customer
    // password; true when it has one.
    bool loginConfigured();
    // The answer's value of GetFrameStockValue; raises on every failure
    // (also for an installation without the customer password).
    QString stockValue(const QString &frameCode) const;
    void stockColour(int stock);

    // The steps of TreeView1Change.
    void frameLabels(const QDomElement &frame);
    void showPicture(const QString &pictureFile);
    // Reads the frame's configuration from the cache; none for a missing or
    // unreadable file.
    std::optional<QDomDocument> readConfiguration(const QString &file) const;
    // Fetches the configuration into the file; a failure leaves no file.
    void fetchConfiguration(const QString &frameCode, const QString &file, bool haveLogin);
    void fillGlazingTree(const std::optional<QDomDocument> &configuration);
    QString download(const QString &url, const QString &file);

    // The steps of BTContinueCFClick.
    void fillLensLists(const QString &sf6Id);
    void takeOverFrame(const QDomElement &frame);

    OrderEntry &m_entry;
    OrderEntryState &m_state;
    ControlStore &m_c;
};
