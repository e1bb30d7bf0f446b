#pragma once

#include "ControlStore.h"

class QTableWidget;

// A grid entry of the state shown in a table: row 0 of the entry is the
// table's column header, column 0 its row header, the other cells the
// table's cells with their colour and whether they take typing. An entry
// without cells leaves the table as it is.
void ApplyGridCells(QTableWidget *table, const ControlEntry &entry);

// The operator's acts on the table of a grid entry that holds cells: a typed cell text goes to the entry, a
// double click on a cell sets the entry's current cell and runs the grid's
// DblClick handler. The editor takes whole numbers of up to three digits.
void ConnectGridCells(QTableWidget *table, ControlStore &store, const QString &name,
                      std::function<void(ControlStore::Event event)> done, const bool &applying);
