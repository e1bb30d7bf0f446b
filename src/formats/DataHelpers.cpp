/*
 * Independent helpers for encodings, text files, downloads, addresses, material names and password
 * digests. The text file functions share linesOf, which splits the bytes into lines and decodes
 * them from Cp1252. The download functions all end in DownloadFileViaProxy, which sets the
 * transfer options. HashPassword and PasswordMatchesDigest depend on the same deriveKey and layout
 * constants, so changing any of these makes digests stored earlier stop matching. Failures show in
 * different ways, as an exception, an empty or zero value, or a TransferResult, so callers must
 * look at each function.
 */
#include "DataHelpers.h"

#include "Cp1252.h"
#include "Helpers.h"
#include "Init.h"
#include "IoError.h"
#include "TIniFile.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QStringList>

using namespace Qt::StringLiterals;

// --- Base64 ----------------------------------------------------------------

QByteArray Base64EncodeText(const QByteArray &text)
{
    // The bytes of a one-line text file: the text and CR LF. The service's
    // conversion expects that line end, so it stays part of the data.
    return (text + "\r\n").toBase64();
}

namespace {

// The last return covers '/' and every character not tested above, the padding '=' included; the
// decoder cuts off the bytes that padding would affect.
int base64Value(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    return 63;
}

} // namespace

// Decodes groups of four characters into three bytes each. A CR LF that Base64EncodeText put into
// the data stays in the result.
QByteArray Base64DecodeText(const QByteArray &text)
{
    if (text.size() % 4 != 0)
        throw Base64Error();
    QByteArray bytes;
    bytes.reserve(text.size() / 4 * 3);
    for (qsizetype i = 0; i < text.size(); i += 4) {
        const int w = base64Value(text[i]);
        const int x = base64Value(text[i + 1]);
        const int y = base64Value(text[i + 2]);
        const int z = base64Value(text[i + 3]);
        // For "QUJD" the values are 16, 20, 9 and 3: 4*16+1 is 65, 16*4+2 is 66 and 64*1+3 is 67,
        // which spells ABC.
        const char group[3] = {char((4 * w + x / 16) & 0xFF), char((16 * (x % 16) + y / 4) & 0xFF),
                               char((64 * (y % 4) + z) & 0xFF)};
        int count = 3;
        // Only the last group can be shortened. The third character is tested first because "QQ=="
        // also ends in '=' at the fourth; it gives one byte, "QUI=" gives two.
        if (i + 4 == text.size()) {
            if (text[i + 2] == '=')
                count = 1;
            else if (text[i + 3] == '=')
                count = 2;
        }
        bytes.append(group, count);
    }
    return bytes;
}

// --- hex and texts -----------------------------------------------------------

namespace {

int HexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

} // namespace

QByteArray HexToBytes(QStringView hex)
{
    QByteArray bytes;
    // The extra byte makes room for a last single digit.
    bytes.reserve(hex.size() / 2 + 1);
    for (qsizetype i = 0; i < hex.size(); i += 2) {
        // The loop moves by two, so this passes over a CR LF as one pair. It relies on lines with
        // an even number of digits, which keep the CR at an even position.
        if (hex[i] == u'\r' || hex[i] == u'\n')
            continue;
        // a last single digit gives its value; a pair with a character
        // that is no hex digit gives 0
        const int high = HexDigit(hex[i]);
        const int low = i + 1 < hex.size() ? HexDigit(hex[i + 1]) : 0;
        const int value = i + 1 < hex.size() ? high * 16 + low : high;
        bytes.append(char(high < 0 || low < 0 ? 0 : value));
    }
    return bytes;
}

// Each byte becomes the character with the same code, 0 to 255, without a Cp1252 conversion.
QString HexToText(const QString &hex)
{
    return QString::fromLatin1(HexToBytes(hex));
}

QString TextToHex(const QString &text)
{
    static const char digits[] = "0123456789ABCDEF";
    QString hex;
    hex.reserve(text.size() * 2);
    for (const QChar c : text) {
        // Only the low byte of a character is written, so texts up to 0xFF come back unchanged
        // from HexToText, while 0x20AC gives "AC".
        const unsigned low = c.unicode() & 0xFFu;
        hex.append(QLatin1Char(digits[low >> 4]));
        hex.append(QLatin1Char(digits[low & 0xF]));
    }
    return hex;
}

QString ReplaceAll(const QString &text, const QString &pattern, const QString &replacement)
{
    // Qt would find an empty pattern around every character and insert the replacement there.
    if (pattern.isEmpty())
        return text;
    QString result = text;
    return result.replace(pattern, replacement, Qt::CaseSensitive);
}

