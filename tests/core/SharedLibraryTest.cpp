/*
 * Loads shared libraries at run time, against the real libc and against library and function names
 * that do not exist, and then checks the table of MariaDB client functions. A failed lookup has to
 * leave a null function pointer, an incomplete library and an error text that names what was not
 * found. The last two tests treat the MariaDB client the same way: loaded with its functions set,
 * or not loaded with null functions and a reason. They need an installed client library to pass.
 */
#include "MariaDbLibrary.h"
#include "SharedLibrary.h"

#include <gtest/gtest.h>

#include <QString>

#include <cstddef>

using namespace Qt::StringLiterals;

namespace {

struct LibraryCase
{
    const char *file;
    const char *function;
    bool complete;
    // what the error must name; nullptr when there is none
    const char *named;
};

} // namespace

TEST(SharedLibrary, FindsFunctionsAndNamesWhatIsMissing)
{
    const LibraryCase cases[] = {
        {"libc.so.6", "strlen", true, nullptr},
        {"libc.so.6", "zk_no_such_function", false, "zk_no_such_function"},
        {"libzk-no-such-library.so.1", "strlen", false, "libzk-no-such-library.so.1"},
        {"/nonexistent/folder/libc.so.6", "strlen", false, "/nonexistent/folder/libc.so.6"},
    };
    for (const LibraryCase &c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.function);
        SharedLibrary library(c.file);
        // Declared inside the loop so that it is null again in each round; a pointer found in an
        // earlier case cannot hide a failed lookup.
        std::size_t (*function)(const char *) = nullptr;
        EXPECT_EQ(library.resolve(c.function, function), c.complete);
        EXPECT_EQ(library.isComplete(), c.complete);
        if (c.complete) {
            ASSERT_NE(function, nullptr);
            // Calling through the pointer shows that it really leads to strlen: "three" has five
            // characters before its terminator.
            EXPECT_EQ(function("three"), 5u);
            EXPECT_TRUE(library.error().isEmpty());
        } else {
            EXPECT_EQ(function, nullptr);
            EXPECT_TRUE(library.error().contains(QString::fromLatin1(c.named))) << library.error().toStdString();
        }
    }
}

TEST(SharedLibrary, FirstMissingFunctionStaysTheReason)
{
    SharedLibrary library("libc.so.6");
    void (*function)() = nullptr;
    library.resolve("zk_first_missing", function);
    library.resolve("zk_second_missing", function);
    std::size_t (*present)(const char *) = nullptr;
    // A later success does not wipe out an earlier failure: strlen is found, yet the library stays
    // incomplete and the error keeps the first missing name.
    EXPECT_TRUE(library.resolve("strlen", present));
    EXPECT_FALSE(library.isComplete());
    EXPECT_TRUE(library.error().contains(u"zk_first_missing"_s)) << library.error().toStdString();
    EXPECT_FALSE(library.error().contains(u"zk_second_missing"_s));
}

TEST(MariaDbLibrary, InstalledClientHasEveryFunctionTheImportCalls)
{
    const MariaDbLibrary &api = mariaDb();
    // Stops the test when the client is absent, as the pointer checks below would only repeat that
    // failure without its reason.
    ASSERT_TRUE(api.isLoaded()) << api.error.toStdString();
    EXPECT_NE(api.stmtInit, nullptr);
    EXPECT_NE(api.stmtExecuteCont, nullptr);
    EXPECT_NE(api.getTimeoutValueMs, nullptr);
}

TEST(MariaDbLibrary, MissingClientGivesItsReasonAndNoFunctions)
{
    const MariaDbLibrary api = MariaDbLibrary::load("libzk-no-such-mariadb.so.3");
    EXPECT_FALSE(api.isLoaded());
    EXPECT_TRUE(api.error.contains(u"libzk-no-such-mariadb.so.3"_s)) << api.error.toStdString();
    EXPECT_EQ(api.options, nullptr);
    EXPECT_EQ(api.stmtInit, nullptr);
    EXPECT_EQ(api.stmtBindParam, nullptr);
}
