/*
 * Tests an OLE tracer control through the interfaces a host uses: registration and class creation,
 * late-bound properties and methods, persistence, a separate host process, drawing in a form, and
 * whole tracing sessions. Start and Stop raise their own events before they return, while a worker
 * thread's events are posted and arrive once the creator's message loop runs, so tests check the
 * first kind at once and use waitFor or settle for the second. Session tests play the tracer's
 * side with a simulator on a pseudo terminal or a loopback socket, and the worker tests put a
 * scripted driver in place of a real one. Files in the fixture's folder, such as the ini, the
 * debug marker and the parameter file, steer the control and also receive its logs. Within a
 * process just one session can run, so a test has to end its session before the next control can
 * start one.
 */
#include "ControlFixture.h"

#include "ComLoader.h"
#include "ControlSite.h"
#include "QVBsio.h"
#include "QVBsioError.h"
#include "RegistryFile.h"
#include "TracerSim.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <cerrno>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tracercontrol;

namespace {


// Reads the registry file twice, around unregisterServer. The same data object takes both reads,
// so the missing keys at the end also depend on the second read replacing what the first one left
// there.
TEST_F(TracerControl, RegistryHoldsBothClassesAndTheTypeLibraryAndUnregisteringRemovesThem)
{
    RegistryData data;
    QString error;
    ASSERT_EQ(RegistryFile(registryPath()).read(&data, &error), S_OK);
    const QString control = u"CLSID\\"_s + QString::fromLatin1(qintra::ControlClassIdText);
    const QString page = u"CLSID\\"_s + QString::fromLatin1(qintra::PageClassIdText);
    EXPECT_EQ(data.value(control), u"TqvQintra Control"_s);
    EXPECT_EQ(data.value(control + u"\\ProgID"_s), u"TqvQintra.QintraCtrl.1"_s);
    EXPECT_EQ(data.value(control + u"\\InprocServer32"_s, u"ThreadingModel"_s), u"Apartment"_s);
    // Both sides are reduced to canonical paths, so a symbolic link or a relative spelling in the
    // build path does not make the comparison fail.
    EXPECT_EQ(QFileInfo(data.value(control + u"\\InprocServer32"_s)).canonicalFilePath(),
              QFileInfo(QString::fromLatin1(ZK_QINTRA_LIBRARY)).canonicalFilePath());
    EXPECT_TRUE(data.hasKey(control + u"\\Control"_s));
    EXPECT_TRUE(data.hasKey(control + u"\\Insertable"_s));
    // The registry holds the status bits as decimal text: 0x20191 is 131072 + 401, so the stored
    // string is "131473".
    EXPECT_EQ(data.value(control + u"\\MiscStatus\\1"_s), QString::number(0x20191));
    EXPECT_EQ(data.value(control + u"\\Version"_s), u"4.42"_s);
    EXPECT_EQ(data.value(u"TqvQintra.QintraCtrl.1\\CLSID"_s), QString::fromLatin1(qintra::ControlClassIdText));
    EXPECT_EQ(data.value(page), u"TqvQintra Property Page"_s);
    EXPECT_EQ(data.value(u"QINTRA.QintraPropPage.1\\CLSID"_s), QString::fromLatin1(qintra::PageClassIdText));
    // The Control key marks a class as an insertable control, so the property page class must be
    // registered without it.
    EXPECT_FALSE(data.hasKey(page + u"\\Control"_s));
    const QString lib = u"TypeLib\\"_s + QString::fromLatin1(qintra::LibraryIdText) + u"\\4.42"_s;
    EXPECT_EQ(data.value(lib), u"TQV Qintra ActiveX-Steuerelementmodul"_s);

    ASSERT_EQ(m_lib.unregisterServer(), S_OK);
    ASSERT_EQ(RegistryFile(registryPath()).read(&data, &error), S_OK);
    EXPECT_FALSE(data.hasKey(control));
    EXPECT_FALSE(data.hasKey(page));
    EXPECT_FALSE(data.hasKey(u"TqvQintra.QintraCtrl.1"_s));
    EXPECT_FALSE(data.hasKey(lib));
    // Preset to success, so the error checked below must have been written by create itself and
    // cannot be a leftover.
    HRESULT h = S_OK;
    EXPECT_FALSE(ComLoader::create<IDispatch>(QString::fromLatin1(qintra::ControlClassIdText), &h));
    EXPECT_EQ(h, REGDB_E_CLASSNOTREG);
}

// A directory stands where the registry file is expected, so it can't be opened for writing.
// Registration has to report that as a failure code and must leave nothing behind in the
// directory.
TEST_F(TracerControl, UnwritableRegistryRegistersNoClass)
{
    const QString folder = file(u"as-folder.ini"_s);
    ASSERT_TRUE(QDir().mkpath(folder));
    qputenv("ZK4_COM_REGISTRY", folder.toLocal8Bit());
    // The literal is too large for a signed 32-bit int and is therefore unsigned; the cast gives
    // it the signed type of HRESULT before the two are compared.
    EXPECT_EQ(m_lib.registerServer(), static_cast<HRESULT>(0x80040200));
    EXPECT_TRUE(QDir(folder).isEmpty());
}

// Keeps the whole registration and changes just the library path, so the class is still found and
// the failure comes from loading the library. The caller must get a null pointer and a failure
// code.
TEST_F(TracerControl, RegistryEntryNamingAMissingLibraryFailsCleanly)
{
    RegistryData data;
    QString error;
    ASSERT_EQ(RegistryFile(registryPath()).read(&data, &error), S_OK);
    const QString key = u"CLSID\\"_s + QString::fromLatin1(qintra::ControlClassIdText) + u"\\InprocServer32"_s;
    data.setDefault(key, file(u"gone/libTqvQintra.so"_s));
    QFile out(registryPath());
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(data.serialize().toUtf8());
    // QFile buffers its writes, so the file has to be closed before create reads the registry
    // again; otherwise it could see a truncated file.
    out.close();
    HRESULT h = S_OK;
    EXPECT_FALSE(ComLoader::create<IDispatch>(QString::fromLatin1(qintra::ControlProgId), &h));
    EXPECT_TRUE(FAILED(h));
}

// Covers three things on one fresh control: the default values, the signed Alt properties that
// share storage with the unsigned ones, and writes refused during type conversion, which must
// leave the old value in place.
TEST_F(TracerControl, NewControlsValuesAltViewsAndRefusedValues)
{
    ComPtr<IDispatch> c = create();
    ASSERT_TRUE(c);
    using namespace qintra::dispid;
    const QPair<DispId, long long> defaults[] = {{TracerTyp, 10}, {CharLength, 8}, {StopLength, 0}, {Rate, 19200},
        {Parity, 0}, {FlowCtrl, 0}, {Port, 1}, {IPAddress, 0}, {IPPort, 0}, {IPAddrAlt, 0}, {IPPortAlt, 0}};
    for (const auto &[id, value] : defaults)
        EXPECT_EQ(get(c.get(), id).toLongLong(), value) << id;

    EXPECT_EQ(put(c.get(), IPAddress, QVariant::fromValue(3232235777u)), S_OK);
    EXPECT_EQ(get(c.get(), IPAddrAlt).toInt(), static_cast<int>(3232235777u));
    // The sharing works in the other direction too: -2 written through the signed view reads back
    // as 0xFFFFFFFE, which is 4294967294.
    EXPECT_EQ(put(c.get(), IPPortAlt, QVariant::fromValue(-2)), S_OK);
    EXPECT_EQ(get(c.get(), IPPort).toUInt(), 0xFFFFFFFEu);

    // the automation conversion refuses, the value stays
    EXPECT_EQ(put(c.get(), TracerTyp, u"zehn"_s), DISP_E_TYPEMISMATCH);
    // 70000 does not fit into 16 bits, signed or unsigned, so the conversion reports an overflow
    // and does not cut the value down.
    EXPECT_EQ(put(c.get(), CharLength, 70000), DISP_E_OVERFLOW);
    // The unsigned property refuses a negative number, although the signed port view above
    // accepted -2. A caller holding signed values has to go through the Alt properties.
    EXPECT_EQ(put(c.get(), IPAddress, -1), DISP_E_OVERFLOW);
    EXPECT_EQ(get(c.get(), TracerTyp).toInt(), 10);
    EXPECT_EQ(get(c.get(), CharLength).toInt(), 8);
    EXPECT_EQ(get(c.get(), IPAddress).toUInt(), 3232235777u);
    takeErrorInfo();

    // a new control has no driver to give a shape
    QVariantList args{QVariant::fromValue(short(1))};
    QVariant v;
    // The call itself succeeds; the failure is told only in the returned text. A host that looks
    // at the HRESULT alone would not notice that there is no shape.
    EXPECT_EQ(c->Invoke(GetData, 0, MethodCall, args, &v), S_OK);
    EXPECT_EQ(v.toString(), u"No valid tracer object"_s);
}

// Saves one control's properties and loads them into a second one. The address and the port are
// set as well, to show that they are left out of the saved map and keep their default of 0 in the
// loaded control.
TEST_F(TracerControl, SaveAndLoadKeepTheSevenPersistedPropertiesOnly)
{
    using namespace qintra::dispid;
    ComPtr<IDispatch> c = create();
    ASSERT_TRUE(c);
    auto persist = ComPtr<IUnknown>(c.get()).as<IPersistProperties>();
    ASSERT_TRUE(persist);
    EXPECT_EQ(persist->IsDirty(), S_FALSE);
    // Each value differs from the default of a new control, so a Load that did nothing could not
    // pass. FlowCtrl stays 4 here because no Start is called, and it is Start that turns 4 into 3.
    const QPair<DispId, int> values[] = {{TracerTyp, 13}, {CharLength, 7}, {StopLength, 2}, {Rate, 9600},
        {Parity, 2}, {FlowCtrl, 4}, {Port, 5}};
    for (const auto &[id, value] : values)
        ASSERT_EQ(put(c.get(), id, value), S_OK);
    ASSERT_EQ(put(c.get(), IPAddress, 77u), S_OK);
    ASSERT_EQ(put(c.get(), IPPort, 4000u), S_OK);
    QVariantMap saved;
    EXPECT_EQ(persist->IsDirty(), S_OK) << "a written property marks the control modified";
    // The second argument asks Save to clear the modified mark, which is why IsDirty changes from
    // S_OK to S_FALSE.
    ASSERT_EQ(persist->Save(&saved, true), S_OK);
    EXPECT_EQ(persist->IsDirty(), S_FALSE);
    EXPECT_EQ(saved.value(u"TracerTyp"_s).toInt(), 13);
    EXPECT_FALSE(saved.contains(u"IPAddress"_s));
    EXPECT_FALSE(saved.contains(u"IPPort"_s));

    ComPtr<IDispatch> other = create();
    auto otherPersist = ComPtr<IUnknown>(other.get()).as<IPersistProperties>();
    ASSERT_EQ(otherPersist->Load(saved), S_OK);
    for (const auto &[id, value] : values)
        EXPECT_EQ(get(other.get(), id).toInt(), value) << id;
    EXPECT_EQ(get(other.get(), IPAddress).toUInt(), 0u);
    EXPECT_EQ(get(other.get(), IPPort).toUInt(), 0u);
}

// Drives the control from another process, so that class creation by id, property access, events
// and drawing work without help from the test's own process. The commands are given as arguments
// in the order they are to run.
TEST_F(TracerControl, TqvhostCreatesTheControlByClassIdAndSetsItsProperties)
{
    writeIni(u"Notice1=Shop notice line one\r\nNotice2=Shop notice line two\r\n"_s);
    QProcess host;
    host.start(QString::fromLatin1(ZK_TQVHOST),
               {u"--registry"_s, registryPath(), u"run"_s, QString::fromLatin1(qintra::ControlClassIdText),
                u"set TracerTyp=15"_s, u"get TracerTyp"_s, u"set IPAddress=3232235777"_s, u"get IPAddrAlt"_s,
                u"call Stop"_s, u"events"_s, u"render "_s + file(u"qintra.png"_s)});
    ASSERT_TRUE(host.waitForFinished(30000));
    const QString out = QString::fromUtf8(host.readAllStandardOutput());
    EXPECT_EQ(host.exitCode(), 0) << out.toStdString() << host.readAllStandardError().toStdString();
    EXPECT_TRUE(out.contains(u"TracerTyp = 15"_s)) << out.toStdString();
    // The address was set through the unsigned property; the signed view prints the same bits as
    // 3232235777 - 4294967296.
    EXPECT_TRUE(out.contains(u"IPAddrAlt = -1062731519"_s)) << out.toStdString();
    EXPECT_TRUE(out.contains(u"Stop() called."_s)) << out.toStdString();
    EXPECT_TRUE(out.contains(u"Tracer stopped ."_s)) << out.toStdString();
    // the drawing is kept as an artefact
    QDir().mkpath(u"test-artifacts"_s);
    // QFile::copy refuses to overwrite an existing file, so the picture of an earlier run has to
    // go first.
    QFile::remove(u"test-artifacts/tqvhost-TqvQintra.png"_s);
    EXPECT_TRUE(QFile::copy(file(u"qintra.png"_s), u"test-artifacts/tqvhost-TqvQintra.png"_s));
}

// The marker file switches logging on only while it is writable. The first control sees it
// read-only and must write no log; a second control, created after the mode change, writes one, so
// the log holds the second control's lines alone.
TEST_F(TracerControl, DebugMarkerWriteProtectedDoesNotCount)
{
    writeFile(u"debugON.txt"_s, "");
    ASSERT_EQ(::chmod(QFile::encodeName(file(u"debugON.txt"_s)).constData(), 0444), 0);
    EventSink sink;
    ComPtr<IDispatch> c = create(&sink);
    call(c.get(), qintra::dispid::Stop);
    EXPECT_FALSE(QFile::exists(file(u"QintraPlus.log"_s))) << "level 0 writes no log";

    ASSERT_EQ(::chmod(QFile::encodeName(file(u"debugON.txt"_s)).constData(), 0644), 0);
    ComPtr<IDispatch> d = create(&sink);
    call(d.get(), qintra::dispid::Stop);
    QFile log(file(u"QintraPlus.log"_s));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = log.readAll().split('\n');
    // Each line ends in CR LF. Splitting at the LF leaves the CR at the end of each entry, as the
    // checks below expect, and adds an empty entry after the last LF.
    ASSERT_EQ(lines.size(), 3); // two lines and the empty rest
    EXPECT_TRUE(lines[0].endsWith(" : 98 : Stop() called.\r"));
    EXPECT_TRUE(lines[1].endsWith(" : -123 : Tracer stopped .\r"));
    // The time stamp in front of the first separator has a fixed width of 14 characters.
    EXPECT_EQ(lines[0].indexOf(" : "), 14);
}

// Without a session Stop still succeeds and reports its begin and end, but leaves out "Thread
// ended." and "Cleanup.", which belong to a worker or driver that has to be put away.
TEST_F(TracerControl, StopWithoutSessionOrDriver)
{
    EventSink sink;
    ComPtr<IDispatch> c = create(&sink);
    EXPECT_EQ(call(c.get(), qintra::dispid::Stop), 0);
    EXPECT_EQ(plain(sink), (Events{{98, u"Stop() called."_s}, {-123, u"Tracer stopped ."_s}}));
}

// The USB port loads libGT3_USB.so by name: the control's run-time search
// path holds its own folder, where the build puts that library too.
TEST(TracerControlLibrary, RunPathHoldsTheControlsFolderWhereTheUsbLibraryLies)
{
    const QString library = QString::fromLatin1(ZK_QINTRA_LIBRARY);
    QProcess readelf;
    readelf.start(u"readelf"_s, {u"-d"_s, library});
    ASSERT_TRUE(readelf.waitForFinished(30000));
    ASSERT_EQ(readelf.exitCode(), 0);
    const QString dynamic = QString::fromLocal8Bit(readelf.readAllStandardOutput());
    QString runPath;
    bool oldRPath = false;
    // Each entry of the dynamic section is on a line of its own with the path in square brackets,
    // for example "(RUNPATH) Library runpath: [$ORIGIN:/opt/x]", from which "$ORIGIN:/opt/x" is
    // cut. The opening parenthesis in the search text keeps "(RPATH)" from matching a RUNPATH
    // line.
    for (const QString &line : dynamic.split(u'\n')) {
        if (line.contains(u"(RPATH)"_s))
            oldRPath = true;
        if (line.contains(u"(RUNPATH)"_s))
            runPath = line.section(u'[', 1).section(u']', 0, 0);
    }
    // The dynamic linker searches an RPATH before LD_LIBRARY_PATH but a RUNPATH after it, so the
    // kind of entry decides whether a host can put its own library folder first.
    EXPECT_FALSE(oldRPath) << "RUNPATH, so a host's LD_LIBRARY_PATH still comes first";
    // The path is split at the colons and compared entry by entry, so a longer entry that merely
    // begins with $ORIGIN does not count.
    EXPECT_TRUE(runPath.split(u':').contains(u"$ORIGIN"_s)) << runPath.toStdString();
    EXPECT_TRUE(QFileInfo::exists(QFileInfo(library).dir().filePath(u"libGT3_USB.so"_s)));
}

// GetIPTracers blocks the host's thread for its window while tracers
// announce themselves on loopback; its events come during the call, on that
// thread, and the list is decoded from Windows-1252.
struct DiscoveryCase
{
    const char *name;
    QList<QByteArray> datagrams;
    bool repeated; // sent every 100 ms, as tracers repeat it, or once
    // The test keeps its own socket bound to the port during the call, so that the control's bind
    // fails.
    bool portTaken;
    // Entries are joined by semicolons, each a two-digit prefix, the address and the port with
    // colons between them. A bind failure gives "err" and a number in place of the list.
    QString result;
    Events events;
};

// Runs GetIPTracers on the test's thread while a second thread plays the announcing tracers.
// Result, events, event thread and duration are checked for each case.
TEST_F(TracerControl, GetIPTracersListsTheAnnouncedTracersOrItsFailure)
{
    // In the second case the prefix follows from the announcement: NAME=E-TESS gives 36 and
    // DEV=TRC BLUE gives 38, while the XYZ datagram is dropped. The tracers repeat themselves
    // about ten times in the window but appear once each. A plain TRC without a port gives prefix
    // 00, an empty port field and event -211, yet reception goes on to event 202. It is sent once,
    // to match the single -211. A failed bind ends the call without 202.
    const DiscoveryCase cases[] = {
        {"nobody announces", {}, true, false, QString(), {{200, u"GetIPAddress started."_s}, {202, u"Finished receiving"_s}}},
        {"two tracers, a foreign datagram ignored",
            {"DEV=TRC\r\nNAME=E-TESS\r\nIP=192.168.1.20\r\nPORT=4000\r\n", "DEV=XYZ\rIP=1.1.1.1\rPORT=1\r",
                "DEV=TRC BLUE\rIP=192.168.1.21\rPORT=4001\r"},
            true, false, u"36:192.168.1.20:4000;38:192.168.1.21:4001"_s,
            {{200, u"GetIPAddress started."_s}, {202, u"Finished receiving"_s}}},
        {"missing port field and a Windows-1252 byte", {"DEV=TRC\rIP=caf\xe9\r"}, false, false, u"00:caf\u00e9:"_s,
            {{200, u"GetIPAddress started."_s}, {-211, u"Error 211"_s}, {202, u"Finished receiving"_s}}},
        {"port already bound", {}, true, true, u"err 204"_s,
            {{200, u"GetIPAddress started."_s}, {-204, u"bind failed"_s}}},
    };
    for (const DiscoveryCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A port of our own, held open for the "taken" case.
        const int holder = ::socket(AF_INET, SOCK_DGRAM, 0);
        // The port is left at 0, so the system picks a free one. getsockname then writes it back
        // into addr, which also serves the announcer as its destination.
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
        socklen_t len = sizeof addr;
        ::getsockname(holder, reinterpret_cast<sockaddr *>(&addr), &len);
        const std::uint16_t port = ntohs(addr.sin_port);
        // Closing the socket frees the port for the control to bind; in the "taken" case it stays
        // open until after the call.
        if (!c.portTaken)
            ::close(holder);
        // The variable holds the port and the length of the window in milliseconds, for example
        // "40000,1200".
        qputenv("ZK4_TRACER_DISCOVERY", QByteArray::number(port) + ",1200");

        std::atomic<bool> done{false};
        // The thread uses done, addr and the current case by reference, so it has to be joined
        // before they go out of scope. Between here and the join there are only EXPECT checks,
        // because an ASSERT would return with the thread still running and end the program.
        std::thread announcer([&] {
            const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
            // Gives the control time to bind its socket. A datagram sent before that would be
            // lost, and the case that sends just once would then find nothing.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            for (bool first = true; !done; first = false) {
                if (first || c.repeated)
                    for (const QByteArray &d : c.datagrams)
                        ::sendto(fd, d.constData(), size_t(d.size()), 0, reinterpret_cast<const sockaddr *>(&addr),
                            sizeof addr);
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            ::close(fd);
        });

        EventSink sink;
        ComPtr<IDispatch> control = create(&sink);
        QVariantList args;
        QVariant result;
        QElapsedTimer t;
        t.start();
        EXPECT_EQ(control->Invoke(qintra::dispid::GetIPTracers, 0, MethodCall, args, &result), S_OK);
        // Taken before the join, since the announcer may sleep up to another 100 ms before it sees
        // the flag.
        const qint64 took = t.elapsed();
        done = true;
        announcer.join();
        if (c.portTaken)
            ::close(holder);
        qunsetenv("ZK4_TRACER_DISCOVERY");

        // When no tracer is found the result must still be an empty string and not an empty
        // variant, which toString alone would not tell apart.
        EXPECT_EQ(result.userType(), QMetaType::QString);
        EXPECT_EQ(result.toString(), c.result);
        // the events reached the host before the call returned
        EXPECT_EQ(plain(sink), c.events);
        for (const auto &e : sink.events)
            EXPECT_EQ(e.thread, QThread::currentThread());
        // A failed bind has to return at once. Otherwise the call lasts the full 1200 ms window
        // even when tracers have already answered; the bound lies 100 ms lower as tolerance.
        if (c.portTaken)
            EXPECT_LT(took, 500);
        else
            EXPECT_GE(took, 1100);
    }
}

// Start's own events for a table of settings and files; each session then
// fails at once (no line behind COM1/COM3, or no driver) and is stopped.
struct StartCase
{
    const char *name;
    int tracerTyp;
    int stopLength;
    int flowCtrl;
    QByteArray cfg; // parameter file, empty: none
    // The events raised by the time Start returns, compared as a complete list.
    Events start;
    // The FlowCtrl value read back after Start, which may differ from the one that was set.
    int flowAfter;
    int lastPosted; // the worker's final event; 0 for none
};

// Runs Start once per row and checks first the events it raises itself, then the worker's final
// one. Start returns 0 in each row, even for an unsupported type, because such failures are found
// by the worker and reached only through its events.
TEST_F(TracerControl, StartEventsForSettingsAndFiles)
{
    // StopLength carries two things: 21 is split into 1 for the line settings and 2 for the debug
    // level, hence "8,0,1,0" and "debug=2". The file "52,3" replaces the type by 52 and the port
    // by 3, while text that does not start with a number is reported as imported but leaves both
    // alone. The settings line still shows the FlowCtrl that was set; the property reads the
    // adjusted value afterwards. The byte-order mark is a separate literal because "\xBF52" would
    // be read as one long escape.
    const StartCase cases[] = {
        {"defaults", 10, 0, 0, {},
         {{0, u"Tracer started"_s}, {99, u"10 COM1,19200,8,0,0,0 ver:4.42 TQV debug=0"_s},
          {1, u"Tracer-thread created."_s}},
         0, -999},
        // an editor's UTF-8 byte-order mark is no part of the first number
        {"parameter file 52,3 behind a byte-order mark", 10, 0, 0, "\xEF\xBB\xBF" "52,3",
         {{0, u"Tracer started"_s}, {99, u"Parameter from cfg file imported!"_s},
          {99, u"52 COM3,19200,8,0,0,0 ver:4.42 TQV debug=0"_s}, {1, u"Tracer-thread created."_s}},
         0, -999},
        {"parameter file 52,3", 10, 0, 0, "52,3",
         {{0, u"Tracer started"_s}, {99, u"Parameter from cfg file imported!"_s},
          {99, u"52 COM3,19200,8,0,0,0 ver:4.42 TQV debug=0"_s}, {1, u"Tracer-thread created."_s}},
         0, -999},
        {"StopLength 21", 10, 21, 0, {},
         {{0, u"Tracer started"_s}, {99, u"10 COM1,19200,8,0,1,0 ver:4.42 TQV debug=2"_s},
          {1, u"Tracer-thread created."_s}},
         0, -999},
        {"FlowCtrl 4 becomes 3", 10, 0, 4, {},
         {{0, u"Tracer started"_s}, {99, u"10 COM1,19200,8,0,0,4 ver:4.42 TQV debug=0"_s},
          {1, u"Tracer-thread created."_s}},
         3, -999},
        {"type 21 clears FlowCtrl", 21, 0, 2, {},
         {{0, u"Tracer started"_s}, {99, u"21 COM1,19200,8,0,0,2 ver:4.42 TQV debug=0"_s},
          {1, u"Tracer-thread created."_s}},
         0, -999},
        {"type 15 unsupported", 15, 0, 0, {},
         {{0, u"Tracer started"_s}, {99, u"15 COM1,19200,8,0,0,0 ver:4.42 TQV debug=0"_s},
          {1, u"Tracer-thread created."_s}},
         0, -2},
        {"file test mode", 1001, 0, 0, {}, {{0, u"Tracer started"_s}}, 0, 0},
        {"parameter file of text", 10, 0, 0, "Rate=9600\r\n",
         {{0, u"Tracer started"_s}, {99, u"Parameter from cfg file imported!"_s},
          {99, u"10 COM1,19200,8,0,0,0 ver:4.42 TQV debug=0"_s}, {1, u"Tracer-thread created."_s}},
         0, -999},
    };
    for (const StartCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A parameter file left by the previous row would change the type and port of this one.
        QFile::remove(file(u"TqvQintra.cfg"_s));
        if (!c.cfg.isEmpty())
            writeFile(u"TqvQintra.cfg"_s, c.cfg);
        // The sink is declared before the control and so outlives it. When the control goes out of
        // scope its session ends too, which frees the way for the next row.
        EventSink sink;
        ComPtr<IDispatch> ctl = create(&sink);
        using namespace qintra::dispid;
        put(ctl.get(), TracerTyp, c.tracerTyp);
        put(ctl.get(), StopLength, c.stopLength);
        put(ctl.get(), FlowCtrl, c.flowCtrl);
        EXPECT_EQ(call(ctl.get(), Start), 0);
        // Compared before the message loop runs again, so the worker's posted events cannot be in
        // the list yet.
        EXPECT_EQ(plain(sink), c.start);
        EXPECT_EQ(get(ctl.get(), FlowCtrl).toInt(), c.flowAfter);
        if (c.lastPosted != 0) {
            EXPECT_TRUE(waitFor(sink, c.lastPosted));
            for (const auto &e : sink.events)
                EXPECT_EQ(e.thread, QThread::currentThread());
            if (c.lastPosted == -2)
                EXPECT_EQ(sink.events.last().text, u"Unsupported tracertype."_s);
            else
                EXPECT_EQ(sink.events.last().text, u"Tracefunction stopped with error!"_s);
        } else {
            // A worker started by mistake would get 300 ms to post something, and the list must
            // still be unchanged afterwards.
            settle(300);
            EXPECT_EQ(plain(sink), c.start) << "no worker";
        }
    }
}

TEST_F(TracerControl, Type999RunsTheGenericOmaDriverInTestMode)
{
    // The message is framed by control bytes as it would be on the line. The first byte is a
    // literal of its own, since the A of "ANS" is a hex digit and would otherwise become part of
    // the escape.
    writeFile(u"Test.OMA"_s, "\x1c" "ANS=TRC\r\nJOB=42\r\nTRCFMT=1;4;E;R;F\r\nR=2500;2600;2500;2400\r\n\x1e\x1d");
    EventSink sink;
    ComPtr<IDispatch> c = create(&sink);
    put(c.get(), qintra::dispid::TracerTyp, 999);
    EXPECT_EQ(call(c.get(), qintra::dispid::Start), 0);
    ASSERT_TRUE(waitFor(sink, 9));
    // Events that come after number 9 also have to be in the list, or the two checks for absent
    // numbers would prove little.
    settle(200);
    QList<int> numbers;
    for (const auto &e : sink.events)
        numbers << e.number;
    EXPECT_TRUE(numbers.contains(42)) << "the message came from the test file";
    EXPECT_FALSE(numbers.contains(5)) << "no port in test mode";
    EXPECT_FALSE(numbers.contains(-999));
    EXPECT_TRUE(QFile::exists(file(u"QintraIN.bin"_s)));
    EXPECT_EQ(call(c.get(), qintra::dispid::Stop), 0);
}

// A session on port 93 inside the loaded control finds the USB library
// beside it (no device on this machine, so its open call fails with its own
// text instead of the library being missing).
TEST_F(TracerControl, PortNinetyThreeLoadsTheUsbLibraryBesideTheControl)
{
    EventSink sink;
    ComPtr<IDispatch> c = create(&sink);
    put(c.get(), qintra::dispid::TracerTyp, 43);
    put(c.get(), qintra::dispid::Port, 93);
    EXPECT_EQ(call(c.get(), qintra::dispid::Start), 0);
    QElapsedTimer t;
    t.start();
    // The session's failure is read from the library's error log, so the loop waits for that file,
    // for at most 10 s. settle keeps the message loop going meanwhile.
    while (!QFile::exists(file(u"USB_LastError.log"_s)) && t.elapsed() < 10000)
        settle(50);
    // The file may exist before its text is complete, so its writer gets a little more time before
    // the log is read.
    settle(200);
    EXPECT_EQ(call(c.get(), qintra::dispid::Stop), 0);
    QFile log(file(u"USB_LastError.log"_s));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    // Two different outcomes write to this log. Text about a missing library means the search
    // beside the control failed; text about the device or its driver means the library was loaded
    // and called.
    EXPECT_FALSE(text.contains("GT3_USB.DLL not found")) << text.toStdString();
    EXPECT_TRUE(text.contains("Can not find specified USB device") || text.contains("Can not open Windriver"))
        << text.toStdString();
}


// The tracer's side of one conversation in its order: a request to initialise, an answer with a
// definition, the request for a trace job, and the trace itself.
const QByteArray M1 = "REQ=INI\r\n";
const QByteArray M2 = "ANS=INI\r\nDEF=ABC;5\r\n";
const QByteArray M3 = "REQ=TRC\r\nJOB=42\r\nTRCFMT=1;400;E;R;F\r\n";
// The second field of TRCFMT is the number of radii, 4, and matches the four values in the R
// record.
const QByteArray M4 = "ANS=TRC\r\nJOB=42\r\nTRCFMT=1;4;E;R;F\r\nR=2500;2600;2500;2400\r\n";

// Follows one complete session over the simulated serial line, from Start through four messages to
// the final event, then checks the raw record, the log and what Stop still has to do.
TEST_F(TracerControlSession, GenericOmaSessionDeliversItsEventsInOrderOnTheCreatorsThread)
{
    SimScript script;
    // Each frame from the tracer is answered twice, first by an acknowledgement and then by a
    // reply with STATUS=0. In the reply to the job request the control repeats the 400 points but
    // asks for format B where the tracer offered R.
    script.sleep(0.3)
        .sendFrame(M1)
        .expectAck()
        .expectFrame("ANS=INI\r\nSTATUS=0\r\n")
        .sendFrame(M2)
        .expectAck()
        .expectFrame("ANS=INI\r\nSTATUS=0\r\nDEF=ABC;1234\r\nTRCFMT=0;0;E;B\r\n")
        .sendFrame(M3)
        .expectAck()
        .expectFrame("ANS=TRC\r\nSTATUS=0\r\nJOB=42\r\nTRCFMT=1;400;E;B\r\n")
        .sendFrame(M4)
        .expectAck()
        .expectFrame("ANS=TRC\r\nSTATUS=0\r\nJOB=42\r\n");
    ASSERT_TRUE(startSim(script));
    // An empty, writable marker file raises the debug level to 3, as the settings event shows, and
    // makes the control write the log that is read at the end.
    writeFile(u"debugON.txt"_s, "");
    EventSink sink;
    ComPtr<IDispatch> c = sessionControl(sink, 13);
    EXPECT_EQ(call(c.get(), qintra::dispid::Start), 0);
    ASSERT_TRUE(waitFor(sink, 9, 20000)) << m_sim.errors().toStdString();
    // Event 9 shows that the control is content; finish shows that the simulator also got each
    // reply its script expects.
    EXPECT_TRUE(m_sim.finish());
    settle(200);
    const Events events = plain(sink);
    ASSERT_GE(events.size(), 6);
    EXPECT_EQ(events[0], qMakePair(0, u"Tracer started"_s));
    EXPECT_EQ(events[1], qMakePair(99, u"13 COM5,9600,8,0,0,0 ver:4.42 TQV debug=3"_s));
    EXPECT_EQ(events[2], qMakePair(1, u"Tracer-thread created."_s));
    EXPECT_EQ(events[3], qMakePair(5, u"Opening serial port."_s));
    // the driver's steps in the order it raised them
    QList<int> numbers;
    for (const auto &e : events)
        numbers << e.first;
    // A number that is missing gives index -1, which fails one of the comparisons, so the chain
    // checks both presence and order.
    const int ini = numbers.indexOf(12), job = numbers.indexOf(13), done = numbers.indexOf(9);
    EXPECT_TRUE(ini > 3 && job > ini && done > job) << ini << " " << job << " " << done;
    EXPECT_EQ(events.last(), qMakePair(9, u"Data successfully received."_s));
    for (const auto &e : sink.events)
        EXPECT_EQ(e.thread, QThread::currentThread());

    // the raw record of the session, and every event in the log
    QFile in(file(u"QintraIN.bin"_s));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    EXPECT_TRUE(in.readAll().contains("R=2500;2600;2500;2400"));
    QFile log(file(u"QintraPlus.log"_s));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    EXPECT_TRUE(text.contains(" : 0 : Tracer started\r\n"));
    EXPECT_TRUE(text.contains(" : 9 : Data successfully received.\r\n"));

    // the driver is kept until Stop
    sink.events.clear();
    EXPECT_EQ(call(c.get(), qintra::dispid::Stop), 0);
    EXPECT_EQ(plain(sink), (Events{{98, u"Stop() called."_s}, {98, u"Thread ended."_s}, {98, u"Cleanup."_s},
                                   {-123, u"Tracer stopped ."_s}}));
}

// Here the roles at the start are reversed: the control speaks first with REQ=INI, describes
// itself when the tracer asks, and then requests the job. The trace data takes the same way to
// event 9 as in the other session types.
TEST_F(TracerControlSession, EdgerLeadSessionRunsThroughTheControl)
{
    // this tracer type waits for the tracer's questions as an edger would
    const QByteArray description = "ANS=INI\r\nDEV=EDG\r\nOMAV=3.00\r\nVEN=QVB\r\nMODEL=QINTRA\r\n"
                                   "MNAME=\"www.example.com\"\r\nSN=\"V 2.12\"\r\nTRCFMT=1;512;E;B\r\nZFMT=1;512;E;B\r\n"
                                   "DEF=\"Request\"\r\nD=CIRC;DBL;HBOX;VBOX;ZTILT;FCRV;FTYP;\r\nENDDEF=\"Request\"\r\n";
    SimScript script;
    script.expectFrame("REQ=INI\r\n")
        .sendFrame("ANS=INI\r\n")
        .expectAck()
        .expectFrame(description)
        .sendFrame("ANS=INI\r\nDEF=X;3\r\n")
        .expectAck()
        .expectFrame("REQ=3\r\nJOB=1\r\n")
        .sendFrame(M4)
        .expectAck()
        .drain(0.3);
    ASSERT_TRUE(m_sim.startPty(script));
    // One ini has to hold both settings: the COM5 entry sends port 5 to the simulator's pseudo
    // terminal, and VendorWeb fills the description.
    writeIni(u"COM5="_s + m_sim.hostDevice() + u"\r\nVendorWeb=www.example.com\r\n"_s);
    EventSink sink;
    ComPtr<IDispatch> c = sessionControl(sink, 75);
    EXPECT_EQ(call(c.get(), qintra::dispid::Start), 0);
    ASSERT_TRUE(waitFor(sink, 9, 20000)) << m_sim.errors().toStdString();
    EXPECT_TRUE(m_sim.finish()) << m_sim.errors().toStdString();
    settle(200);
    const Events events = plain(sink);
    ASSERT_GE(events.size(), 4);
    EXPECT_EQ(events[1], qMakePair(99, u"75 COM5,9600,8,0,0,0 ver:4.42 TQV debug=0"_s));
    EXPECT_EQ(events[2], qMakePair(1, u"Tracer-thread created."_s));
    QList<int> numbers;
    for (const auto &e : events)
        numbers << e.first;
    const int ini = numbers.indexOf(11), request = numbers.indexOf(12), job = numbers.indexOf(13);
    EXPECT_TRUE(ini > 2 && request > ini && job > request) << ini << " " << request << " " << job;
    EXPECT_EQ(events.last(), qMakePair(9, u"Data successfully received."_s));
    for (const auto &e : sink.events)
        EXPECT_EQ(e.thread, QThread::currentThread());
    QFile in(file(u"QintraIN.bin"_s));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    EXPECT_TRUE(in.readAll().contains("R=2500;2600;2500;2400"));
    EXPECT_EQ(call(c.get(), qintra::dispid::Stop), 0);
}

// The same conversation as in the serial session, built anew for each transport so that each
// simulator gets a script of its own.
SimScript fourMessages()
{
    SimScript script;
    script.sleep(0.3)
        .sendFrame(M1)
        .expectAck()
        .expectFrame("ANS=INI\r\nSTATUS=0\r\n")
        .sendFrame(M2)
        .expectAck()
        .expectFrame("ANS=INI\r\nSTATUS=0\r\nDEF=ABC;1234\r\nTRCFMT=0;0;E;B\r\n")
        .sendFrame(M3)
        .expectAck()
        .expectFrame("ANS=TRC\r\nSTATUS=0\r\nJOB=42\r\nTRCFMT=1;400;E;B\r\n")
        .sendFrame(M4)
        .expectAck()
        .expectFrame("ANS=TRC\r\nSTATUS=0\r\nJOB=42\r\n");
    return script;
}

TEST_F(TracerControlSession, GenericOmaSessionOverLoopbackAsClientAndAsServer)
{
    // Port 99 makes the control the client, so the simulator listens first and tells its port.
    // Port 98 makes the control the server, so a free port has to be chosen beforehand and given
    // to both sides.
    for (const int port : {99, 98}) {
        SCOPED_TRACE(port);
        TracerSim sim;
        quint16 tcpPort = 0;
        if (port == 99) {
            ASSERT_TRUE(sim.startListening(fourMessages()));
            tcpPort = sim.port();
        } else {
            tcpPort = TracerSim::freePort();
            ASSERT_TRUE(sim.startConnecting(fourMessages(), tcpPort));
        }
        EventSink sink;
        ComPtr<IDispatch> c = create(&sink);
        put(c.get(), qintra::dispid::TracerTyp, 13);
        put(c.get(), qintra::dispid::Port, port);
        put(c.get(), qintra::dispid::IPAddress, QVariant::fromValue(0x7F000001u));
        put(c.get(), qintra::dispid::IPPort, QVariant::fromValue(static_cast<unsigned>(tcpPort)));
        EXPECT_EQ(call(c.get(), qintra::dispid::Start), 0);
        // Guards the index below. Event 1 is the settings line, which Start raises before it
        // returns.
        ASSERT_GE(sink.events.size(), 2);
        EXPECT_EQ(sink.events[1].text, port == 99 ? u"13 TCPIP,127.0.0.1,%1 ver:4.42 debug=0"_s.arg(tcpPort)
                                                   : u"13 TCPIP PAS,%1 ver:4.42 debug=0"_s.arg(tcpPort));
        EXPECT_TRUE(waitFor(sink, 9, 20000)) << sim.errors().toStdString();
        EXPECT_TRUE(sim.finish()) << sim.errors().toStdString();
        EXPECT_EQ(sink.events.last().text, u"Data successfully received."_s);
        EXPECT_EQ(call(c.get(), qintra::dispid::Stop), 0);
    }
}

// The simulator stays silent for 30 s, so the worker is held in a read. Stop has to interrupt that
// read and not wait for its timeout.
TEST_F(TracerControlSession, StopDuringABlockedReadEndsTheSessionWithinASecond)
{
    ASSERT_TRUE(startSim(SimScript().sleep(30)));
    EventSink sink;
    ComPtr<IDispatch> c = sessionControl(sink, 11);
    EXPECT_EQ(call(c.get(), qintra::dispid::Start), 0);
    ASSERT_TRUE(waitFor(sink, 5));
    // Event 5 comes when the port is being opened; the pause lets the worker go on from there into
    // the read that Stop is meant to interrupt.
    settle(300);
    sink.events.clear();
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(call(c.get(), qintra::dispid::Stop), 0);
    EXPECT_LT(t.elapsed(), 1000);
    EXPECT_EQ(plain(sink).mid(0, 4), (Events{{98, u"Stop() called."_s}, {98, u"Thread ended."_s},
                                             {98, u"Cleanup."_s}, {-123, u"Tracer stopped ."_s}}));
    // the cancellation's own events were posted and come afterwards
    ASSERT_TRUE(waitFor(sink, -9));
    EXPECT_EQ(sink.events.last().text, u"Tracefunction cancled!"_s);
}

// Five rounds let Stop meet the worker at different points of its start. Start's own events take
// indexes 0 to 2, so Stop's begin at 3. All threads have to be gone as soon as Stop returns,
// before the loop delivers the posted cancellation.
TEST_F(TracerControlSession, StopRightAfterStartLeavesNoSessionRunning)
{
    // Stop may come before the worker has made its driver or after: either
    // way no session runs on and the worker reports the cancellation
    ASSERT_TRUE(startSim(SimScript().sleep(30)));
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        EventSink sink;
        ComPtr<IDispatch> c = sessionControl(sink, 11);
        EXPECT_EQ(call(c.get(), qintra::dispid::Start), 0);
        EXPECT_EQ(call(c.get(), qintra::dispid::Stop), 0);
        EXPECT_TRUE(sessionThreadsGone());
        const Events events = plain(sink);
        ASSERT_GE(events.size(), 6);
        EXPECT_EQ(events[3], qMakePair(98, u"Stop() called."_s));
        EXPECT_EQ(events[4], qMakePair(98, u"Thread ended."_s));
        ASSERT_TRUE(waitFor(sink, -9, 3000));
        EXPECT_EQ(sink.events.last().text, u"Tracefunction cancled!"_s);
    }
}

