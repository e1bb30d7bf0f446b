/*
 * Checks how ComLoader turns a class id or ProgID into an object, and which result and error text
 * come back when a step on that way fails. The first test uses entries written by the libraries
 * themselves and then unregisters one. The second writes small registry files by hand, one per
 * case, to stop the loader at a chosen step. Error texts are taken right after the call they
 * belong to.
 */
#include "ComTestSupport.h"

#include "ComLoader.h"
#include "ErrorInfo.h"
#include "TestControls.h"
#include "TestSupport.h"

#include <QFileInfo>

using namespace com;
using namespace Qt::StringLiterals;

using Loader = ScratchRegistry;

TEST_F(Loader, CreatesByClassIdAndProgIdUntilTheClassIsUnregistered)
{
    registerBoth();
    // Both spellings must lead to the same class. The control is released at the end of each pass,
    // so none is left when the library is unregistered below.
    for (const char *name : {testcontrols::dualClassText, testcontrols::dualProgId}) {
        HRESULT h = S_OK;
        ComPtr<ITestDual> control = ComLoader::create<ITestDual>(QString::fromLatin1(name), &h);
        EXPECT_EQ(h, S_OK) << name << " " << resultLine(h).toStdString();
        EXPECT_TRUE(control);
    }
    // a dispatch-only class answers IDispatch for its interface id
    HRESULT h = S_OK;
    auto disp = ComLoader::create<DTestDisp>(QString::fromLatin1(testcontrols::dispProgId), &h);
    EXPECT_EQ(h, S_OK);
    auto page = ComLoader::create<IUnknown>(QString::fromLatin1(testcontrols::pageProgId), &h);
    EXPECT_EQ(h, S_OK) << "the property page is a class too";

    ASSERT_EQ(library(ZK_TEST_DUAL_LIBRARY).unregisterServer(), S_OK);
    for (const char *name : {testcontrols::dualClassText, testcontrols::dualProgId}) {
        // h still holds S_OK from the calls above, so the expected code can come only from this
        // call. The message must repeat the name as the caller gave it, be it class id or ProgID.
        ComPtr<ITestDual> control = ComLoader::create<ITestDual>(QString::fromLatin1(name), &h);
        EXPECT_EQ(h, REGDB_E_CLASSNOTREG) << name;
        EXPECT_FALSE(control);
        EXPECT_TRUE(takeErrorInfo().contains(QString::fromLatin1(name)));
    }
}

TEST_F(Loader, BadRegistrationsAndLibrariesGetAClearResult)
{
    const QString clsid = QString::fromLatin1(testcontrols::dualClassText);
    const QString foreign = QFileInfo(QString::fromLocal8Bit(ZK_TEST_FOREIGN_LIBRARY)).absoluteFilePath();
    struct Case
    {
        const char *name;
        QByteArray registry; // empty: no file
        QString create;
        HRESULT expected;
        // A part of the error text that tells this failure from others with the same code.
        const char *inMessage;
    };
    // Writes the least the loader needs to find a library: one class key with a path. There is no
    // ProgID entry, so only the class id can be resolved from it.
    auto withPath = [&](const QString &path) {
        return (u"[CLSID\\"_s + clsid + u"\\InprocServer32]\n@="_s + path + u"\nThreadingModel=Apartment\n"_s).toUtf8();
    };
    // The cases run from the earliest failure to the latest: reading the file, finding the class,
    // judging the path, loading the library, asking it for the class. Each registry is good up to
    // the step under test. The registry file itself serves as the file that is no library, since
    // it exists and has an absolute path.
    const Case cases[] = {
        {"no registry file", {}, clsid, REGDB_E_CLASSNOTREG, "not registered"},
        {"garbled registry file", "[CLSID\\x\ngarbage\n", clsid, REGDB_E_READREGDB, "line 1"},
        {"unknown ProgID", withPath(foreign), u"No.Such.Class"_s, REGDB_E_CLASSNOTREG, "No.Such.Class"},
        {"unknown class id", withPath(foreign), u"{11111111-2222-3333-4444-555555555555}"_s, REGDB_E_CLASSNOTREG,
         "{11111111-2222-3333-4444-555555555555}"},
        {"relative library path", withPath(u"lib/libTestDualControl.so"_s), clsid, CO_E_DLLNOTFOUND, "not absolute"},
        {"missing library", withPath(m_dir.filePath(u"gone.so"_s)), clsid, CO_E_DLLNOTFOUND, "does not exist"},
        {"library without entry points", withPath(foreign), clsid, CO_E_ERRORINDLL, "no control library"},
        {"a file that is no library", withPath(registryPath()), clsid, CO_E_ERRORINDLL, "cannot be loaded"},
        {"library without that class", withPath(QString::fromLocal8Bit(ZK_TEST_DISP_LIBRARY)), clsid,
         CLASS_E_CLASSNOTAVAILABLE, "no class"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the case that wants no file would depend on what ran before it.
        QFile::remove(registryPath());
        if (!c.registry.isEmpty())
            writeFileBytes(registryPath(), c.registry);
        HRESULT h = S_OK;
        ComPtr<IUnknown> object = ComLoader::create<IUnknown>(c.create, &h);
        EXPECT_EQ(h, c.expected) << hresultText(h).toStdString();
        EXPECT_FALSE(object);
        const QString text = takeErrorInfo();
        EXPECT_TRUE(text.contains(QString::fromLatin1(c.inMessage))) << text.toStdString();
    }
}
