#pragma once

#include <QString>

class ControlStore;
class OrderEntry;

// The base curves the calculation service offers for the lenses of both
// eyes (CBBaseChange, on entering CBBaseR or CBBaseL). Every failure is
// silent: the lists keep what they have.
class BaseCurves
{
public:
    explicit BaseCurves(OrderEntry &entry);

    void CBBaseChange();

    // The request document for the eyes that have a lens code and a
    // diameter; the empty text when neither has.
    QString RequestXml() const;
    // Fills the lists from an answer; false when it is no XML the program
    // reads (a DTD included).
    bool ReadAnswer(const QString &answer);

private:
    OrderEntry &m_entry;
    ControlStore &m_c;
};
