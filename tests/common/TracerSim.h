#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QTemporaryDir>

// The steps that tools/tracer-sim plays, in order (see tracer_sim.py).
// A timeout is in seconds; 0 keeps the simulator's default (10 s).
class SimScript
{
public:
    SimScript &expect(const QByteArray &bytes, double timeout = 0);
    SimScript &read(int count, double timeout = 0);
    SimScript &readUntil(const QByteArray &bytes, double timeout = 0);
    SimScript &send(const QByteArray &bytes);
    SimScript &flood(int count, char byte);
    SimScript &sleep(double seconds);
    SimScript &drain(double seconds);
    SimScript &pace(int baud);
    SimScript &close();
    SimScript &reset();
    SimScript &waitClosed(double seconds);
    // Waits until the file at path exists (see TracerSim::goFile).
    SimScript &waitFile(const QString &path, double timeout);
    // A step of a protocol module (tools/tracer-sim/sim_*.py) as it stands.
    SimScript &step(const QJsonObject &step);
    // A protocol played by a device module of the simulator (nidek_sim,
    // weco_sim) with its options.
    SimScript &device(const char *module, QJsonObject options);

    // The tracer's side of the OMA link (see tracer_sim.py).
    SimScript &xorWire(bool on);
    // crc: "good", "bad" or "none"
    SimScript &sendFrame(const QByteArray &text, const char *crc = "good");
    SimScript &expectAck(double timeout = 0);
    // text: the frame's text without RS; a null text takes any. crc:
    // "required", "absent" or "any"; reply: "ACK", "NAK", "FS", "GS", "none"
    // or hex bytes sent as they are.
    SimScript &expectFrame(const QByteArray &text, const char *reply = "ACK", const char *crc = "required",
        double timeout = 0);

    QByteArray json() const;

private:
    SimScript &add(const char *key, const QJsonValue &value, double timeout = 0);
    QJsonArray m_steps;
};

// One chunk of the simulator's record: "rx" (from the control), "tx" (to it)
// or "error"; t in CLOCK_MONOTONIC nanoseconds.
struct SimChunk
{
    QString dir;
    QByteArray bytes;
    qint64 t = 0;
};

// The tracer simulator for one test, with a scratch folder of its own: on
// the far end of a socat pty pair, as a TCP server the control calls, or as
// a TCP client that calls the control's server. Every start waits a bounded
// time; the destructor ends socat and the simulator.
class TracerSim
{
public:
    TracerSim();
    ~TracerSim();
    TracerSim(const TracerSim &) = delete;
    TracerSim &operator=(const TracerSim &) = delete;

    // socat pty pair; the simulator on one end, hostDevice() the other.
    bool startPty(const SimScript &script);
    // The simulator listens on 127.0.0.1:port().
    bool startListening(const SimScript &script);
    // The simulator connects to 127.0.0.1:port, retrying for connectTimeout s.
    bool startConnecting(const SimScript &script, quint16 port, double connectTimeout = 10);

    QString hostDevice() const { return m_hostDevice; }
    quint16 port() const { return m_port; }
    QString folder() const { return m_folder.path(); }
    // A file in the simulator's folder for a waitFile step: the test makes it
    // (with makeGoFile) when the host is ready for the tracer's next step.
    QString goFile() const { return m_folder.filePath(QStringLiteral("go")); }
    static void makeGoFile(const QString &path);

    // Waits for the simulator's end; true when every step went as expected.
    bool finish(int timeoutMs = 15000);
    int exitCode() const { return m_exitCode; }
    // Ends socat: the far end of the pty pair goes away.
    void dropLine();

    QList<SimChunk> chunks() const;
    // The exchange as lines "rx HEX" / "tx HEX" (after finish()).
    QByteArray transcript() const;
    QString errors() const;

    // A free TCP port on 127.0.0.1.
    static quint16 freePort();

    // A child started with fork and exec (QProcess may start children in a
    // way that ThreadSanitizer cannot follow).
    struct Child
    {
        int pid = -1;
        int out = -1; // its standard output
        int status = -1;
        bool start(const QStringList &program);
        bool running();
        // Waits up to ms for its end; false when it did not end.
        bool wait(int ms);
        void kill();
        // One line of its output within ms; empty when none came.
        QByteArray readLine(int ms);
    };

private:
    bool startSim(const SimScript &script, const QStringList &lineArgs);

    QTemporaryDir m_folder;
    Child m_socat;
    Child m_sim;
    QString m_hostDevice;
    quint16 m_port = 0;
    int m_exitCode = -1;
};

// Compares text with tests/data/<relative>; with ZK_UPDATE_GOLDEN=1 in the
// environment writes it there instead. Returns an empty text on a match,
// else what differs.
QString compareWithGolden(const QByteArray &text, const QString &relative);
