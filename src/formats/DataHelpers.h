#pragma once

#include "NetTransfer.h"

#include <QByteArray>
#include <QString>

#include <stdexcept>

// Small conversions and file routines shared by the shape, order and update
// code: Base64 and hex texts, text files, the file name of a URL, downloads
// into a file, IPv4 addresses, material names and the price-view password.

// --- Base64 ----------------------------------------------------------------

class Base64Error : public std::runtime_error
{
public:
    Base64Error() : std::runtime_error("Base64: Incorrect string format") {}
    QString message() const { return QString::fromLatin1(what()); }
};

// Base64 of the bytes followed by CR LF (the bytes as a text file of one
// line), on one line with "=" padding.
QByteArray Base64EncodeText(const QByteArray &text);
// Throws Base64Error when the length is not a multiple of 4. Characters
// outside the alphabet count as '/'; blanks and line breaks are not skipped.
QByteArray Base64DecodeText(const QByteArray &text);

// --- hex and texts -----------------------------------------------------------

// Two hex digits per character; a CR or LF where a pair would begin is
// skipped; a pair that is not hex gives the character 0.
QString HexToText(const QString &hex);
// The same characters as bytes (HexToText(hex).toLatin1()), without a
// text made for every pair of digits.
QByteArray HexToBytes(QStringView hex);
// The upper-case hex digits of each character's low byte.
QString TextToHex(const QString &text);
// Every occurrence of the pattern (case-sensitive, left to right, the
// inserted text not scanned again); an empty pattern changes nothing.
QString ReplaceAll(const QString &text, const QString &pattern, const QString &replacement);

// --- text files (Windows-1252) ---------------------------------------------

// The file's lines, each followed by CR LF; throws IoError.
QString ReadTextFile(const QString &path);
// The file's lines joined without line ends; throws IoError.
QString ReadTextFileFlat(const QString &path);
// The number of lines (a last line without a line end counts); 0 when the
// file cannot be opened.
int CountFileLines(const QString &path);
// True when both files exist and hold the same bytes; throws IoError when
// one cannot be read.
bool FilesEqual(const QString &first, const QString &second);

// --- network -----------------------------------------------------------------

// The last "/"-separated part of a URL or path, trimmed (a final "/" is
// ignored). Throws std::out_of_range for a text without any part.
QString ExtractUrlFileName(const QString &url);

// HTTP GET of the URL into the target file, created or replaced only after
// a complete answer: a failed download (connection, an error status, an
// interrupted transfer) leaves no file under the target name and an older
// file as it was. Backslashes in the URL are sent as "/".
[[nodiscard]] TransferResult DownloadFile(const QString &url, const QString &target);
// The same through the proxy when the server is not empty. With
// basicAuthentication the proxy credentials go with the first request,
// else only when the proxy asks for them.
[[nodiscard]] TransferResult DownloadFileViaProxy(const QString &url, const QString &target,
                                                  const QString &proxyServer, const QString &proxyUser,
                                                  const QString &proxyPassword, int proxyPort,
                                                  bool basicAuthentication);
// The download as its callers make it: through the proxy of ZK4.INI
// (MAIN/ProxyServer, ProxyPort, ProxyUsername, ProxyPassword,
// BasicAuthentication) when one is set, else directly.
[[nodiscard]] TransferResult DownloadFileWithSettings(const QString &url, const QString &target);

// p1·2^24 + p2·2^16 + p3·2^8 + p4 of a dotted address; missing or invalid
// parts count as 0, and so does a part whose share would not fit in 64 bits;
// parts after the fourth are ignored.
qint64 IPAddressToInt(const QString &address);

// --- catalogue and settings --------------------------------------------------

// "SILIKAT", "KUNSTSTOFF", "POLYCARBONAT", "TRIVEX" for the codes 1 to 4,
// else the empty text.
QString MaterialCodeToName(int code);

// The stored form of the price-view password: a salted PBKDF2-SHA256
// digest as hex text behind a short prefix; the empty password gives the
// empty text (no password).
QString HashPassword(const QString &password);
// True when the typed password gives the stored digest (the empty digest
// matches only the empty password).
bool PasswordMatchesDigest(const QString &password, const QString &digest);
