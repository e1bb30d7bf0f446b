#pragma once

#include "DbProvider.h"
#include "FakeMessageBox.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>

#include <optional>
#include <ostream>

class QWidget;

// Texts in test failures as text.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

// A program folder for one test: the settings globals point at it (brand
// NORVA, language AT, SQLite unless set otherwise), the translation database
// is the one the build made, and message boxes are answered by a fake. The
// globals are put back afterwards.
class ProgramFolderTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    FakeMessageBox boxes;

    void SetUp() override;
    void TearDown() override;

    QString path(const QString &relative) const;
    QString iniPath() const { return path(QStringLiteral("ZK4.INI")); }
    void setIni(const QString &section, const QString &key, const QString &value);
    // The stored value, or "<missing>".
    QString ini(const QString &section, const QString &key) const;
    // The texts of the boxes shown so far.
    QStringList shownTexts() const;
};

// Every key of an INI file: section and key in upper case, value as stored.
QMap<QString, QMap<QString, QString>> iniContents(const QString &path);

// Answers the input boxes that open next, in order: a text is entered and
// confirmed, std::nullopt cancels the box. A box beyond the answers is
// cancelled. Records what each box showed.
class InputBoxAnswers : public QObject
{
public:
    struct Shown
    {
        QString title;
        QString label;
        QString initialText;
        QLineEdit::EchoMode echoMode;
    };

    explicit InputBoxAnswers(QList<std::optional<QString>> answers);
    const QList<Shown> &shown() const { return m_shown; }

private:
    void poll();

    QList<std::optional<QString>> m_answers;
    QList<Shown> m_shown;
    QTimer m_timer;
};

// Makes a file refuse writes for the lifetime of the object: read-only
// permissions, and the immutable flag where the permissions do not bind
// (running as root). ok() is false when neither works here.
class ReadOnlyFile
{
public:
    explicit ReadOnlyFile(const QString &path);
    ~ReadOnlyFile();
    bool ok() const { return m_ok; }

private:
    QString m_path;
    bool m_immutable = false;
    bool m_ok = false;
};

// Writes the widget's picture to the test artefacts.
void saveScreenshot(QWidget *widget, const QString &name);

// The texts of every label, button, group box and tab of the widget.
QStringList visibleTexts(QWidget *root);