// The running session is known to the whole process. A second control is turned away with -1 and
// event -993, and its own Stop has no thread to end. The control that owns the session ends it and
// starts a new one.
TEST_F(TracerControlSession, StartDuringASessionStopsItFirstAndASecondControlSeesIt)
{
    ASSERT_TRUE(startSim(SimScript().sleep(30)));
    EventSink sink;
    ComPtr<IDispatch> c = sessionControl(sink, 11);
    EXPECT_EQ(call(c.get(), qintra::dispid::Start), 0);
    ASSERT_TRUE(waitFor(sink, 5));

    EventSink otherSink;
    ComPtr<IDispatch> other = create(&otherSink);
    EXPECT_EQ(call(other.get(), qintra::dispid::Start), -1);
    EXPECT_EQ(plain(otherSink), (Events{{0, u"Tracer started"_s}, {98, u"Stop() called."_s},
                                        {-123, u"Tracer stopped ."_s}, {-993, u"Tracer thread already active."_s}}));

    sink.events.clear();
    put(c.get(), qintra::dispid::TracerTyp, 15);
    EXPECT_EQ(call(c.get(), qintra::dispid::Start), 0);
    const Events events = plain(sink);
    // Five events belong to the implied Stop, followed by the settings line and the thread event,
    // which makes seven.
    ASSERT_GE(events.size(), 7);
    EXPECT_EQ(events.mid(0, 5), (Events{{0, u"Tracer started"_s}, {98, u"Stop() called."_s}, {98, u"Thread ended."_s},
                                        {98, u"Cleanup."_s}, {-123, u"Tracer stopped ."_s}}));
    EXPECT_EQ(events.last(), qMakePair(1, u"Tracer-thread created."_s));
    ASSERT_TRUE(waitFor(sink, -2));
}


