/*
 * Makes sure that a loaded complete-frame order points to a lens data set that contains its right
 * lens, and supplies the cursor, wait-window and login helpers the other order-entry code shares.
 * The check looks in the local catalogue, then asks the calculation service for the current set,
 * and only then downloads and imports an archive. Its steps communicate through CFSF6id in the
 * order state: the look-up and the import both read it, so it has to be set before either runs.
 * Problems in these steps are logged and do not stop the loading.
 */
#include "CompleteFrameDataCheck.h"

#include "CalcServiceFailover.h"
#include "CustomerPassword.h"
#include "DataHelpers.h"
#include "DbConnection.h"
#include "DbError.h"
#include "Helpers.h"
#include "Init.h"
#include "InstallSettings.h"
#include "LensDataImport.h"
#include "OrderEntry.h"
#include "ServiceAccess.h"
#include "TIniFile.h"

#include <QCursor>
#include <QDir>
#include <QGuiApplication>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

const QString kLog = u"Eingabemaske"_s;
// Counts the last piece, which takes the remainder: ten single pieces and one collecting piece.
constexpr int kMaxPieces = 11;

} // namespace

Qt::CursorShape OrderEntryCursor(const OrderEntryContext &context)
{
    // A cursor callback of the context takes precedence; the application's override cursor is
    // consulted only without one. In a process without a GUI application the answer is the arrow.
    if (context.cursor)
        return context.cursor();
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        if (const QCursor *cursor = QGuiApplication::overrideCursor())
            return cursor->shape();
    }
    return Qt::ArrowCursor;
}

// Without a callback this keeps at most one override of its own on Qt's cursor stack. From the
// normal cursor, the hourglass pushes one entry, a further shape changes that entry, and the arrow
// pops it. Pushing on each call would need as many restores to get the normal cursor back.
void SetOrderEntryCursor(const OrderEntryContext &context, Qt::CursorShape shape)
{
    if (context.setCursor) {
        context.setCursor(shape);
        return;
    }
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    // the normal cursor again: no override left behind for later windows
    if (QGuiApplication::overrideCursor() && shape == Qt::ArrowCursor)
        QGuiApplication::restoreOverrideCursor();
    else if (QGuiApplication::overrideCursor())
        QGuiApplication::changeOverrideCursor(QCursor(shape));
    else if (shape != Qt::ArrowCursor)
        QGuiApplication::setOverrideCursor(QCursor(shape));
}

// The members are initialised before the body runs, so m_cursor holds the shape from before the
// hourglass. Steps may be nested: the inner one then remembers the hourglass and puts that back.
// The context is kept by reference and must outlive the step.
OrderEntryWaitStep::OrderEntryWaitStep(const OrderEntryContext &context, const QString &line1, const QString &line2)
    : m_context(context)
    , m_cursor(OrderEntryCursor(context))
{
    SetOrderEntryCursor(context, Qt::WaitCursor);
    if (context.showWait)
        context.showWait(line1, line2);
}

OrderEntryWaitStep::~OrderEntryWaitStep()
{
    if (m_context.hideWait)
        m_context.hideWait();
    SetOrderEntryCursor(m_context, m_cursor);
}

CompleteFrameCatalogue::Login CompleteFrameLogin(const TIniFile *ini)
{
    const QString config = Init::ConfigName;
    CompleteFrameCatalogue::Login l;
    l.manufacturer = GetSupplierShortCode(Init::ActiveSupplier);
    // Without an INI, or without a Kundennr entry, the number is 9999999.
    l.customer = StrToIntSafe(ini ? ini->ReadString(config, u"Kundennr"_s, u"9999999"_s) : u"9999999"_s);
    l.password = CustomerPassword(ini, config, InstallSettings::value(u"DefaultCustomerPassword"_s));
    return l;
}

