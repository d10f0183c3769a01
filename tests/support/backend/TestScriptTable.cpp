/*
 * Keeps script rows in memory and serves them over HTTP as a REST table with reads, upserts and
 * deletes. The auth server first turns each request's bearer token into a user id, and refusal()
 * ends the request early if there is none or an upgrade is demanded. Reads and deletes then look
 * at the caller's own rows and apply the query's filters, while writes check ownership row by row
 * and find stored rows through positionOf().
 */
#include "TestScriptTable.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

namespace {
bool isTimeColumn(const QString &column)
{
    return column.endsWith(QLatin1String("_at"));
}

// Compares a row's value with a filter's: instants for time columns, else text.
int compareValue(const QString &column, const QVariant &value, const QString &other)
{
    // Equal instants can be spelled differently: "2024-01-01T00:00:00Z" and
    // "2024-01-01T00:00:00.000+00:00" differ as text but must compare as equal.
    if (isTimeColumn(column)) {
        const qint64 a = QDateTime::fromString(value.toString(), Qt::ISODateWithMs).toMSecsSinceEpoch();
        const qint64 b = QDateTime::fromString(other, Qt::ISODateWithMs).toMSecsSinceEpoch();
        return a < b ? -1 : a > b ? 1 : 0;
    }
    // Booleans become "true" or "false", so a filter like is_deleted=eq.false works. Numbers
    // compare as text too, which puts "10" before "9".
    return value.toString().compare(other);
}

bool matchesTerm(const QVariantMap &row, const QString &column, const QString &operatorAndValue)
{
    // Only the first dot separates, so "gt.2024-01-01T00:00:00.500Z" keeps the dot in its value.
    const qsizetype dot = operatorAndValue.indexOf(QLatin1Char('.'));
    const QString op = operatorAndValue.left(dot);
    const QString value = operatorAndValue.mid(dot + 1);
    const int order = compareValue(column, row.value(column), value);
    if (op == QLatin1String("gt"))
        return order > 0;
    if (op == QLatin1String("eq"))
        return order == 0;
    if (op == QLatin1String("lt"))
        return order < 0;
    // An operator other than these three matches no row.
    return false;
}

// The comma-separated parts of a list, split only outside parentheses.
QStringList splitTopLevel(const QString &list)
{
    QStringList parts;
    int depth = 0;
    QString current;
    for (const QChar c : list) {
        if (c == QLatin1Char('('))
            ++depth;
        if (c == QLatin1Char(')'))
            --depth;
        // In "a.gt.1,and(b.eq.2,c.gt.3)" the second comma is at depth 1 and stays, giving two
        // parts. The parentheses are kept, because matchesGroup expects them around a nested
        // group.
        if (c == QLatin1Char(',') && depth == 0) {
            parts.append(current);
            current.clear();
        } else {
            current.append(c);
        }
    }
    parts.append(current);
    return parts;
}

// "(a.gt.1,and(b.eq.2,c.gt.3))" under "or" or "and".
bool matchesGroup(const QVariantMap &row, bool any, const QString &group)
{
    // Drops the outer parentheses, which the caller has to leave on.
    const QString inner = group.mid(1, group.size() - 2);
    for (const QString &term : splitTopLevel(inner)) {
        bool matched;
        if (term.startsWith(QLatin1String("and(")))
            matched = matchesGroup(row, false, term.mid(3));
        else if (term.startsWith(QLatin1String("or(")))
            matched = matchesGroup(row, true, term.mid(2));
        else {
            const qsizetype dot = term.indexOf(QLatin1Char('.'));
            matched = matchesTerm(row, term.left(dot), term.mid(dot + 1));
        }
        if (any && matched)
            return true;
        if (!any && !matched)
            return false;
    }
    // Reaching the end means that no term of an "or" matched, or that every term of an "and" did.
    return !any;
}

bool matchesQuery(const QVariantMap &row, const QUrlQuery &query, bool ignoreCursor)
{
    for (const auto &[name, value] : query.queryItems(QUrl::FullyDecoded)) {
        // These shape the result instead of filtering it; get() handles order and limit itself.
        if (name == QLatin1String("select") || name == QLatin1String("order") || name == QLatin1String("limit"))
            continue;
        // With ignoreCursor set, the filters on updated_at and the "or" group are passed over, so
        // rows they would exclude come back too.
        if (ignoreCursor && (name == QLatin1String("updated_at") || name == QLatin1String("or")))
            continue;
        // Separate query items all have to match. A name that is neither "or" nor "and" is taken
        // for a column.
        const bool matched = name == QLatin1String("or")    ? matchesGroup(row, true, value)
                             : name == QLatin1String("and") ? matchesGroup(row, false, value)
                                                            : matchesTerm(row, name, value);
        if (!matched)
            return false;
    }
    return true;
}

TestResponse restError(int status, const QString &code, const QString &message, const QVariant &details = {},
                       const QVariant &hint = {})
{
    // details and hint left at their defaults appear in the body as JSON null.
    return TestResponse::json(status,
                              QVariantMap{{"code", code}, {"message", message}, {"details", details}, {"hint", hint}});
}
} // namespace