// Releasing the last reference has to cancel the read, wait for the worker and drop whatever it
// posted, since the host no longer expects calls from this control.
TEST_F(TracerControlSession, DestroyingTheControlEndsItsSessionWithoutEvents)
{
    // type 13 waits up to 30 s for the tracer's first byte, so a control
    // that did not cancel the read would wait for it; the bound leaves a
    // loaded machine room
    ASSERT_TRUE(startSim(SimScript().sleep(30)));
    EventSink sink;
    {
        ComPtr<IDispatch> c = sessionControl(sink, 13);
        // Starts from zero session threads, so the count of one after Start can only be this
        // control's worker.
        EXPECT_TRUE(sessionThreadsGone());
        EXPECT_EQ(call(c.get(), qintra::dispid::Start), 0);
        ASSERT_TRUE(waitFor(sink, 5));
        EXPECT_EQ(sessionThreads(), 1);
        sink.events.clear();
        QElapsedTimer t;
        t.start();
        c.reset();
        EXPECT_LT(t.elapsed(), 5000);
    }
    EXPECT_TRUE(sessionThreadsGone()) << threadNames().join(u' ').toStdString();
    // Runs the loop once more, so that an event still queued for the destroyed control would show
    // up in the sink.
    settle(300);
    EXPECT_TRUE(sink.events.isEmpty());
    // the next control starts afresh
    EventSink next;
    ComPtr<IDispatch> d = create(&next);
    put(d.get(), qintra::dispid::TracerTyp, 15);
    EXPECT_EQ(call(d.get(), qintra::dispid::Start), 0);
    EXPECT_TRUE(waitFor(next, -2));
}

