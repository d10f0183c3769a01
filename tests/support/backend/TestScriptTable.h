#pragma once
// The backend's REST table "ora_scripts", played on a TestBackend beside a
// TestAuthServer. Rows belong to the user of the access token that wrote them;
// every answer holds only that user's rows, and an upsert over another user's
// row is refused (403). Understands the filters the app sends: "gt." and "eq."
// on a column, "or=(...)" with nested "and(...)", "order" and "limit".
//
//   TestScriptTable table(hosts.primary, *auth);
//   table.rowCap = 7;                 // the server answers at most 7 rows per request
//   table.upgradeRequired = true;     // every request fails with "cloud_sync_upgrade_required"
//   table.ignoreCursor = true;        // a broken server: the filters on updated_at ("gt.", "or") are ignored
//   table.ignoreLimit = true;         // a broken server: every matching row in one answer
//   table.rows.append(row);           // a row put in place directly (e.g. with a null title)
#include "support/backend/TestAuthServer.h"
#include "support/backend/TestBackend.h"

#include <QHash>
#include <QList>
#include <QVariantMap>
#include <optional>

class TestScriptTable
{
public:
    TestScriptTable(TestBackend &backend, TestAuthServer &auth);

    // Tests may add or remove rows directly; the id lookup notices a change in their number.
    QList<QVariantMap> rows;
    int rowCap = 0; // 0: no cap
    bool upgradeRequired = false;
    bool ignoreCursor = false;
    bool ignoreLimit = false;

    QList<QVariantMap> rowsOf(const QString &userId) const;
    const QVariantMap *row(const QString &id) const;
    // A stored row of the user, as the push would write it.
    QVariantMap &addRow(const QString &userId, const QString &id, const QString &title, const QString &updatedAt);

private:
    // The answer of an out-of-date app or a request without a valid token; none otherwise.
    std::optional<TestResponse> refusal(const QString &user) const;
    TestResponse get(const TestRequest &request) const;
    TestResponse post(const TestRequest &request);
    TestResponse remove(const TestRequest &request);

    // The position of the row with this id, or -1.
    qsizetype positionOf(const QString &id);

    TestAuthServer &m_auth;
    QHash<QString, qsizetype> m_positions;
    qsizetype m_indexedCount = -1;
};
