#pragma once

#include <QVariantMap>

class OrderEntry;

// The stock check of a complete-spectacles order while its row is gathered
// for saving: for the customer group "BrellinoKV" the calculation service is
// asked for the frame's stock. With none in stock the operator chooses how
// the order is stored instead (the lenses glazed in the shop's workshop, or
// remote edging without the traced shape) and the row loses its
// complete-frame columns; otherwise, and on every failure of the query, the
// row keeps them.
class CompleteFrameStock
{
public:
    explicit CompleteFrameStock(OrderEntry &entry);

    // The service code of the shop's workshop option.
    static inline const QString WorkshopCode = QStringLiteral("200900");
    static inline const QString WorkshopName = QStringLiteral("Einschleifwerkstatt");

    // Runs on a row that holds KBNUMMER, KBFASSUNG and SF6ID.
    void check(QVariantMap &row);
    // The workshop option in the first of the side's five option slots
    // ("R" or "L") that is empty or holds it already; nothing when all
    // hold other codes. A slot the row does not hold (the left lens of a
    // piece-count order) is read from the stored row.
    static void addWorkshop(QVariantMap &row, const QString &side, const QVariantMap &stored = {});

private:
    // The frame's stock; 99 where not asked, 1 when the question fails.
    int stock() const;

    OrderEntry &m_entry;
};
