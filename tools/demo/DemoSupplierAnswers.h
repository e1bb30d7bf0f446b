#pragma once

#include <QDate>
#include <QString>

// The supplier stand-in's answers for the demo: the order-status batch
// names every sent demo order (by its commission number) as dispatched,
// with the supplier's order number and a delivery date counted from the
// given day, so that the status import of a new demo changes them.
// answersFolder is the stand-in's answers/ folder; throws
// std::runtime_error when it cannot be written.
void WriteDemoSupplierAnswers(const QString &answersFolder, const QDate &today);

// The status batch itself (the return value of the status call).
QString DemoOrderStatusAnswer(const QDate &today);
