#include "StartUpReading.h"
#include "ZkApplication.h"

#include <QFontDatabase>

#include <gtest/gtest.h>

// The reading's thread ends whether an application object follows or not:
// a program that fails before it has one must not hang at its end.
TEST(StartUpReading, EndsWithoutAnApplicationObject)
{
    {
        StartUpReading reading;
        reading.waitForFontConfiguration();
    }
    // gone before its thread may even have begun
    {
        StartUpReading reading;
    }
    // the program's own wait, asked where the application object is not the program's
    ZkApplication::waitForFontConfiguration();
}

TEST(StartUpReading, ReadsOnOnceTheApplicationObjectIsThere)
{
    {
        StartUpReading reading;
        reading.applicationMade();
        reading.waitForFontConfiguration();
        // a second wait returns as well (every window's first text may ask)
        reading.waitForFontConfiguration();
    }
    EXPECT_FALSE(QFontDatabase::families().isEmpty());
}