// The callbacks for texts and cursor refer to the entry's context instead of copying it, so the
// returned catalogue must not be used after the entry is gone.
CompleteFrameCatalogue OrderEntryCFCatalogue(const OrderEntry &entry)
{
    const OrderEntryContext &context = entry.context();
    CompleteFrameCatalogue::Context c;
    c.ini = context.ini;
    c.completeFrame = context.completeFrame;
    c.logTag = kLog;
    c.translate = [&context](const QString &key) { return context.tr(key); };
    c.login = [ini = context.ini] { return CompleteFrameLogin(ini); };
    c.showWait = context.showWait;
    c.hideWait = context.hideWait;
    c.cursor = [&context] { return OrderEntryCursor(context); };
    c.setCursor = [&context](Qt::CursorShape shape) { SetOrderEntryCursor(context, shape); };
    return CompleteFrameCatalogue(std::move(c));
}

CompleteFrameDataCheck::CompleteFrameDataCheck(OrderEntry &entry)
    : m_entry(entry)
{
}

// With 13 fields, the first ten stay single and fields 11 to 13 are joined again with ";" as the
// eleventh piece. Trimming comes last, so blanks around the separators inside that piece remain.
// An empty answer gives one empty piece, not an empty list.
QStringList CompleteFrameDataCheck::AnswerPieces(const QString &answer)
{
    QStringList pieces = answer.split(u';');
    if (pieces.size() > kMaxPieces) {
        const QString rest = pieces.mid(kMaxPieces - 1).join(u';');
        pieces = pieces.mid(0, kMaxPieces - 1);
        pieces.append(rest);
    }
    for (QString &piece : pieces)
        piece = piece.trimmed();
    return pieces;
}

// The id becomes part of the archive's path in CFCache, so separators, a drive colon and ".." are
// refused, as they could lead out of that folder. The test for ".." is a plain search: "a..b" is
// refused too.
bool CompleteFrameDataCheck::IsBareDataSetId(const QString &id)
{
    if (id.isEmpty() || id == u"." || id.contains(u"..") || id.contains(u'/') || id.contains(u'\\')
        || id.contains(u':'))
        return false;
    for (const QChar ch : id) {
        // Control characters have no place in a file name and are refused with the rest.
        if (ch.unicode() < 32)
            return false;
    }
    return true;
}

