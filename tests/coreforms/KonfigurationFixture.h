/*
 * Sets up the configuration dialog for a test and gives it callbacks that count or record what it
 * asks of the main window. SetUp() builds the program folder, then the databases, then the dialog;
 * TearDown() goes the other way. Tests call open(), reach controls by object name and finish with
 * clickOk() or reject().
 */
#pragma once

#include "FormsTestSupport.h"
#include "MainDatabases.h"
#include "TKonfigurationNORVA.h"
#include "Translations.h"

#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <memory>

// The configuration dialog on a program folder, with the main window's
// services recorded.
class KonfigurationTest : public ProgramFolderTest
{
protected:
    std::unique_ptr<MainDatabases> databases;
    std::unique_ptr<TKonfigurationNORVA> dialog;
    bool completeSpectaclesShown = true;
    int mainWindowTranslations = 0;
    QString captionSeenByMainWindow;
    QList<bool> reCalcCalls;

    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        databases = std::make_unique<MainDatabases>();
        dialog = std::make_unique<TKonfigurationNORVA>(*databases);
        dialog->setMainWindow({
            [this] {
                ++mainWindowTranslations;
                // Translated inside the callback, so it shows which language was active when the
                // dialog called.
                captionSeenByMainWindow = GetTranslation(QStringLiteral("CONFIG_CAPTION"));
            },
            [this](bool theEnd) { reCalcCalls.append(theEnd); },
            [this] { return completeSpectaclesShown; },
        });
    }

    void TearDown() override
    {
        // The dialog was built on *databases, so it has to go first.
        dialog.reset();
        databases.reset();
        ProgramFolderTest::TearDown();
    }

    template <class T>
    T *control(const QString &name) const
    {
        T *widget = dialog->findChild<T *>(name);
        // Not fatal, because ASSERT macros need a void function; a null pointer still reaches the
        // caller.
        EXPECT_NE(widget, nullptr) << name.toStdString();
        return widget;
    }

    void open() { dialog->show(); }
    // Brings the tab page forward, as the operator would before using its controls.
    void showPage(const QString &page)
    {
        auto *tabs = dialog->findChild<QTabWidget *>(QStringLiteral("PageControl1"));
        tabs->setCurrentWidget(dialog->findChild<QWidget *>(page));
    }
    void clickOk() { QTest::mouseClick(control<QPushButton>(QStringLiteral("OK")), Qt::LeftButton); }
};
