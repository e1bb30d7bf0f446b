#pragma once

#include "ControlNames.h"
#include "OrderRowColumns.h"
#include "ShapeTypes.h"

#include <QString>

#include <optional>
#include <stdexcept>

class ControlStore;
class OrderEntry;
struct OrderEntryState;

// The loading of a stored order ended before the form could be shown; the
// message says why (the order, the column or the database's error).
class StoredOrderLoadError : public std::runtime_error
{
public:
    explicit StoredOrderLoadError(const QString &message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {
    }
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

// Turns the stored lens order in QAuftrag into the order entry's state, as
// the operator would have entered it: each stored value goes into its
// control and then the handler of the operator's action runs, so that
// lists, ranges and states are built by the same code as for a new entry;
// the values those handlers overwrite are written after them. A
// complete-spectacles order has its data set checked first
// (CompleteFrameDataCheck). The caller shows the form afterwards.
class StoredOrderLoader
{
public:
    explicit StoredOrderLoader(OrderEntry &entry);

    // Throws StoredOrderLoadError when the row is gone, lacks a column, a
    // catalogue read fails or a DigiShape text is not well-formed XML.
    void load();

    // "O", "P" and "D" give mode 1 (may be changed), every other status
    // mode 2 (for viewing).
    static quint8 ModeOfStatus(const QString &status);
    // The DigiShape points of a text into the table: item i of the
    // DigiShape's items element at entry i, as many as the table holds.
    // False when the text is not well-formed XML (error says where).
    static bool ReadDigiShape(const QString &xml, ShapeTable &table, QString *error = nullptr);

private:
    const StoredOrderRow &row() const { return *m_row; }
    void startingState();
    void lensLists();
    void lensSide(Side side);
    void colour(Side side);
    void thickness(Side side);
    void thicknessRequest(Side side);
    void options(Side side);
    void individualParameters();
    void shapeTexts();
    void delivery();
    void tan();
    void frameMaterial();
    void edging();
    void drillHoles();
    void drawingState();
    void digiShapes();
    void calculationControls();
    void shapePoints();
    void finish();

    OrderEntry &m_entry;
    OrderEntryState &m_state;
    ControlStore &m_c;
    std::optional<StoredOrderRow> m_row;
};
