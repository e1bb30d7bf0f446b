/*
 * Parses and formats dates, decodes Base64 text, and reads settings and paths from the state held
 * in Init. Both date parsers go through digitsAt and dateOf, so malformed text ends as an invalid
 * QDate, not as an error. The setting readers test Init::IniFile on each call and return the
 * caller's default while it is null.
 */
#include "UpdateHelpers.h"

#include "Init.h"
#include "TIniFile.h"
#include "Translations.h"

#include <QCoreApplication>
#include <QDir>

using namespace Qt::StringLiterals;

namespace {

// The digits of text from position 'from' (0-based), count of them; -1
// when one is not a digit or the text is too short.
int digitsAt(const QString &text, int from, int count)
{
    // Tested before the loop, because QString::at must not get an index past the end.
    if (text.size() < from + count)
        return -1;
    int value = 0;
    for (int i = from; i < from + count; ++i) {
        const QChar c = text.at(i);
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

QDate dateOf(int year, int month, int day)
{
    // A failed digitsAt arrives here as -1. The year needs its own test, since QDate accepts
    // negative years.
    if (year < 1 || month < 1 || day < 1)
        return {};
    return QDate(year, month, day);
}

} // namespace

QDate DateFromDisplayText(const QString &text)
{
    // "07.03.2024" gives 2024, 3 and 7; the characters between the numbers are not looked at.
    return dateOf(digitsAt(text, 6, 4), digitsAt(text, 3, 2), digitsAt(text, 0, 2));
}

QDate DateFromCompactText(const QString &text)
{
    return dateOf(digitsAt(text, 0, 4), digitsAt(text, 4, 2), digitsAt(text, 6, 2));
}

QString DisplayDate(const QDate &date)
{
    return date.toString(u"dd.MM.yyyy"_s);
}

int DayNumberOf(const QDate &date)
{
    // 1 January 1900 is day 2; an invalid date gives 0, as daysTo does.
    return int(QDate(1899, 12, 30).daysTo(date));
}

bool DecodeBase64Strictly(const QString &text, QByteArray *bytes)
{
    QByteArray compact;
    compact.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'\r' || c == u'\n' || c == u' ' || c == u'\t')
            continue;
        // Without this test the narrowing to char would turn U+0141 into 0x41, the letter A.
        if (c.unicode() > 0x7f)
            return false;
        compact.append(char(c.unicode()));
    }
    if (compact.isEmpty() || compact.size() % 4 != 0)
        return false;
    // Decoded into a local first, so that *bytes keeps its old content when the text is rejected.
    auto result = QByteArray::fromBase64Encoding(compact, QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return false;
    *bytes = std::move(*result);
    return true;
}

QString TranslatedText(const char *key)
{
    return GetTranslation(QString::fromLatin1(key));
}

QString ProgramFile(const QString &name)
{
    return QDir(Init::ProgramDir).filePath(name);
}

void ServeEvents()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

QString MainSetting(const QString &key, const QString &defaultValue)
{
    return Init::IniFile ? Init::IniFile->ReadString(u"MAIN"_s, key, defaultValue) : defaultValue;
}

QString BrandSetting(const QString &key, const QString &defaultValue)
{
    return Init::IniFile ? Init::IniFile->ReadString(Init::ConfigName, key, defaultValue) : defaultValue;
}

const QString NoCustomerGroupCode = u"00000000"_s;
const QString PartnerDirectory = u"VURMAKELDEN"_s;

QString CustomerGroupCode()
{
    return BrandSetting(u"Kundengruppencode"_s, NoCustomerGroupCode);
}

QString CatalogueServicePrefix()
{
    if (!Init::ExportMaster.isEmpty() && Init::ConfigName != u"NORVA"_s)
        return PartnerDirectory;
    return CustomerGroupCode();
}