std::optional<TestResponse> TestScriptTable::refusal(const QString &user) const
{
    // Tested before the user, so the upgrade answer reaches callers without a valid token as well.
    if (upgradeRequired)
        return restError(400, "P0001", "cloud_sync_upgrade_required", "app version below the minimum",
                         "update the app");
    if (user.isEmpty())
        return restError(401, "PGRST301", "JWT expired");
    return std::nullopt;
}

TestScriptTable::TestScriptTable(TestBackend &backend, TestAuthServer &auth) : m_auth(auth)
{
    // The handlers capture this, so the table must live for as long as the backend may still call
    // its routes.
    backend.route("GET", "/rest/v1/ora_scripts", [this](const TestRequest &request) { return get(request); });
    backend.route("POST", "/rest/v1/ora_scripts", [this](const TestRequest &request) { return post(request); });
    backend.route("DELETE", "/rest/v1/ora_scripts", [this](const TestRequest &request) { return remove(request); });
}

QList<QVariantMap> TestScriptTable::rowsOf(const QString &userId) const
{
    QList<QVariantMap> found;
    for (const QVariantMap &row : rows) {
        if (row.value("user_id").toString() == userId)
            found.append(row);
    }
    return found;
}

// The pointer refers into rows and is good only until rows is changed. Null when no row has the
// id.
const QVariantMap *TestScriptTable::row(const QString &id) const
{
    for (const QVariantMap &row : rows) {
        if (row.value("id").toString() == id)
            return &row;
    }
    return nullptr;
}

QVariantMap &TestScriptTable::addRow(const QString &userId, const QString &id, const QString &title,
                                     const QString &updatedAt)
{
    // Appending here bypasses the id index; positionOf() notices the changed row count and
    // rebuilds it. The returned reference holds only until rows changes again.
    rows.append(QVariantMap{{"id", id},
                            {"user_id", userId},
                            {"title", title},
                            {"content", title + " text"},
                            {"description", ""},
                            {"tags", QStringList()},
                            {"word_count", title.size()},
                            {"created_at", updatedAt},
                            {"updated_at", updatedAt},
                            {"is_deleted", false},
                            {"synced_at", updatedAt}});
    return rows.last();
}

TestResponse TestScriptTable::get(const TestRequest &request) const
{
    const QString user = m_auth.bearerUser(request);
    if (const auto refused = refusal(user))
        return *refused;
    const QUrlQuery query = request.query();
    QList<QVariantMap> found;
    // Starting from rowsOf() hides other users' rows whatever the filters say.
    for (const QVariantMap &row : rowsOf(user)) {
        if (matchesQuery(row, query, ignoreCursor))
            found.append(row);
    }
    const QString order = query.queryItemValue("order", QUrl::FullyDecoded);
    if (!order.isEmpty()) {
        const QStringList keys = order.split(QLatin1Char(','));
        // For "updated_at.desc,id.asc" the ids decide only between equal times. Rows equal in
        // every key keep their stored order, because the sort is stable.
        std::stable_sort(found.begin(), found.end(), [&](const QVariantMap &a, const QVariantMap &b) {
            for (const QString &key : keys) {
                const QString column = key.section(QLatin1Char('.'), 0, 0);
                const bool descending = key.endsWith(QLatin1String(".desc"));
                const int order = compareValue(column, a.value(column), b.value(column).toString());
                if (order != 0)
                    return descending ? order > 0 : order < 0;
            }
            return false;
        });
    }
    qsizetype count = found.size();
    if (query.hasQueryItem("limit") && !ignoreLimit)
        count = std::min<qsizetype>(count, query.queryItemValue("limit").toInt());
    // The cap applies on top of the limit and even when the limit is ignored: of 5 rows, limit 3
    // and cap 2 return 2. Zero switches it off.
    if (rowCap > 0)
        count = std::min<qsizetype>(count, rowCap);
    QVariantList answer;
    for (qsizetype i = 0; i < count; ++i)
        answer.append(found.at(i));
    return TestResponse::json(200, answer);
}

