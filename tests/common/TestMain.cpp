/*
 * Runs the tests under a QCoreApplication, without widgets; GoogleTest takes its own flags out of
 * argv before Qt reads it.
 */
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLocale>

int main(int argc, char **argv)
{
    applyTestEnvironment();
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    // the regional settings of a German-language shop
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    return RUN_ALL_TESTS();
}
