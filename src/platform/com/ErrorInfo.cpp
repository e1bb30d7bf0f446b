/*
 * Keeps the source and description of a failure as two dynamic properties of the current QThread,
 * so a later failure on that thread overwrites an earlier one. fail stores both and hands the code
 * back. takeErrorInfo must run on the same thread and yields them once.
 */
#include "ErrorInfo.h"

#include <QThread>
#include <QVariant>

namespace com {

namespace {

constexpr const char *kSourceProperty = "_zk_com_error_source";
constexpr const char *kDescriptionProperty = "_zk_com_error_description";

} // namespace

void setErrorInfo(const QString &source, const QString &description)
{
    QThread *t = QThread::currentThread();
    t->setProperty(kSourceProperty, source);
    t->setProperty(kDescriptionProperty, description);
}

void clearErrorInfo()
{
    QThread *t = QThread::currentThread();
    // An invalid QVariant removes a dynamic property.
    t->setProperty(kSourceProperty, QVariant());
    t->setProperty(kDescriptionProperty, QVariant());
}

QString takeErrorInfo(QString *source)
{
    QThread *t = QThread::currentThread();
    if (source)
        *source = t->property(kSourceProperty).toString();
    const QString description = t->property(kDescriptionProperty).toString();
    clearErrorInfo();
    return description;
}

QString hresultText(HRESULT h)
{
    // toUpper also raises the prefix, so the replace restores it: E_UNEXPECTED goes from
    // 0X8000FFFF to 0x8000FFFF.
    return QStringLiteral("0x%1").arg(static_cast<std::uint32_t>(h), 8, 16, QChar(u'0')).toUpper().replace(
        QStringLiteral("0X"), QStringLiteral("0x"));
}

ComError::ComError(HRESULT result, const QString &message)
    : std::runtime_error(message.toStdString()), m_result(result), m_message(message)
{
}

QString ComError::toString() const
{
    return hresultText(m_result) + QStringLiteral(": ") + m_message;
}

HRESULT fail(HRESULT h, const QString &source, const QString &description)
{
    setErrorInfo(source, description);
    return h;
}

} // namespace com
