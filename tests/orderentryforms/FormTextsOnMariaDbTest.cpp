/*
 * Compares the form's texts, loaded through a server database, with the translations read directly
 * from the built language file, target by target.
 */
#include "DbConnection.h"
#include "DbTestSupport.h"
#include "FormTexts.h"
#include "Init.h"
#include "OrderEntryHarness.h"
#include "TranslationMerge.h"
#include "Translations.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

using namespace Qt::StringLiterals;

// The form's texts from a MariaDB translation table that the program's
// merge filled from the built file: the same texts, umlauts and all, as
// from the file itself.
TEST(FormTextsOnMariaDb, TheMergedServerTableGivesTheFilesTexts)
{
    DbSettings fileSettings;
    fileSettings.fileName = qEnvironmentVariable("ZK_TEST_BINARY_DIR") + u"/data/LANGUAGE.SQB"_s;
    // A wrong path must not leave an empty new file to merge from.
    fileSettings.createIfMissing = false;
    DbConnection file(fileSettings);
    file.open();
    ScratchDatabases server(DbEngine::MySQL);
    std::unique_ptr<DbConnection> merged = server.open(u"LANGUAGE"_s);
    const TranslationMergeResult result = MergeTranslations(file, *merged);
    ASSERT_EQ(result.failedRows, 0);

    OrderEntryHarness h;
    Init::LanguageConnection = std::move(merged);
    Init::LanguageId = u"DE"_s;
    // Texts cached by an earlier test would hide what the server table holds.
    ClearTranslationCache();
    h.entry->texts().GetTranslations();
    const ControlStore &c = h.c();
    int umlauts = 0;
    for (const FormTexts::Target &target : FormTexts::Targets()) {
        const QString expected = GetTranslation(file, target.key, u"DE"_s);
        // Without this, a key missing on both sides could pass as equal.
        ASSERT_NE(expected, NoTranslation) << target.key.toStdString();
        umlauts += expected.contains(QRegularExpression(u"[äöüßØ]"_s)) ? 1 : 0;
        for (const QString &control : target.controls) {
            QString shown = c.text(control);
            // Hints and placeholders have fields of their own, and a radio group shows its text as
            // caption.
            if (target.what == FormTexts::Target::What::Hint)
                shown = c[control].hint;
            else if (target.what == FormTexts::Target::What::Placeholder)
                shown = c[control].placeholder;
            else if (c[control].kind == ControlKind::RadioGroup)
                shown = c[control].caption;
            EXPECT_EQ(shown, expected) << target.key.toStdString() << " -> " << control.toStdString();
        }
    }
    // Makes sure the comparison really covered texts with special characters.
    EXPECT_GT(umlauts, 10);
    // Later tests must not meet texts cached from this table.
    ClearTranslationCache();
}