using TracerControlForm = TracerControl;

// Uses the plain fixture under a second suite name. The control is shown in a real window through
// its site, and the grabbed picture is checked by sampling pixels.
TEST_F(TracerControlForm, ControlDrawsItselfInAHostForm)
{
    writeIni(u"Notice1=Shop notice line one\r\nNotice2=Shop notice line two\r\n"_s);
    QWidget form;
    form.setWindowTitle(u"Tracer host"_s);
    auto *layout = new QVBoxLayout(&form);
    layout->addWidget(new QLabel(u"Tracer control through its site"_s));
    // Created without a parent; adding it to the layout hands it to the form, which deletes it at
    // the end of the test.
    auto *site = new ControlSite;
    layout->addWidget(site);
    site->create(QString::fromLatin1(qintra::ControlProgId), registryPath());
    ASSERT_TRUE(site->hasControl());
    site->setMinimumSize(260, 100);
    form.resize(300, 160);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QTest::qWait(50);
    const QImage shot = form.grab().toImage();
    const QString name = u"tracercontrol-form"_s + qEnvironmentVariable("ZK_SCREENSHOT_SUFFIX") + u".png"_s;
    ASSERT_TRUE(shot.save(artifactPath(name)));
    ASSERT_TRUE(site->controlWidget());
    // white where the control is, with dark text on each of its four lines
    // from x = 10 on and nothing left of it
    const QWidget *drawn = site->controlWidget();
    // Widget positions are logical while the image holds physical pixels. At a ratio of 2 the
    // logical point (3, 3) is found at pixel (6, 6).
    const qreal ratio = shot.devicePixelRatio();
    EXPECT_EQ(shot.pixelColor(drawn->mapTo(&form, QPoint(3, 3)) * ratio), QColor(Qt::white));
    for (const int top : {10, 30, 50, 70}) {
        SCOPED_TRACE(top);
        // Each text line is sampled over 16 rows and 200 columns. Dark pixels at x from 0 to 8
        // count as left of the text; column 9 counts as text, which leaves one pixel of room for
        // smoothed glyph edges.
        int dark = 0, darkLeft = 0;
        for (int y = top; y < top + 16; ++y)
            for (int x = 0; x < 200; ++x)
                if (shot.pixelColor(drawn->mapTo(&form, QPoint(x, y)) * ratio).lightness() < 128)
                    ++(x < 9 ? darkLeft : dark);
        EXPECT_GT(dark, 20);
        EXPECT_EQ(darkLeft, 0);
    }
}


