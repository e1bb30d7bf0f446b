/*
 * Gives the form tests a program folder of their own and helpers to answer, block and inspect what
 * the forms do. SetUp points the global Init settings at a temporary folder with an ini file and a
 * copy of the language database, and TearDown clears them for the next test. Other helpers answer
 * modal input boxes from a timer, make a file unwritable for a while, and collect the texts or a
 * picture of a window.
 */
#include "FormsTestSupport.h"

#include "Cp1252.h"
#include "DbConnection.h"
#include "Init.h"
#include "SqliteFixture.h"
#include "TIniFile.h"
#include "TestSupport.h"
#include "Translations.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QInputDialog>
#include <QLabel>
#include <QTabWidget>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

void ProgramFolderTest::SetUp()
{
    ASSERT_TRUE(dir.isValid());
    Init::ProgramDir = dir.path();
    Init::ConfigName = u"NORVA"_s;
    Init::ActiveSupplier = u"NORVA"_s;
    Init::LanguageId = u"AT"_s;
    Init::DbProvider = u"SQLITE"_s;
    Init::DebugMode = false;
    Init::ServiceTimeout = 0;
    Init::IniFile = std::make_unique<TIniFile>(iniPath());
    // Tests work on a copy, so the built language database stays unchanged.
    ASSERT_TRUE(QFile::copy(builtLanguageDatabase(), path(u"LANGUAGE.SQB"_s)));
    DbSettings language;
    language.fileName = path(u"LANGUAGE.SQB"_s);
    language.createIfMissing = false;
    Init::LanguageConnection = std::make_unique<DbConnection>(language);
    Init::LanguageConnection->open();
    QDir().mkpath(path(Init::ConfigName));
}

// The language connection is closed while its file still exists; the temporary folder goes later,
// with the fixture. The translation cache is emptied so that texts read in this test do not turn
// up in the next.
void ProgramFolderTest::TearDown()
{
    Init::LanguageConnection.reset();
    Init::IniFile.reset();
    Init::ProgramDir.clear();
    Init::ConfigName.clear();
    Init::ActiveSupplier.clear();
    Init::LanguageId.clear();
    Init::DbProvider.clear();
    Init::CalcServiceUrls.clear();
    Init::CalcServiceIndex = 1;
    ClearTranslationCache();
}

QString ProgramFolderTest::path(const QString &relative) const
{
    return dir.filePath(relative);
}

void ProgramFolderTest::setIni(const QString &section, const QString &key, const QString &value)
{
    Init::IniFile->WriteString(section, key, value);
}

QString ProgramFolderTest::ini(const QString &section, const QString &key) const
{
    // The marker tells a missing key from one with an empty value.
    return Init::IniFile->ReadString(section, key, u"<missing>"_s);
}

QStringList ProgramFolderTest::shownTexts() const
{
    QStringList texts;
    for (const auto &box : boxes.shown())
        texts.append(box.text);
    return texts;
}

// Section names and keys are put in upper case, so lookups do not depend on how the file spells
// them; values are only trimmed. The first equals sign divides a line: "a = b=c" gives key A with
// value "b=c". Of a repeated key the last one counts, and lines without a key are skipped.
QMap<QString, QMap<QString, QString>> iniContents(const QString &path)
{
    QMap<QString, QMap<QString, QString>> contents;
    QString section;
    for (const QString &raw : Cp1252::decode(readFileBytes(path)).split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            section = line.mid(1, line.size() - 2).toUpper();
            // The access alone creates the entry, so a section without keys still appears.
            contents[section];
        } else if (const qsizetype eq = line.indexOf(u'='); eq > 0) {
            contents[section][line.left(eq).trimmed().toUpper()] = line.mid(eq + 1).trimmed();
        }
    }
    return contents;
}

InputBoxAnswers::InputBoxAnswers(QList<std::optional<QString>> answers)
    : m_answers(std::move(answers))
{
    m_timer.setInterval(5);
    // A modal box blocks the code that opened it but runs an event loop of its own, where this
    // timer still fires. The object therefore has to exist before the box opens.
    connect(&m_timer, &QTimer::timeout, this, &InputBoxAnswers::poll);
    m_timer.start();
}

void InputBoxAnswers::poll()
{
    auto *box = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
    if (!box || !box->isVisible())
        return;
    // Recorded before the answer is entered, so the text kept is the one the box offered.
    m_shown.append({box->windowTitle(), box->labelText(), box->textValue(), box->textEchoMode()});
    // An empty answer stands for cancelling. Once the list is used up, further boxes are cancelled
    // too, so an unexpected one does not hang the test.
    const std::optional<QString> answer = m_answers.isEmpty() ? std::nullopt : m_answers.takeFirst();
    if (!answer) {
        box->reject();
        return;
    }
    box->setTextValue(*answer);
    box->accept();
}

namespace {

bool setImmutable(const QString &path, bool on)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return false;
    // The present flags are read first and only one bit is changed, so the file's other attributes
    // survive.
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}

bool writable(const QString &path)
{
    return ::access(QFile::encodeName(path).constData(), W_OK) == 0;
}

} // namespace

ReadOnlyFile::ReadOnlyFile(const QString &path)
    : m_path(path)
{
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    // Root may write whatever the permission bits say. Only if the file is still writable is the
    // immutable flag tried, and m_ok records whether writing is blocked in the end.
    if (writable(path))
        m_immutable = setImmutable(path, true);
    m_ok = !writable(path);
}

ReadOnlyFile::~ReadOnlyFile()
{
    // The flag goes first, because the permissions of an immutable file cannot be changed.
    if (m_immutable)
        setImmutable(m_path, false);
    QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void saveScreenshot(QWidget *widget, const QString &name)
{
    const QString file = artifactPath(u"coreforms/"_s + name + u".png"_s);
    QDir().mkpath(QFileInfo(file).path());
    EXPECT_TRUE(widget->grab().save(file)) << file.toStdString();
}

// Goes by widget type and does not ask for visibility, so texts on a hidden tab page are included.
// Check boxes count as buttons. The order is by kind, not by place on the screen.
QStringList visibleTexts(QWidget *root)
{
    QStringList texts{root->windowTitle()};
    for (auto *label : root->findChildren<QLabel *>())
        texts.append(label->text());
    for (auto *button : root->findChildren<QAbstractButton *>())
        texts.append(button->text());
    for (auto *group : root->findChildren<QGroupBox *>())
        texts.append(group->title());
    for (auto *tabs : root->findChildren<QTabWidget *>()) {
        for (int i = 0; i < tabs->count(); ++i)
            texts.append(tabs->tabText(i));
    }
    return texts;
}
