#pragma once

#include "B2bRezod.h"
#include "ControlNames.h"

#include <QString>
#include <QStringList>

#include <initializer_list>

class ControlStore;
class OrderEntry;

// The request of the online validation: a b2bRezod document of its own
// read from the order entry's controls, without shape, edging or drill
// holes, with the individual parameters of the tabs the lens shows and the
// catalogue's version. Reading changes nothing of the form's state.
class ValidationRequest
{
public:
    explicit ValidationRequest(OrderEntry &entry);

    QString build() const;
    B2bRezod::Document document() const;

private:
    B2bRezod::Lens lens(Side side) const;
    QString catalogueValue(const QString &name) const;
    bool shown(Side side, int tab) const;
    // The texts of a row of the tab table for one side's shown tabs; tab 1's
    // control has no number.
    QStringList tabValues(Side side, const QString &stem, std::initializer_list<int> tabs, bool withPoint) const;
    // A row of the frame: the right tab's control when it is shown, else the
    // left one's.
    QStringList frameValues(const QString &stem, std::initializer_list<int> tabs) const;
    QString text(const QString &control) const;
    bool notZero(const QString &control) const;

    OrderEntry &m_entry;
    const ControlStore &m_c;
};
