/*
 * Moves the update connection settings between the MAIN section of an ini file and a plain struct,
 * and tries the stored settings out on the update server. The test reads the program's settings
 * itself and never sees the struct, so values edited but not yet stored play no part in it. After
 * an optional dial-up it logs in over FTP, fetches one text file and reports its stages as
 * translated lines.
 */
#include "WebConnection.h"

#include "CalcServiceFailover.h"
#include "DialUp.h"
#include "Helpers.h"
#include "Init.h"
#include "TIniFile.h"
#include "Translations.h"
#include "UpdateHelpers.h"
#include "UpdateServer.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace {

const QString kMain = u"MAIN"_s;

} // namespace

void WebConnectionSettings::load(const TIniFile &ini)
{
    direct = ini.ReadString(kMain, u"WebDial"_s, u"DIRECT"_s) != u"DIAL"_s;
    if (direct) {
        proxyServer = ini.ReadString(kMain, u"WebPXServer"_s, QString());
        proxyPort = ini.ReadString(kMain, u"WebPXPort"_s, QString());
        // Whatever is not NEIN switches the firewall on; a missing key falls back to NEIN and
        // leaves it off.
        firewall = ini.ReadString(kMain, u"WebFW"_s, u"NEIN"_s) != u"NEIN"_s;
        firewallUser = ini.ReadString(kMain, u"WebFWUserID"_s, QString());
        firewallPassword = ini.ReadString(kMain, u"WebFWPassword"_s, QString());
    } else {
        dialEntry = ini.ReadString(kMain, u"WebDialin"_s, QString());
    }
    passive = ini.ReadString(kMain, u"FTPMode"_s, u"Active"_s) == u"Passive"_s;
}

void WebConnectionSettings::store(TIniFile &ini) const
{
    // The keys of the mode not chosen stay untouched in the file, so switching back finds their
    // earlier values.
    if (direct) {
        ini.WriteString(kMain, u"WebDial"_s, u"DIRECT"_s);
        ini.WriteString(kMain, u"WebPXServer"_s, proxyServer);
        ini.WriteString(kMain, u"WebPXPort"_s, proxyPort);
        ini.WriteString(kMain, u"WebFW"_s, firewall ? u"JA"_s : u"NEIN"_s);
        ini.WriteString(kMain, u"WebFWUserID"_s, firewallUser);
        ini.WriteString(kMain, u"WebFWPassword"_s, firewallPassword);
    } else {
        ini.WriteString(kMain, u"WebDial"_s, u"DIAL"_s);
        ini.WriteString(kMain, u"WebDialIn"_s, dialEntry);
    }
    ini.WriteString(kMain, u"FTPMode"_s, passive ? u"Passive"_s : u"Active"_s);
}

// A direct connection that works reports messages 01, 02, 03, 07, 08, 09, 10 and 12. A failed dial
// ends early after 01, 04 and 06, with the reason only in the log.
bool WebConnectionTest::run(const std::function<void(const QString &line)> &report)
{
    const auto say = [&report](const char *key) { report(GetTranslation(QString::fromLatin1(key))); };
    say("WEBCFG_MSG01");
    const bool dialled = MainSetting(u"WebDial"_s, u"DIRECT"_s) != u"DIRECT"_s;
    const QString entry = MainSetting(u"WebDialin"_s, QString());
    if (!dialled) {
        say("WEBCFG_MSG02");
        say("WEBCFG_MSG03");
    } else {
        say("WEBCFG_MSG04");
        QString why;
        if (!DialUp::Dial(entry, &why, timeouts.dialMs)) {
            WriteLogAlways(u"WebConfig"_s, why);
            say("WEBCFG_MSG06");
            return false;
        }
        say("WEBCFG_MSG05");
    }

    say("WEBCFG_MSG07");
    LoadFtpAccess();
    UpdateServer::Access access = UpdateServer::configuredAccess(u"Active"_s);
    access.connectTimeoutMs = timeouts.ftpConnectMs;
    access.receiveTimeoutMs = timeouts.ftpReceiveMs;
    UpdateServer server(access);
    bool fetched = false;
    if (!server.connect(1)) {
        say("WEBCFG_MSG11");
    } else {
        say("WEBCFG_MSG08");
        say("WEBCFG_MSG09");
        const QString target = QDir(Init::ProgramDir).filePath(u"UPDATE.TXT"_s);
        // The earlier copy goes first, so a failed fetch does not leave the last one looking
        // fresh.
        DeleteFileSafe(target);
        const TransferResult result = server.download({}, u"UPDATE.TXT"_s, target);
        fetched = result.ok;
        if (!fetched)
            WriteLogAlways(u"WebConfig"_s, u"UPDATE.TXT: "_s + result.error);
        say(fetched ? "WEBCFG_MSG10" : "WEBCFG_MSG11");
    }
    say("WEBCFG_MSG12");
    // Reached after a failed login or download too, so a line that was dialled is hung up in each
    // case.
    if (dialled) {
        say("WEBCFG_MSG13");
        DialUp::HangUp(entry);
    }
    return fetched;
}
