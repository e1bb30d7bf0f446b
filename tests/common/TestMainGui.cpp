/*
 * Runs the tests under a QApplication, for those that need widgets; its platform plugin is chosen
 * during construction, after the environment is set.
 */
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLocale>

int main(int argc, char **argv)
{
    applyTestEnvironment();
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    return RUN_ALL_TESTS();
}