// Finds a row by id through an index, so that large uploads need not scan all rows for each item.
// Returns -1 when there is none.
qsizetype TestScriptTable::positionOf(const QString &id)
{
    const auto valid = [&](qsizetype position) {
        return position < rows.size() && rows[position].value("id").toString() == id;
    };
    // The index is used only while the row count equals the one it was built for. A hit is checked
    // against the row itself, since rows may have moved without a change in number; a mismatch
    // falls through to the rebuild.
    if (m_indexedCount == rows.size()) {
        const auto found = m_positions.constFind(id);
        if (found == m_positions.cend())
            return -1;
        if (valid(*found))
            return *found;
    }
    m_positions.clear();
    for (qsizetype i = 0; i < rows.size(); ++i)
        m_positions.insert(rows[i].value("id").toString(), i);
    m_indexedCount = rows.size();
    const auto found = m_positions.constFind(id);
    return found == m_positions.cend() ? -1 : *found;
}

TestResponse TestScriptTable::post(const TestRequest &request)
{
    const QString user = m_auth.bearerUser(request);
    if (const auto refused = refusal(user))
        return *refused;
    const QJsonDocument document = QJsonDocument::fromJson(request.body);
    // A single object is treated as a list of one. A body that is not JSON becomes one empty row,
    // which fails the user_id check with 403, while an empty array stores nothing and still gets
    // 201.
    const QVariantList incoming =
        document.isArray() ? document.array().toVariantList() : QVariantList{document.object().toVariantMap()};
    const bool merge = request.header("prefer").contains("resolution=merge-duplicates");
    for (const QVariant &value : incoming) {
        QVariantMap row = value.toMap();
        const QString id = row.value("id").toString();
        const qsizetype position = positionOf(id);
        const auto existing = position < 0 ? rows.end() : rows.begin() + position;
        // Both the new and the stored row must belong to the caller, or a merge could take over
        // another user's row. This comes before the duplicate test, so another user's id gives 403
        // and not 409.
        if (row.value("user_id").toString() != user ||
            (existing != rows.end() && existing->value("user_id").toString() != user))
            return restError(403, "42501", "new row violates row-level security policy for table \"ora_scripts\"");
        if (existing != rows.end() && !merge)
            return restError(409, "23505", "duplicate key value violates unique constraint \"ora_scripts_pkey\"");
        if (existing != rows.end())
            *existing = row;
        else
            rows.append(row);
        // positionOf() has just brought the index level with the rows before this append, so
        // adding the one new entry keeps it complete. Without this, every new row would cause a
        // full rebuild at the next lookup.
        if (position < 0 && m_indexedCount == rows.size() - 1) {
            m_positions.insert(id, rows.size() - 1);
            m_indexedCount = rows.size();
        }
    }
    return TestResponse{201, QByteArray()};
}

TestResponse TestScriptTable::remove(const TestRequest &request)
{
    const QString user = m_auth.bearerUser(request);
    if (const auto refused = refusal(user))
        return *refused;
    const QUrlQuery query = request.query();
    // ignoreCursor does not apply to deletes, so their filters always count. A query without
    // filters removes all of the caller's rows, and one that matches nothing still gets 204.
    rows.removeIf([&](const QVariantMap &row) {
        return row.value("user_id").toString() == user && matchesQuery(row, query, false);
    });
    return TestResponse{204, QByteArray()};
}
