/*
 * Checks the mapping from short language ids to locales and the switching of Qt's own texts.
 * InstallQtTranslations changes the state of the whole application, so its effect is seen through
 * the lookup in yesButton and lasts beyond the call; each step starts from what the previous one
 * left.
 */
#include "QtTranslations.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// The Yes button of a message box as Qt names it.
QString yesButton()
{
    return QCoreApplication::translate("QPlatformTheme", "&Yes");
}

struct LocaleCase
{
    QString id;
    QString locale; // empty: not known
};

} // namespace

TEST(QtTranslations, LanguageIdsMapToTheirLocale)
{
    // Case and surrounding blanks do not matter, but an id is not a locale name: de_AT is unknown.
    for (const LocaleCase &c : {LocaleCase{u"AT"_s, u"de_AT"_s}, LocaleCase{u"DE"_s, u"de_DE"_s},
                                LocaleCase{u"de"_s, u"de_DE"_s}, LocaleCase{u" EN "_s, u"en_GB"_s},
                                LocaleCase{u"FR"_s, u"fr_FR"_s}, LocaleCase{u"XX"_s, QString()},
                                LocaleCase{QString(), QString()}, LocaleCase{u"de_AT"_s, QString()}}) {
        // Preset to true, so an unknown id passes only if the function clears it.
        bool known = true;
        const QLocale locale = LocaleOfLanguageId(c.id, &known);
        EXPECT_EQ(known, !c.locale.isEmpty()) << c.id.toStdString();
        EXPECT_EQ(locale.name(), c.locale.isEmpty() ? QLocale::c().name() : c.locale) << c.id.toStdString();
    }
}

// From German to a language without its file and back: Qt's texts follow,
// and a missing file leaves them English.
TEST(QtTranslations, QtsOwnTextsFollowTheLanguageAndStayEnglishWithoutAFile)
{
    ASSERT_TRUE(InstallQtTranslations(u"AT"_s)) << "Debian's qt6-translations-l10n is installed";
    EXPECT_EQ(yesButton(), u"&Ja"_s);
    EXPECT_TRUE(InstallQtTranslations(u"AT"_s)) << "the same language again";
    EXPECT_EQ(yesButton(), u"&Ja"_s);

    EXPECT_FALSE(InstallQtTranslations(u"XX"_s)) << "an unknown language id";
    EXPECT_EQ(yesButton(), u"&Yes"_s);

    const QTemporaryDir empty;
    EXPECT_FALSE(InstallQtTranslations(u"DE"_s, empty.path())) << "no translation file there";
    EXPECT_EQ(yesButton(), u"&Yes"_s);

    EXPECT_TRUE(InstallQtTranslations(u"FR"_s));
    EXPECT_EQ(yesButton(), u"&Oui"_s);
    EXPECT_TRUE(InstallQtTranslations(u"DE"_s));
    EXPECT_EQ(yesButton(), u"&Ja"_s);
    // Takes the German texts out again, since they would stay for later tests in the same process.
    InstallQtTranslations(u"XX"_s);
}
