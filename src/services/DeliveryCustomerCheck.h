#pragma once

#include <QString>

// The supplier's check of an alternative delivery customer before the shop
// may order for it.
enum class DeliveryCustomerCheck {
    Accepted, // the supplier answered error code 0
    Refused, // the supplier answered another code
    NoLogin, // the shop's own customer number or password is not set: nothing was asked
    Unreachable, // no service answered, or the call failed
    BadAnswer, // the answer was empty or not the expected XML
};

// Asks ValidateCustomerId with the shop's login (the section named by
// MAIN/CONFIG, which also becomes Init::ActiveSupplier: its KundenNr and
// KundenID) whether the delivery customer's number and password are valid.
// The service comes from GetCalcService with Init::ServiceTimeout. Nothing
// is raised; a failure is logged without the passwords.
DeliveryCustomerCheck CheckDeliveryCustomer(qint32 number, const QString &password);

// The service's answer: Accepted when its ValidateCustomerId element (at any
// depth) holds the error code 0, Refused for another code, BadAnswer when
// the answer is empty, no XML the program reads or lacks that element (the
// reason logged for the customer number).
DeliveryCustomerCheck ReadDeliveryCustomerAnswer(const QString &answer, qint32 number);
