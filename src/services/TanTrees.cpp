/*
 * Turns the flat TAN and action tables into two text trees by matching their AktionsNr, and
 * supplies the article names shown in them. Both builders first group one table by action and then
 * walk the other in its own order. CatalogueArticleNames() gives them a caching lookup that turns
 * database errors into empty names.
 */
#include "TanTrees.h"

#include "DbConnection.h"
#include "DbError.h"
#include "FieldReaders.h"
#include "Init.h"
#include "Translations.h"

#include <QHash>
#include <QSqlQuery>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

QString namedArticle(const QString &code, const ArticleNames &names)
{
    return code + u" ("_s + names(code) + u')';
}

QString articleWithDiameter(const TTANAktionen &action)
{
    return action.Artikel + u" / "_s + action.Durchmesser;
}

// The rows of each action, and the TANs of each action, in table order.
template<typename Entry>
QHash<int, QList<const Entry *>> byAction(const QList<Entry> &entries)
{
    // The groups hold pointers into entries, so the list must stay alive and unchanged while they
    // are used. An action without entries has no key, and value() then gives an empty list.
    QHash<int, QList<const Entry *>> groups;
    for (const Entry &entry : entries)
        groups[entry.AktionsNr].append(&entry);
    return groups;
}

} // namespace

TanTreeNode BuildTanTree(const QList<TTANList> &tans, const QList<TTANAktionen> &actions, const ArticleNames &names)
{
    const auto rows = byAction(actions);
    TanTreeNode root {GetTranslation(u"TANINFO_TREE1CAP"_s), {}};
    for (const TTANList &tan : tans) {
        TanTreeNode node {tan.TANCode, {}};
        // Starts without a value, which differs from any text, so the first row is listed even
        // when its article is empty. Only neighbours are compared: rows A, A, B, A give A, B, A.
        std::optional<QString> lastArticle;
        for (const TTANAktionen *action : rows.value(tan.AktionsNr)) {
            if (!names) {
                node.children.append({articleWithDiameter(*action), {}});
            } else if (action->Artikel != lastArticle) {
                node.children.append({namedArticle(action->Artikel, names), {}});
                lastArticle = action->Artikel;
            }
        }
        root.children.append(std::move(node));
    }
    return root;
}

TanTreeNode BuildActionTree(const QList<TTANList> &tans, const QList<TTANAktionen> &actions, const ArticleNames &names)
{
    const auto tansOf = byAction(tans);
    TanTreeNode root {GetTranslation(u"TANINFO_TREE2CAP"_s), {}};
    // Each row gets its own node, even without a TAN. Rows that share an AktionsNr repeat the same
    // TANs beneath them.
    for (const TTANAktionen &action : actions) {
        const QString article = names ? namedArticle(action.Artikel, names) : action.Artikel;
        TanTreeNode node {article + u" / "_s + action.Durchmesser, {}};
        for (const TTANList *tan : tansOf.value(action.AktionsNr))
            node.children.append({tan->TANCode, {}});
        root.children.append(std::move(node));
    }
    return root;
}

QString LensTypeName(DbConnection &catalogue, const QString &lensCode)
{
    QSqlQuery query = catalogue.exec(
        catalogue.sqlName(u"SELECT [BEZEICHNUNG] FROM [LENSTYPE] WHERE [CODEGRUNDGLAS] = ?"_s), {lensCode});
    return query.next() ? FieldAsText(query, u"BEZEICHNUNG"_s) : QString();
}

ArticleNames CatalogueArticleNames(DbConnection &catalogue)
{
    struct State
    {
        QHash<QString, QString> known;
        bool failed = false;
    };
    // Shared because std::function may be copied: all copies use one cache and one failure flag.
    // The catalogue is held by reference and must outlive them.
    auto state = std::make_shared<State>();
    return [&catalogue, state](const QString &code) {
        // Tested before the cache, so after a failure even names already known come back empty and
        // the database is not asked again.
        if (state->failed)
            return QString();
        const auto found = state->known.constFind(code);
        if (found != state->known.constEnd())
            return *found;
        try {
            // An empty name is stored too, so a code without a LENSTYPE row costs one query only.
            return *state->known.insert(code, LensTypeName(catalogue, code));
        } catch (const DbError &error) {
            state->failed = true;
            WriteLogAlways(u"TANInfos"_s, u"Article names cannot be read: "_s + error.message());
            return QString();
        }
    };
}