// --- text files --------------------------------------------------------------

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw IoError(u"Cannot read %1: %2"_s.arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    // A read that fails midway still returns the bytes it got, so the error must be checked before
    // they are used.
    if (file.error() != QFileDevice::NoError)
        throw IoError(u"Cannot read %1: %2"_s.arg(path, file.errorString()));
    return bytes;
}

// Lines end with CR LF, LF or CR; a last line without a line end counts.
QStringList linesOf(const QByteArray &bytes)
{
    QStringList lines;
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < bytes.size()) {
        const char c = bytes[i];
        if (c == '\r' || c == '\n') {
            lines.append(Cp1252::decode(bytes.mid(start, i - start)));
            // CR LF is taken as one line end; otherwise each such line would be followed by an
            // empty one. "a", CR LF, CR LF, "b" gives three lines, the middle one empty.
            i += (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ? 2 : 1;
            start = i;
        } else {
            ++i;
        }
    }
    // Bytes that end with a line end leave start at their size, so no extra empty line is added.
    if (start < bytes.size())
        lines.append(Cp1252::decode(bytes.mid(start)));
    return lines;
}

} // namespace

// Gives every line a CR LF, whatever the file used, and the last line too if it had none.
QString ReadTextFile(const QString &path)
{
    QString text;
    for (const QString &line : linesOf(readAll(path)))
        text += line + u"\r\n"_s;
    return text;
}

// Joins the lines with nothing between them: "ab" and "cd" on two lines become "abcd".
QString ReadTextFileFlat(const QString &path)
{
    return linesOf(readAll(path)).join(QString());
}

// A file that cannot be opened counts as 0 lines, the same as an empty one, where the reading
// functions above throw.
int CountFileLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return int(linesOf(file.readAll()).size());
}

// A missing file makes the answer false; one that exists but cannot be opened or read throws.
bool FilesEqual(const QString &first, const QString &second)
{
    const QFileInfo a(first);
    const QFileInfo b(second);
    if (!a.exists() || !b.exists())
        return false;
    QFile one(first);
    QFile two(second);
    if (!one.open(QIODevice::ReadOnly))
        throw IoError(u"Cannot read %1: %2"_s.arg(first, one.errorString()));
    if (!two.open(QIODevice::ReadOnly))
        throw IoError(u"Cannot read %1: %2"_s.arg(second, two.errorString()));
    if (one.size() != two.size())
        return false;
    constexpr qint64 kBlock = 8192;
    for (;;) {
        const QByteArray x = one.read(kBlock);
        const QByteArray y = two.read(kBlock);
        // Errors are checked before the blocks are compared, because a failed read returns an
        // empty block that would otherwise pass for the end of the file.
        if (one.error() != QFileDevice::NoError)
            throw IoError(u"Cannot read %1: %2"_s.arg(first, one.errorString()));
        if (two.error() != QFileDevice::NoError)
            throw IoError(u"Cannot read %1: %2"_s.arg(second, two.errorString()));
        if (x != y)
            return false;
        // Two equal empty blocks mean that both files ended together without a difference.
        if (x.isEmpty())
            return true;
    }
}

// --- network -----------------------------------------------------------------

QString ExtractUrlFileName(const QString &url)
{
    const QStringList parts = SplitString(url, u"/"_s);
    if (parts.isEmpty())
        throw std::out_of_range("ExtractUrlFileName: the address has no file name");
    return parts.last();
}

namespace {

// A stalled server must not hold the program for ever.
constexpr int kReceiveTimeoutMs = 60000;

} // namespace

TransferResult DownloadFileViaProxy(const QString &url, const QString &target, const QString &proxyServer,
                                    const QString &proxyUser, const QString &proxyPassword, int proxyPort,
                                    bool basicAuthentication)
{
    TransferOptions options;
    options.receiveTimeoutMs = kReceiveTimeoutMs;
    // With an empty server name the other proxy arguments are ignored and the options keep their
    // defaults, which is how DownloadFile asks for a direct transfer.
    if (!proxyServer.isEmpty()) {
        options.proxy.host = proxyServer;
        options.proxy.port = proxyPort;
        options.proxy.user = proxyUser;
        options.proxy.password = proxyPassword;
        options.proxy.basicWithoutAsking = basicAuthentication;
    }
    QString address = url;
    address.replace(u'\\', u'/');
    return NetTransfer::downloadToFile(address, target, options);
}

TransferResult DownloadFile(const QString &url, const QString &target)
{
    return DownloadFileViaProxy(url, target, QString(), QString(), QString(), 0, false);
}

TransferResult DownloadFileWithSettings(const QString &url, const QString &target)
{
    const ProxySettings proxy = ProxySettings::fromIni();
    if (!proxy.isSet())
        return DownloadFile(url, target);
    // The settings object may not exist yet; basic authentication is then off. The value is
    // compared without regard to case.
    const bool basic = Init::IniFile
        && Init::IniFile->ReadString(u"MAIN"_s, u"BasicAuthentication"_s, u"false"_s).toUpper() == u"TRUE"_s;
    return DownloadFileViaProxy(url, target, proxy.host, proxy.user, proxy.password, proxy.port, basic);
}