// Shows how the worker turns the way a trace ends into its final event. Text thrown by the session
// gives -443 with that text, and a thrown number n gives -n. Other exceptions give -444. A result
// of 3 gives -999, and -9 means cancelled.
TEST_F(TracerControlWorker, WorkerResultsAndExceptionsBecomeItsLastEvent)
{
    const QString failed = u"Tracefunction stopped with error!"_s;
    struct Case
    {
        const char *name;
        std::function<int(ScriptedDriver &)> trace;
        // The failure then happens while the driver is being made, before trace could run, so
        // trace stays null. The same text exception gives -444 with the general message there, not
        // -443 with its own.
        bool makerThrows;
        int number;
        QString text;
    };
    const std::vector<Case> cases{
        {"text from the session, in the 8-bit code page", [](ScriptedDriver &) -> int { throw TracerText{"Port gest\xf6rt"}; },
         false, -443, u"Port gestört"_s},
        {"a number", [](ScriptedDriver &) -> int { throw 17; }, false, -17, failed},
        {"an unsigned number", [](ScriptedDriver &) -> int { throw 5u; }, false, -5, failed},
        {"a port error", [](ScriptedDriver &) -> int { throw QVBsioError{}; }, false, -444, failed},
        {"a standard exception", [](ScriptedDriver &) -> int { throw std::runtime_error("x"); }, false, -444, failed},
        {"text while making the driver", nullptr, true, -444, failed},
        {"a failed session", [](ScriptedDriver &) { return 3; }, false, -999, failed},
        {"a cancelled session", [](ScriptedDriver &) { return -9; }, false, -9, u"Tracefunction cancled!"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The maker is set afresh for each case; the cases after the throwing one need
        // driverTraces to put a working maker back.
        if (c.makerThrows)
            qintra::setTracerMaker([](int) -> std::unique_ptr<TRACER> { throw TracerText{"no driver"}; });
        else
            driverTraces(c.trace);
        EventSink sink;
        ComPtr<IDispatch> control = localControl(sink);
        EXPECT_EQ(call(control.get(), qintra::dispid::Start), 0);
        ASSERT_TRUE(waitFor(sink, c.number));
        // Leaves time for a further event, so that last() really is the worker's final word.
        settle(100);
        EXPECT_EQ(plain(sink).last(), qMakePair(c.number, c.text));
        EXPECT_EQ(call(control.get(), qintra::dispid::Stop), 0);
        // the worker had ended by itself, so Stop did not give up on it
        EXPECT_EQ(plain(sink).count(qMakePair(98, u"Thread still active."_s)), 0);
    }
}

// A Stop or the end of the control that comes while the driver is still
// opening its port finds no port to close. The port the driver opens after
// it must be cancelled all the same, or the session waits out its read
// (30 s here) and Stop gives up on it.
TEST_F(TracerControlWorker, CancelThatComesWhileThePortOpensReachesThePortOpenedAfterIt)
{
    TracerSim sim;
    ASSERT_TRUE(sim.startPty(SimScript().sleep(40)));
    writeIni(u"COM5="_s + sim.hostDevice() + u"\r\n"_s);
    driverTraces([](ScriptedDriver &d) {
        // Runs on the worker thread and tells the test that the driver is tracing but has no port
        // yet, which is the moment to cancel.
        d.Message(21, "tracing");
        // the port opens only once the cancel has looked for it
        for (int i = 0; i < 1000 && !d.CancelRequested; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // The flag may be seen before the cancelling side has finished looking for a port, so the
        // driver waits a little longer before it opens one.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        d.OpenPort();
        // The shared pointer keeps the port object alive during the read, even if the driver lets
        // go of its own reference meanwhile.
        const std::shared_ptr<QVBsio> line = d.port();
        if (!line)
            return -9;
        line->SetTimeouts(0, 300);
        unsigned char byte = 0;
        try {
            // Blocks until the cancel interrupts it, which surfaces as an exception whose code is
            // the negative ECANCELED. The driver reports that code as event 20, and the Stop pass
            // looks for it.
            line->ReadByte(&byte);
            d.Message(20, "read ended");
        } catch (const QVBsioError &e) {
            d.Message(20, "read failed " + QByteArray::number(e.code));
        }
        d.ClosePort();
        return -9;
    });
    for (const bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "control destroyed" : "Stop");
        EventSink sink;
        ComPtr<IDispatch> c = localControl(sink);
        put(c.get(), qintra::dispid::Port, 5);
        put(c.get(), qintra::dispid::Rate, 9600);
        EXPECT_EQ(call(c.get(), qintra::dispid::Start), 0);
        ASSERT_TRUE(waitFor(sink, 21));
        sink.events.clear();
        QElapsedTimer t;
        t.start();
        // Nothing reaches the sink once the control is gone, so this pass relies on the elapsed
        // time and the vanished thread alone.
        if (destroy) {
            c.reset();
        } else {
            EXPECT_EQ(call(c.get(), qintra::dispid::Stop), 0);
            EXPECT_TRUE(plain(sink).contains(qMakePair(98, u"Thread ended."_s))) << plain(sink).size();
            ASSERT_TRUE(waitFor(sink, -9));
            EXPECT_TRUE(plain(sink).contains(qMakePair(20, u"read failed %1"_s.arg(-ECANCELED))))
                << ::testing::PrintToString(plain(sink));
        }
        EXPECT_LT(t.elapsed(), 5000) << "the read was cancelled";
        EXPECT_TRUE(sessionThreadsGone());
    }
}

// The worker sleeps through the cancel for longer than Stop is ready to wait. Stop reports "Thread
// still active." where it otherwise says "Thread ended.", cleans up, and still has to leave a
// usable driver to the worker.
TEST_F(TracerControlWorker, StopGivesUpOnAWorkerThatIgnoresCancelAndKeepsItsDriverValid)
{
    // the driver's port call does not return for 6.5 s, cancelled or not
    driverTraces([](ScriptedDriver &d) {
        std::this_thread::sleep_for(std::chrono::milliseconds(6500));
        // the driver must still be whole after Stop has given up on it
        d.Message(20, "late " + QByteArray::number(d.TracerTyp) + (d.CancelRequested ? " cancelled" : ""));
        return -9;
    });
    EventSink sink;
    ComPtr<IDispatch> c = localControl(sink);
    EXPECT_EQ(call(c.get(), qintra::dispid::Start), 0);
    ASSERT_TRUE(waitFor(sink, 1));
    // Lets the worker get into its long sleep before Stop is timed.
    settle(200);
    sink.events.clear();
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(call(c.get(), qintra::dispid::Stop), 0);
    // A lower bound: Stop must wait more than five seconds before it gives up, so a worker that is
    // merely slow is not reported as stuck.
    EXPECT_GE(t.elapsed(), 5400);
    EXPECT_EQ(plain(sink).mid(0, 4), (Events{{98, u"Stop() called."_s}, {98, u"Thread still active."_s},
                                             {98, u"Cleanup."_s}, {-123, u"Tracer stopped ."_s}}));
    // Stop joined the worker: nothing runs on, and what it posted arrives
    EXPECT_TRUE(sessionThreadsGone());
    ASSERT_TRUE(waitFor(sink, -9));
    EXPECT_TRUE(plain(sink).contains(qMakePair(20, u"late 13 cancelled"_s)));
    // the running flag is free for the next session
    driverTraces([](ScriptedDriver &) { return -9; });
    EventSink next;
    ComPtr<IDispatch> d = localControl(next);
    EXPECT_EQ(call(d.get(), qintra::dispid::Start), 0);
    // A flag left set by the abandoned session would make this Start fail at once with -993, so
    // the list can be checked before the loop runs.
    EXPECT_FALSE(plain(next).contains(qMakePair(-993, u"Tracer thread already active."_s)));
    EXPECT_TRUE(waitFor(next, -9));
}

} // namespace
