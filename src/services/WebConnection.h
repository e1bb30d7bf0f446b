#pragma once

#include <QString>

#include <functional>

class TIniFile;

// How the workstation reaches the supplier's update server, as the
// connection dialog edits it in section MAIN of ZK4.INI: directly (with
// proxy and firewall values that only this dialog reads and writes) or
// through a dial-up entry, and whether FTP transfers are passive.
struct WebConnectionSettings
{
    bool direct = true;
    QString dialEntry;
    bool passive = false;
    QString proxyServer;
    QString proxyPort;
    bool firewall = false;
    QString firewallUser;
    QString firewallPassword;

    // WebDial "DIRECT" (or missing) loads the proxy and firewall values;
    // "DIAL" loads the entry and leaves them as they are. Passive exactly
    // when FTPMode is "Passive".
    void load(const TIniFile &ini);
    // Direct: WebDial, WebPXServer, WebPXPort, WebFW, WebFWUserID,
    // WebFWPassword; dial-up: WebDial and WebDialIn; always FTPMode. Throws
    // IoError when the file cannot be written.
    void store(TIniFile &ini) const;
};

// The connection dialog's test of the stored settings: dials when dial-up
// is set, logs in to the update server once, fetches UPDATE.TXT into the
// program folder and hangs up again; every step is one line of the report.
class WebConnectionTest
{
public:
    struct Timeouts
    {
        int ftpConnectMs = 15000;
        int ftpReceiveMs = 60000;
        int dialMs = 120000;
    };

    Timeouts timeouts;

    // True when UPDATE.TXT was fetched.
    bool run(const std::function<void(const QString &line)> &report);
};