bool CompleteFrameDataCheck::IsWebAddress(const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

// Looks in the set CFSF6id names at the moment of the call, so the same lens code can give another
// result once run has changed the id. A missing connection or a failing statement counts as not
// present.
bool CompleteFrameDataCheck::lensPresent(const QString &lensCode) const
{
    DbConnection *catalogue = m_entry.context().completeFrame;
    if (!catalogue)
        return false;
    try {
        QSqlQuery query = catalogue->exec(u"SELECT * FROM LENSTYPE WHERE CODEGRUNDGLAS = ? AND SF6ID = ?"_s,
                                          {lensCode.trimmed(), m_entry.state().CFSF6id});
        return query.next();
    } catch (const DbError &error) {
        WriteLog(kLog, error.message());
        return false;
    }
}

void CompleteFrameDataCheck::run(const QString &lensCode, const QString &rowSF6ID)
{
    OrderEntryState &state = m_entry.state();
    // Orders without a data set are not checked, and a lens found locally ends the check without
    // contacting the service.
    if (state.CFSF6id.isEmpty() || lensPresent(lensCode))
        return;

    QString baseAddress;
    {
        // The inner block ends this wait step before the next one starts, so its window is closed
        // during the second look-up.
        const OrderEntryWaitStep wait(m_entry.context(), m_entry.tr(u"INPUT_KBMSG01"_s) + u" (SF6ID)"_s,
                                      m_entry.tr(u"INPUT_KBMSG02"_s));
        state.CFSF6id = askService(rowSF6ID, baseAddress);
    }
    // The set named by the service may already be in the catalogue; then nothing has to be
    // downloaded.
    if (lensPresent(lensCode))
        return;

    const QString cache = Init::ProgramDir + u"/CFCache"_s;
    QDir().mkpath(cache);
    const OrderEntryWaitStep wait(m_entry.context(), m_entry.tr(u"INPUT_KBMSG01"_s) + u" (ImpSF6)"_s,
                                  m_entry.tr(u"INPUT_KBMSG02"_s));
    fetchAndImport(baseAddress);
}

// Returns the id to use and fills baseAddress only from an accepted answer. The ways out that
// return rowSF6ID leave baseAddress untouched, which is empty when run calls, and fetchAndImport
// then stops.
QString CompleteFrameDataCheck::askService(const QString &rowSF6ID, QString &baseAddress)
{
    const TIniFile *ini = m_entry.context().ini;
    const QString section = Init::ConfigName;
    const QString password = CustomerPassword(ini, section, InstallSettings::value(u"DefaultCustomerPassword"_s));
    if (password.isEmpty()) {
        WriteLogAlways(kLog, u"No customer password is set (KundenID, or DefaultCustomerPassword of install.ini); "
                             "the current data set of the complete frame is not asked for."_s);
        return rowSF6ID;
    }
    const qint32 customer = StrToIntSafe(
        IntToStrZero(StrToIntSafe(ini ? ini->ReadString(section, u"Kundennr"_s, u"9999999"_s) : u"9999999"_s), 7));
    try {
        const auto service = GetCalcService(Init::ServiceTimeout * 10);
        if (!service) {
            WriteLog(kLog, u"GetCFSF6ID: no calculation service answers."_s);
            return rowSF6ID;
        }
        const QString answer = service->GetCFSF6ID(GetSupplierShortCode(Init::ActiveSupplier), customer, password,
                                                   m_entry.state().CFGlasingCode, u"DE"_s);
        const QStringList pieces = AnswerPieces(answer);
        // Both the id and the address are needed, so an empty answer, which splits into one piece,
        // ends here.
        if (pieces.size() < 2)
            return rowSF6ID;
        if (!IsBareDataSetId(pieces[0])) {
            WriteLogAlways(kLog, u"GetCFSF6ID answered a data set id that is not a plain name; the order keeps "
                                 "its data set %1."_s.arg(rowSF6ID));
            return rowSF6ID;
        }
        if (IsWebAddress(pieces[1]))
            baseAddress = pieces[1];
        else
            WriteLogAlways(kLog, u"GetCFSF6ID answered an address that is not http or https; nothing is fetched."_s);
        // The id counts even when the address was refused; a set already held locally can then
        // still be used.
        return pieces[0];
    } catch (const std::exception &error) {
        WriteLog(kLog, u"GetCFSF6ID: "_s + QString::fromUtf8(error.what()));
        return rowSF6ID;
    }
}

void CompleteFrameDataCheck::fetchAndImport(const QString &baseAddress)
{
    const QString id = m_entry.state().CFSF6id;
    // The id is tested here as well, because CFSF6id can also hold the order row's own id, which
    // askService hands back unchecked.
    if (baseAddress.isEmpty() || !IsBareDataSetId(id)) {
        WriteLog(kLog, u"Data set %1 is missing and there is no address to fetch it from."_s.arg(id));
        return;
    }
    DbConnection *catalogue = m_entry.context().completeFrame;
    const TIniFile *ini = m_entry.context().ini;
    if (!catalogue || !ini)
        return;
    // An id of "ABC" gives CFCache/ABC.ZIP below the program folder, which run has created
    // beforehand.
    const QString file = Init::ProgramDir + u"/CFCache/"_s + id + u".ZIP"_s;
    const QString address = CompleteFrameCatalogue::ArchiveAddress(baseAddress, id);
    const TransferResult result = DownloadWithProxyRules(*ini, address, file);
    if (!result) {
        WriteLog(kLog, u"Data set %1 could not be fetched: %2"_s.arg(id, result.error));
        return;
    }
    QString error;
    if (!ImportLensDataZip(file, *catalogue, id, &error))
        WriteLog(kLog, u"Data set %1 could not be imported: %2"_s.arg(id, error));
}
