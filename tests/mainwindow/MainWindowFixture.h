#pragma once

#include "FakeMessageBox.h"
#include "THauptform.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QVariantMap>

#include <memory>

class TOrderRowPanel;

// A program folder with its ZK4.INI and translation database, and the main
// window started on it as the program starts it (without the splash's wait).
class MainWindowFixture : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QTemporaryDir runtime;
    FakeMessageBox box;
    std::unique_ptr<THauptform> window;

    void SetUp() override;
    void TearDown() override;

    QString path(const QString &name) const { return dir.filePath(name); }
    void setIni(const QString &key, const QString &value, const QString &section = QStringLiteral("MAIN"));
    QString ini(const QString &key, const QString &section = QStringLiteral("MAIN")) const;

    // Creates the databases of the folder with a small lens catalogue and
    // stores the orders (before the start, through the settings of ZK4.INI).
    void createOrders(const QList<QVariantMap> &orders);

    // The settings start-up, then the main window's creation and start-up.
    THauptform &start(const QStringList &arguments = {});

    TOrderRowPanel *panel(int index) const;
    QString display(int panelIndex, const QString &name) const;
    QStringList logLines() const;
};

// The demo orders in the folder and every form made as CreateForms makes
// them, without the splash's wait.
class FormsFixture : public MainWindowFixture
{
protected:
    void SetUp() override;
    void TearDown() override;
    // Runs before the orders are stored and the forms made (settings of
    // ZK4.INI, say).
    virtual void prepareFolder() {}
    // Off when prepareFolder has stored orders of its own.
    bool storeDemoOrders = true;
};
