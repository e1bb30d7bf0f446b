#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// One request that the supplier stand-in received (see
// tools/supplier-sim/supplier_sim.py for the fields).
struct SimRequest
{
    QString method;
    QString path;
    QString interfaceName; // "ITQCalcService", "IZK4PublicSOAP" or empty
    QString kind; // "wsdl", "soap" or "other"
    QString soapAction; // the raw header
    QString contentType;
    QString operation;
    QList<QPair<QString, QString>> params; // name and value in the order received (a null value for xsi:nil)
    QStringList paramTypes; // their xsi:type
    QString error; // why the request broke the contract; empty when it did not
    QString behaviour;
    QByteArray body;
    int seq = 0;
    bool answered = false; // the stand-in is done with the request
    int status = 0;        // the HTTP status it answered (0: none sent)
    bool delivered = false; // the whole answer was written to a client still connected

    QStringList paramNames() const;
    QString param(const QString &name) const;
};

// tools/supplier-sim on 127.0.0.1 with a scratch folder of its own, for the
// lifetime of the object.
class SupplierSim
{
public:
    static inline const QString Calc = QStringLiteral("ITQCalcService");
    static inline const QString Public = QStringLiteral("IZK4PublicSOAP");

    // withFtpInbox: also a partner's order inbox by FTP (user FtpUser,
    // password FtpPassword) with the directory Volume_1/ftpvurma.
    explicit SupplierSim(bool withFtpInbox = false);
    ~SupplierSim();
    SupplierSim(const SupplierSim &) = delete;
    SupplierSim &operator=(const SupplierSim &) = delete;

    bool isRunning() const { return m_port > 0; }
    int port() const { return m_port; }
    QString folder() const { return m_folder.path(); }
    QString hostPort() const; // "127.0.0.1:PORT", as install.ini names a service host
    QString url(const QString &path) const;
    QString wsdlUrl(const QString &interfaceName = Calc) const;
    QString soapUrl(const QString &interfaceName = Calc) const;
    // CalcServiceHost1, CalcServiceHost2 and PublicServiceHost lines for install.ini
    QByteArray installIniEntries() const;

    // The return value of an operation, or of it when a parameter has a value.
    void setAnswer(const QString &operation, const QString &value, const QString &interfaceName = Calc);
    void setAnswerFor(const QString &operation, const QString &parameter, const QString &parameterValue,
        const QString &value, const QString &interfaceName = Calc);
    // The whole HTTP body of the answer.
    void setRawAnswer(const QString &operation, const QByteArray &body, const QString &interfaceName = Calc);
    // In place of the generated WSDL; "{{BASE}}" stands for http://127.0.0.1:PORT.
    void setWsdl(const QByteArray &wsdl, const QString &interfaceName = Calc);
    // target: "ALL", "<interface>.<operation>" or "<interface>.WSDL"; mode as the
    // stand-in reads it ("refuse", "stall", "delay 800", "fault text", "garbage",
    // "cut", "huge", "huge-garbage", "status 404", "empty"); an empty mode removes it.
    void setBehaviour(const QString &target, const QString &mode);

    QList<SimRequest> requests() const;
    QList<SimRequest> soapRequests(const QString &operation = QString()) const;
    void clearRequests();

    static inline const QString FtpUser = QStringLiteral("vurma");
    static inline const QString FtpPassword = QStringLiteral("inbox-secret");
    // "127.0.0.1:PORT" of the FTP inbox; empty without one.
    QString ftpHostPort() const;
    // The inbox directory Volume_1/ftpvurma on disc.
    QString ftpInbox() const;
    // One line of the inbox's log: an upload, a rename or a login.
    struct FtpEvent
    {
        QString name;    // uploaded file, or the source of a rename
        qint64 bytes = 0;
        bool complete = false;
        QString renamedTo; // set for a rename
        QString login;     // set for a login: the user
        bool loginOk = false;
    };
    QList<FtpEvent> ftpEvents() const;
    // While set, the inbox refuses every rename.
    void setFtpRefuseRename(bool refuse);

    // An address on 127.0.0.1 where nothing listens, so a connection is refused.
    static QString refusingUrl(const QString &path);

private:
    void write(const QString &relative, const QByteArray &bytes);

    QTemporaryDir m_folder;
    QProcess m_process;
    int m_port = 0;
};
