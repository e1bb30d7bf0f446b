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
    // rows that could not be looked up or added (the merge went on), and
    // one for each server table without a column the program reads, into
    // which nothing was added
    int failedRows = 0;
};

// Whether a MySQL server lacks the table languages or translations (a new
// shop, or tables removed since the last merge): the merge then runs even
// when LANGUAGE.SQBMY matches. Opens the connection; throws DbError.
bool TranslationTablesMissing(DbConnection &target);

// Adds the rows of the source's tables languages and translations that the
// target lacks, copying every column the two tables share (the columns a
// server table of an older layout lacks are named in the log). On MySQL it
// runs under a server-wide lock, makes a missing table with the columns of
// the source and a unique key on language and item, and adds the rows in
// one transaction. A row that fails is counted and skipped. Throws DbError
// when the source cannot be read, the lock cannot be had, or the server is
// lost (nothing is then added).
TranslationMergeResult MergeTranslations(DbConnection &source, DbConnection &target,
                                         const TranslationMergeProgress &progress = {});

// The whole step: opens LANGUAGE.SQB of the folder read-only, merges it
// into the target and copies it over LANGUAGE.SQBMY. False (and nothing
// copied, so that the next start merges again) when LANGUAGE.SQB is
// missing or cannot be read, the merge fails, or a row could not be added;
// the reason is logged. A login that may not make the tables throws
// DbError that says so.
bool RunTranslationMerge(const QString &programDir, DbConnection &target,
                         const TranslationMergeProgress &progress = {});
