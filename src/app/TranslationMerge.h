#pragma once

#include <QString>

#include <functional>

class DbConnection;

// The merge of the local translation file LANGUAGE.SQB into the translation
// database of a MySQL server, after a software update brought new texts:
// missing languages and missing (language, item) texts are added, rows the
// server has are never changed. It runs when LANGUAGE.SQB differs from its
// copy LANGUAGE.SQBMY, which the merge leaves behind.

// LANGUAGE.SQB and LANGUAGE.SQBMY in the folder are not equal (also when
// either is missing).
bool TranslationMergeNeeded(const QString &programDir);

struct TranslationMergeProgress
{
    std::function<void()> languagesStarted;
    std::function<void()> translationsStarted;
    // before each translation row: its number from 1 and the row count
    std::function<void(int row, int count)> translationRow;
    // called between rows, so that the window stays alive
    std::function<void()> keepAlive;
};

struct TranslationMergeResult
{
    int languagesAdded = 0;
    int translationsAdded = 0;
    int failedRows = 0; // rows that could not be looked up or added; the merge went on
};

// Adds the rows of the source's tables languages and translations that the
// target lacks, copying every column the two tables share. A row that fails
// is counted and skipped. Throws DbError only when the source cannot be
// read.
TranslationMergeResult MergeTranslations(DbConnection &source, DbConnection &target,
                                         const TranslationMergeProgress &progress = {});

// The whole step: opens LANGUAGE.SQB of the folder read-only, merges it
// into the target and copies it over LANGUAGE.SQBMY. False (and nothing
// copied) when LANGUAGE.SQB is missing or cannot be read; the reason is
// logged.
bool RunTranslationMerge(const QString &programDir, DbConnection &target,
                         const TranslationMergeProgress &progress = {});
