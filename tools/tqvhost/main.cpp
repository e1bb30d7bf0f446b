// tqvhost: registers control libraries in the registry file and drives one
// control, for tests, the demo and by hand.
//
//   tqvhost [--registry FILE] [--answer ok|yes|no|cancel] register LIB
//   tqvhost [...] unregister LIB | list | describe CLASS
//   tqvhost [...] run CLASS [--script FILE | COMMAND...]

#include "HostSession.h"
#include "ScriptLine.h"

#include "ComLoader.h"
#include "ComPtr.h"
#include "ErrorInfo.h"
#include "RegistryFile.h"
#include "TypeLibrary.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <cstdio>
#include <stdexcept>

using namespace com;
using namespace Qt::StringLiterals;

namespace {

// Returns the exit code 1 so that a caller can report and leave in one statement; usageError does
// the same with 2. A non-empty where goes in front, as in "command 2: error ...".
int failure(QTextStream &err, HRESULT h, const QString &text, const QString &where = {})
{
    err << (where.isEmpty() ? QString() : where + u": "_s) << "error " << hresultText(h) << ": " << text << '\n';
    err.flush();
    return 1;
}

int usageError(QTextStream &err)
{
    err << "usage: tqvhost [--registry FILE] [--answer ok|yes|no|cancel] "
           "register LIB | unregister LIB | list | describe CLASS | run CLASS [--script FILE | COMMAND...]\n";
    err.flush();
    return 2;
}

int registration(QTextStream &out, QTextStream &err, bool add, const QString &lib)
{
    ComLoader::Library library;
    const QString path = QFileInfo(lib).absoluteFilePath();
    if (HRESULT h = ComLoader::loadLibrary(path, &library); FAILED(h))
        return failure(err, h, takeErrorInfo());
    // Drops any error text left from loading, so that what takeErrorInfo gives after a failure
    // below belongs to the registration call.
    clearErrorInfo();
    const HRESULT h = add ? library.registerServer() : library.unregisterServer();
    if (FAILED(h))
        return failure(err, h, takeErrorInfo());
    printLine(out, (add ? u"registered "_s : u"unregistered "_s) + library.path);
    return 0;
}

int list(QTextStream &out, QTextStream &err)
{
    RegistryData data;
    QString error;
    const RegistryFile file;
    if (HRESULT h = file.read(&data, &error); FAILED(h))
        return failure(err, h, error);
    int count = 0;
    for (const RegistryData::Key &k : data.keys()) {
        const QStringList parts = k.path.split(u'\\');
        // Only a path of exactly three parts, CLSID\id\InprocServer32 in any letter case, yields a
        // line. The other keys of a class are passed over, so a class is not listed once per key,
        // and one without an InprocServer32 key is neither printed nor counted.
        if (parts.size() != 3 || parts[0].compare(u"CLSID"_s, Qt::CaseInsensitive) != 0 ||
            parts[2].compare(u"InprocServer32"_s, Qt::CaseInsensitive) != 0)
            continue;
        const QString base = parts[0] + u'\\' + parts[1];
        const QString progId = data.value(base + u"\\ProgID"_s);
        // A missing ProgID prints as "-", so the fields after it keep their position.
        printLine(out, u"class %1 %2 \"%3\" %4%5"_s.arg(parts[1], progId.isEmpty() ? u"-"_s : progId, data.value(base),
                                                       data.value(k.path),
                                                       data.hasKey(base + u"\\Control"_s) ? u" control"_s : QString()));
        ++count;
    }
    printLine(out, u"classes: %1"_s.arg(count));
    return 0;
}

int describe(QTextStream &out, QTextStream &err, const QString &classText)
{
    HRESULT h = S_OK;
    ComPtr<IDispatch> object = ComLoader::create<IDispatch>(classText, &h);
    // Must come before the first use of object, which is only good to call once creation has
    // succeeded.
    if (FAILED(h))
        return failure(err, h, takeErrorInfo());
    const TypeDesc *type = nullptr;
    if (FAILED(h = object->GetTypeInfo(0, 0, &type)))
        return failure(err, h, takeErrorInfo());
    // A type need not belong to a library; without one the output starts at the interface line.
    if (const TypeLibrary *lib = type->library) {
        // The first arg call fills %1 to %4 together and leaves %5 for the number in base 16: an
        // lcid of 1033 prints as 0x409.
        printLine(out, u"library %1 %2 %3 version %4 lcid 0x%5"_s.arg(lib->name, lib->guid.toString(), lib->help.isEmpty() ? u"-"_s : u'"' + lib->help + u'"', lib->version())
                           .arg(lib->lcid, 0, 16));
        if (!lib->fileVersion.isEmpty())
            printLine(out, u"version block file %1 product %2%3"_s.arg(lib->fileVersion, lib->productVersion,
                                                                   lib->selfRegistering ? u" OleSelfRegister"_s : QString()));
        int i = 0;
        for (const TypeDesc &t : lib->types)
            printLine(out, u"type %1 %2 %3 %4"_s.arg(++i).arg(TypeDesc::kindName(t.kind), t.name, t.guid.isNull() ? u"-"_s : t.guid.toString()));
    }
    printLine(out, u"interface %1 %2 \"%3\""_s.arg(type->name, TypeDesc::kindName(type->kind), type->help));
    // The first number is the slot plus one, so slot 0 prints as member 1; the number after '#' is
    // the member's id.
    for (const MemberDesc &m : type->members)
        printLine(out, u"member %1 #%2 %3%4"_s.arg(m.slot + 1).arg(m.id).arg(m.signature(), m.hidden() ? u" hidden"_s : QString()));
    printLine(out, u"members: %1"_s.arg(type->members.size()));
    return 0;
}

// Runs all lines against one session, so what an early command does to the control is still there
// for later ones. The first failing line ends the run with exit code 1, and the lines after it are
// not executed.
int run(QTextStream &out, QTextStream &err, const QStringList &args, QMessageBox::StandardButton answer)
{
    if (args.isEmpty())
        return usageError(err);
    QStringList lines;
    QString scriptName;
    if (args.size() >= 2 && args[1] == u"--script"_s) {
        // A script file cannot be combined with commands: --script must directly follow the class
        // and have the file name as the last argument.
        if (args.size() != 3)
            return usageError(err);
        scriptName = args[2];
        QFile file(scriptName);
        if (!file.open(QIODevice::ReadOnly))
            return failure(err, E_INVALIDARG, u"cannot read the script "_s + scriptName);
        lines = QString::fromUtf8(file.readAll()).split(u'\n');
    } else {
        // Each remaining argument is a whole script line, not a word. Two quoted shell arguments
        // of three words each make two commands, split into words further down.
        lines = args.mid(1);
    }
    // Created only after the script has been read, so an unreadable file is reported before any
    // control exists.
    HostSession session(out, answer);
    try {
        session.create(args[0]);
    } catch (const ComError &e) {
        return failure(err, e.result(), e.message());
    }
    for (int i = 0; i < lines.size(); ++i) {
        // Counts from 1 and includes comment and blank lines, so the number matches the one an
        // editor shows for the script.
        const QString where = scriptName.isEmpty() ? u"command %1"_s.arg(i + 1) : u"%1 line %2"_s.arg(scriptName).arg(i + 1);
        QString line = lines[i];
        if (line.endsWith(u'\r'))
            line.chop(1);
        // Only a '#' that comes first on the line starts a comment; later in a line it is an
        // ordinary character. Blank lines are not skipped here and reach session.run as an empty
        // word list.
        if (line.trimmed().startsWith(u'#'))
            continue;
        QStringList words;
        QString error;
        if (!splitScriptLine(line, &words, &error))
            return failure(err, E_INVALIDARG, error, where);
        try {
            session.run(words);
        } catch (const ComError &e) {
            // A ComError brings its own result code; any other standard exception has just a text
            // and is reported as E_INVALIDARG.
            return failure(err, e.result(), e.message(), where);
        } catch (const std::exception &e) {
            return failure(err, E_INVALIDARG, QString::fromLocal8Bit(e.what()), where);
        }
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // Has to happen before QApplication is constructed, because the constructor picks the platform
    // plugin. A value already set in the environment wins, which allows a run with visible
    // windows.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    // Taken from app rather than argv, since QApplication has by then removed the options Qt
    // handles itself.
    QStringList args = app.arguments().mid(1);
    QMessageBox::StandardButton answer = QMessageBox::Ok;
    // Each option takes one value, and both are removed together at the end of the loop. Reading
    // stops at the first word without "--", so the command ends the options and a later --script
    // is left for run. If an option is repeated, the last one counts.
    while (!args.isEmpty() && args[0].startsWith(u"--"_s)) {
        if (args.size() < 2)
            return usageError(err);
        if (args[0] == u"--registry"_s) {
            // The file name travels through the environment, not as a parameter, so it must be set
            // before a command below starts. It is made absolute here, against the directory the
            // tool was started in.
            qputenv("ZK4_COM_REGISTRY", QFile::encodeName(QFileInfo(args[1]).absoluteFilePath()));
        } else if (args[0] == u"--answer"_s) {
            const QString a = args[1].toLower();
            if (a == u"ok"_s)
                answer = QMessageBox::Ok;
            else if (a == u"yes"_s)
                answer = QMessageBox::Yes;
            else if (a == u"no"_s)
                answer = QMessageBox::No;
            else if (a == u"cancel"_s)
                answer = QMessageBox::Cancel;
            else
                return usageError(err);
        } else {
            return usageError(err);
        }
        args = args.mid(2);
    }
    if (args.isEmpty())
        return usageError(err);
    // Leaves only the command's own operands in args, which the size checks below count.
    const QString command = args.takeFirst();
    if ((command == u"register"_s || command == u"unregister"_s) && args.size() == 1)
        return registration(out, err, command == u"register"_s, args[0]);
    if (command == u"list"_s && args.isEmpty())
        return list(out, err);
    if (command == u"describe"_s && args.size() == 1)
        return describe(out, err, args[0]);
    if (command == u"run"_s)
        return run(out, err, args, answer);
    // Reached by unknown commands and also by known ones with the wrong number of operands, such
    // as list with an extra word.
    return usageError(err);
}