qint64 IPAddressToInt(const QString &address)
{
    // The parts are not checked against 0 to 255; a part so large that its
    // share of the number does not fit counts as invalid (0).
    const QStringList parts = SplitString(address, u"."_s);
    qint64 value = 0;
    for (int i = 0; i < 4 && i < parts.size(); ++i) {
        qint64 share = 0;
        qint64 sum = 0;
        if (!__builtin_mul_overflow(StrToInt64Safe(parts[i]), qint64(1) << (8 * (3 - i)), &share)
            && !__builtin_add_overflow(value, share, &sum))
            value = sum;
    }
    return value;
}

// --- catalogue and settings --------------------------------------------------

QString MaterialCodeToName(int code)
{
    switch (code) {
    case 1:
        return u"SILIKAT"_s;
    case 2:
        return u"KUNSTSTOFF"_s;
    case 3:
        return u"POLYCARBONAT"_s;
    case 4:
        return u"TRIVEX"_s;
    default:
        return {};
    }
}

namespace {

// "PB2:" + 16 bytes of salt + 32 bytes of PBKDF2-SHA256, all as hex.
const QString kDigestPrefix = u"PB2:"_s;
// Must stay a multiple of 4, since HashPassword fills the salt in 32-bit words.
constexpr int kSaltBytes = 16;
constexpr int kKeyBytes = 32;
// The count is not stored in the digest, so digests made with another count no longer match.
constexpr int kIterations = 50000;

// PBKDF2 (RFC 8018) with HMAC-SHA256, on Qt Core's message authentication
// code: Qt's own PBKDF2 lives in its network library, which the program
// would otherwise load (with its Kerberos and proxy libraries) for it alone.
QByteArray deriveKey(const QString &password, const QByteArray &salt)
{
    // The password is the key of the code; reset() clears the data but keeps this key for every
    // round.
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, password.toUtf8());
    QByteArray key;
    // A block yields 32 bytes, so with the present key length the loop runs once.
    for (quint32 block = 1; key.size() < kKeyBytes; ++block) {
        // The block number goes in with its highest byte first: block 1 is 00 00 00 01.
        const char index[4] = {char(block >> 24), char(block >> 16), char(block >> 8), char(block)};
        mac.reset();
        mac.addData(salt);
        mac.addData(index, sizeof index);
        QByteArray round = mac.result();
        QByteArray sum = round;
        // Starts at 1 because the round over salt and block number is already done. Each further
        // round hashes the previous one, and sum gathers them all by XOR.
        for (int i = 1; i < kIterations; ++i) {
            mac.reset();
            mac.addData(round);
            round = mac.result();
            for (qsizetype j = 0; j < sum.size(); ++j)
                sum[j] = char(sum[j] ^ round[j]);
        }
        key += sum;
    }
    return key.left(kKeyBytes);
}

} // namespace

// The salt is new on each call, so the same password gives a different digest each time; compare
// through PasswordMatchesDigest, not as texts. An empty password gives an empty digest.
QString HashPassword(const QString &password)
{
    if (password.isEmpty())
        return {};
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()), kSaltBytes / 4);
    return kDigestPrefix + QString::fromLatin1((salt + deriveKey(password, salt)).toHex().toUpper());
}

bool PasswordMatchesDigest(const QString &password, const QString &digest)
{
    // An empty digest stands for no password, so it matches the empty password and nothing else.
    if (digest.isEmpty() || password.isEmpty())
        return digest.isEmpty() && password.isEmpty();
    // The length is 4 + 2 * 48 = 100 characters. Checking the form first spares the slow
    // derivation for a text that cannot match.
    if (!digest.startsWith(kDigestPrefix) || digest.size() != kDigestPrefix.size() + 2 * (kSaltBytes + kKeyBytes))
        return false;
    const QByteArray bytes = QByteArray::fromHex(digest.mid(kDigestPrefix.size()).toLatin1());
    // fromHex skips characters that are no hex digits, so a digest of the right length that
    // contains some comes out short and is refused here, before the loop below indexes its bytes.
    if (bytes.size() != kSaltBytes + kKeyBytes)
        return false;
    const QByteArray expected = bytes.mid(kSaltBytes);
    const QByteArray actual = deriveKey(password, bytes.left(kSaltBytes));
    // compare every byte, so the time taken tells nothing about the digest
    unsigned char difference = 0;
    for (int i = 0; i < kKeyBytes; ++i)
        difference |= static_cast<unsigned char>(expected[i] ^ actual[i]);
    return difference == 0;
}
