#pragma once

#include "TanTables.h"

#include <QList>
#include <QString>

#include <functional>

class DbConnection;

// The two views of the TAN tables as trees of texts: the TANs with the
// articles of their action, and the actions with their TANs.

struct TanTreeNode
{
    QString text;
    QList<TanTreeNode> children;
};

// An article's catalogue name by its code.
using ArticleNames = std::function<QString(const QString &articleCode)>;

// With names (when the window is shown): under each TAN its action's
// articles as "code (name)", an article repeated in consecutive rows once;
// each action as "code (name) / diameter". Without names (after a reload):
// under each TAN every row of its action as "code / diameter"; each action
// as "code / diameter". The roots carry the texts of TANINFO_TREE1CAP and
// TANINFO_TREE2CAP.
TanTreeNode BuildTanTree(
    const QList<TTANList> &tans, const QList<TTANAktionen> &actions, const ArticleNames &names = {});
TanTreeNode BuildActionTree(
    const QList<TTANList> &tans, const QList<TTANAktionen> &actions, const ArticleNames &names = {});

// BEZEICHNUNG of the first LENSTYPE row of the lens code, empty when there
// is none. Throws DbError.
QString LensTypeName(DbConnection &catalogue, const QString &lensCode);

// Names from the catalogue, each code asked once. A catalogue that fails
// gives empty names; the failure is logged once.
ArticleNames CatalogueArticleNames(DbConnection &catalogue);
