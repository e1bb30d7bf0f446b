#pragma once

#include "ControlNames.h"

#include <QString>
#include <QVariantList>

class ControlStore;
class OrderEntry;
struct OrderEntryState;
class QSqlQuery;

// The choice of each eye's lens product and diameter on the lens page: by
// name, by code, from the lens picker or the lens advisor, and the filter
// of the name lists. A chosen lens fills the diameter list and the first
// option and colour lists, offers thickness optimisation or not, shows the
// fields the lens allows, applies the edging locks and shows the
// individual-parameter tab it takes. Both eyes run the same code with their
// own controls.
//
// While the order comes from a complete-frame data set (CFSF6id), every
// catalogue read of a lens, range, option or colour is restricted to it.
class LensChoice
{
public:
    explicit LensChoice(OrderEntry &entry);

    // RGlascodeChange / LGlascodeChange: the lens named in the name box.
    void GlascodeChange(Side side);
    // RGlasCExit / LGlasCExit: the lens of the code in the code box.
    void GlasCExit(Side side);
    // RDurchmChange / LDurchmChange: the diameter in the diameter box.
    void DurchmChange(Side side);
    // RGlascodeDblClick / LGlascodeDblClick: the lens picker.
    void GlascodeDblClick(Side side);
    void FilterLensSelectionClick();
    void GlasberaterClick();

    // Empties the eye's lens fields and hides what a lens shows.
    void clearSide(Side side);
    // Shows the individual-parameter tab of a type on the eye's page
    // control, with what the tab sets when it is shown.
    void showIndividualTab(Side side, int indivTyp);

private:
    // "" or " AND SF6ID = ?" (with the value appended to values).
    QString dataSet(QVariantList &values, const QString &column = QStringLiteral("SF6ID")) const;
    // Fills the diameter, colour and option lists; true when thickness
    // optimisation is offered (its option code in mdmCode).
    bool fillLists(Side side, QString &mdmCode);
    void showLensFields(Side side, bool stockLens);
    void showOrderOptions(Side side);
    void fillNameLists();

    OrderEntry &m_entry;
    OrderEntryState &m_state;
    ControlStore &m_c;
};
