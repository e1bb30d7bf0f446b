#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The standard complaint remarks the order entry offers: from the
// calculation service, with built-in texts until the first answer.
namespace EasyReklaList {

QStringList BuiltInRemarks();

// The remarks of a service answer: each child of "items", its
// "remarkText" (empty when absent); an answer without "items" gives none;
// nothing when the answer is no XML the program reads.
std::optional<QStringList> ParseRemarks(const QString &answer);

// Asks the service with the brand's login (Kundennr, KundenID or the
// installation's default password). Nothing when no password is set (no
// call is made; a log line says why), no service answers or the call
// fails; never a message.
std::optional<QStringList> FetchRemarks();

// Whether the reference-order field is offered: customer number "232".
bool OffersReferenceOrder();

} // namespace EasyReklaList
