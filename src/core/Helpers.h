#pragma once

#include <QByteArray>
#include <QDomElement>
#include <QList>
#include <QString>
#include <QStringList>

// The program's general routines without state: numbers read and written
// without regard to the regional settings, padding and splitting, small file
// and process helpers, and lookups in XML documents.
//
// Positions in texts count from 1 where a routine returns one.

// --- trimming -------------------------------------------------------------

// Every character with a code of 32 or less removed from both ends (blanks,
// CR, LF, TAB and the other control characters).
QString TrimControl(const QString &text);
QByteArray TrimControl(const QByteArray &text);

// --- reading numbers (never fail) ------------------------------------------

double StrToFloatSafe(const QString &text);
qint32 StrToIntSafe(const QString &text);
qint64 StrToInt64Safe(const QString &text);
qint32 HexToIntSafe(const QString &text);
QString CommaToPoint(const QString &text);
QString PointToComma(const QString &text);

// --- writing numbers -------------------------------------------------------

// Fixed-point text with a '.' whatever the regional settings.
QString FloatToStrFixed(double value, int width, int decimals);
QString FloatToSignedStr(double value, int width, int decimals);
// These two write the decimal separator of the current locale (QLocale()).
QString FormatDecimal(const QString &text, int width, int decimals, bool withSign);
QString FormatSignedDecimal(const QString &text, int width, int decimals, bool withSign);
QString IntToStrZero(qint64 value, int width);
QString IntToStrWidth(qint64 value, int width);
QString BlanksToZeros(const QString &text);

// --- texts -----------------------------------------------------------------

QString PadRight(const QString &text, int width);
QString PadToWidth(const QString &text, int width, bool alignRight);
QString PadLeftWith(const QString &text, int width, const QString &pad);
QString RepeatChar(QChar ch, int count);
QString IfThenStr(bool flag, const QString &first, const QString &second);
int LastDelimiterPos(const QString &delimiter, const QString &text);

// Split at the delimiter: items trimmed, an empty item between two
// delimiters kept, an empty or blank last item dropped. The Byte variants and
// SplitAnsi return at most 255 items.
QStringList SplitString(const QString &text, const QString &delimiter);
QStringList SplitWide(const QString &text, const QString &delimiter);
QStringList SplitWideByte(const QString &text, const QString &delimiter);
// 8-bit text, nothing trimmed.
QList<QByteArray> SplitAnsi(const QByteArray &text, const QByteArray &delimiter);

// --- files, processes, environment -------------------------------------------

QString GetEnvVar(const QString &name);
bool DeleteFileSafe(const QString &path);
bool DeleteFilesByMask(const QString &pathWithMask);
bool CopyFileKeepDate(const QString &source, const QString &target);
// Append the text and CR LF in Windows-1252; throws IoError on failure.
void AppendTextLine(const QString &path, const QString &text);
void AppendWideTextLine(const QString &path, const QString &text);
// First line of a Windows-1252 text file without its line end; throws IoError.
QString ReadFirstLine(const QString &path);
// Starts the program with an argument list (never through a shell) and waits
// for its end, keeping the event loop served; it runs in the given folder, or
// in the current one when none is given. False when it cannot start.
bool RunProcessAndWait(const QString &program, const QStringList &arguments,
                       const QString &workingDirectory = QString());
// Opens a document or web address with its associated program, or starts an
// executable file with the parameters; true when it was started.
bool ShellOpenFile(const QString &path, const QStringList &parameters = {});
// Serves pending events until more than the given time has passed.
void DelayWithMessages(unsigned milliseconds);

// --- XML -------------------------------------------------------------------

QDomElement FindNodeByName(const QDomNode &node, const QString &name);
QString GetNodeText(const QDomNode &node);
QDomElement FindNodeByAttribute(const QDomNode &node, const QString &name,
                                const QString &attributeName, const QString &value);
QDomElement AddTextNode(QDomNode parent, const QString &name, const QString &text);

// --- other -----------------------------------------------------------------

int ByteToShortInt(quint8 byte);
int IdentityInt(int value);
