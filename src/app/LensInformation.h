#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class DbConnection;
class QSqlQuery;

// The catalogue data of one lens product as the lens information dialog
// shows it: master data, power ranges per diameter, prices per group for a
// diameter, and the coatings that can or cannot be combined with it. It
// only reads the lens catalogue.
class LensInformation
{
public:
    using Translate = std::function<QString(const QString &key)>;

    // How prices are shown, from the brand section of the settings.
    struct PriceSettings
    {
        bool purchasePrices = false; // Preis "EKPREIS": PREIS1, else PREIS2
        bool catalogueCurrency = true; // CurrUsage "SF6": the catalogue's text, else the locale's symbol
    };

    // The master data fields, named as the dialog's fields.
    struct MasterData
    {
        QString Code1;
        QString Bezeichnun;
        QString Typ1;
        QString Typ2;
        QString Material;
        QString Index;
        QString Gewicht;
        QString Asph;
        QString Faerbig;
    };

    struct Product
    {
        bool found = false;
        MasterData master;
        QStringList ranges;    // one line per diameter
        QStringList diameters; // the diameters of the ranges, for the price choice
        QStringList coatings;  // the three lists under their headings
    };

    LensInformation(DbConnection &lensCatalogue, Translate translate);

    // The settings of the brand section (CurrUsage, Preis).
    static PriceSettings ReadPriceSettings(const QString &configName);
    // Whether the configuration is a brand whose catalogue the dialog shows.
    static bool IsBrandConfiguration(const QString &configName);

    // Every product name, by name.
    QStringList ProductNames();
    // "version / valid-from" of the catalogue.
    QString VersionText();
    // The product of that name (trimmed); with none, empty fields and lines.
    Product Read(const QString &name, const PriceSettings &prices);
    // The price lines of the product code and diameter.
    QStringList Prices(const QString &code, const QString &diameter, const PriceSettings &prices);

    // The attribute text of an option (material, coating, colour, extras).
    QString OptionAttributes(const QSqlQuery &option) const;

private:
    QString currencyText(const PriceSettings &prices);
    QString priceText(const QSqlQuery &query, const PriceSettings &prices) const;
    QString headValue(const QString &field);
    QStringList coatingLines(const QString &code, const PriceSettings &prices);
    QString T(const QString &key) const { return m_translate(key); }

    DbConnection &m_catalogue;
    Translate m_translate;
};
