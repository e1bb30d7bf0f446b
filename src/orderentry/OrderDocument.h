#pragma once

#include "B2bRezod.h"
#include "ControlNames.h"

#include <QString>

class ControlStore;
class OrderEntry;

// The b2bRezod document of the one order the form shows now, read from
// its controls (unsaved entries included), the shape text and a few
// settings. Reading changes nothing of the form's state.
class OrderDocument
{
public:
    explicit OrderDocument(OrderEntry &entry);

    // The order's document as the order-PDF button sends it.
    QString GetOrderXML() const;
    // The same document as a value.
    B2bRezod::Document orderDocument() const;

private:
    B2bRezod::Lens lens(Side side) const;
    B2bRezod::Frame frame() const;
    B2bRezod::Edging edging() const;
    bool caption(const QString &control, const QString &key) const;
    QString text(const QString &control) const;
    QString fixed(const QString &control) const;
    bool notZero(const QString &control) const;

    OrderEntry &m_entry;
    const ControlStore &m_c;
};

// A coating for each of the side's six option fields that holds a code.
QList<B2bRezod::Coating> OptionCoatings(const ControlStore &controls, Side side);
// The customer number of the brand's section, read anew each time.
QString OrderCustomerNumber(const OrderEntry &entry);
// The header both of the form's documents share: culture, customer, the
// time stamp now, the program and the catalogue's name (its version
// empty, its release left out).
B2bRezod::Header OrderEntryHeader(const OrderEntry &entry);
