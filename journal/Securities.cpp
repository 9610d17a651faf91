/*
 * Reads and writes the Detail, Catalog and rep tables through a Database: it builds the category
 * tree, loads one security's detail by name or by code through one shared query helper, looks up a
 * name by code, deletes a security or a single record, and adds the index row when it is absent.
 * Each delete opens a transaction and checks the shown row first, writing and committing only when
 * the check reports AsRead.
 */
#include "journal/Securities.h"

#include "data/Database.h"

#include <QCollator>
#include <QLocale>
#include <algorithm>

namespace tv {

// Runs one name query per catalog row, so n categories cost n+1 queries; each category's names
// keep Detail rowid order.
QList<CategoryEntry> LoadSecurityTree(Database &db)
{
    QList<CategoryEntry> out;
    const RowSet catalog = db.openQuery(QStringLiteral("SELECT 证券类别, 股东账号 FROM Catalog ORDER BY rowid"));
    for (int i = 0; i < catalog.recordCount(); ++i) {
        CategoryEntry c{catalog.text(i, 0), catalog.text(i, 1), {}};
        const RowSet names =
            db.openQuery(QStringLiteral("SELECT 证券名称 FROM Detail WHERE 股东账号 = ? ORDER BY rowid"), {c.account});
        for (int j = 0; j < names.recordCount(); ++j)
            c.securities << names.text(j, 0);
        out << c;
    }
    QCollator chinese(QLocale(QLocale::Chinese, QLocale::China));
    // A stable sort keeps categories whose names the collator treats as equal in catalog rowid
    // order.
    std::stable_sort(out.begin(), out.end(),
                     [&](const CategoryEntry &a, const CategoryEntry &b) { return chinese.compare(a.name, b.name) < 0; });
    return out;
}

namespace {
bool loadDetail(Database &db, const QString &where, const QVariant &value, SecurityDetail &d)
{
    // Only the column name is spliced into the SQL, and both callers pass a fixed column; the
    // value itself is bound. When several rows match, the first by rowid wins.
    const RowSet rs = db.openQuery(
        QStringLiteral("SELECT d.*, (SELECT c.证券类别 FROM Catalog c WHERE c.股东账号 = d.股东账号 ORDER BY c.rowid "
                       "LIMIT 1) AS 所属类别 FROM Detail d WHERE d.") +
            where + QStringLiteral(" = ? ORDER BY d.rowid LIMIT 1"),
        {value});
    if (rs.isEmpty())
        return false;
    d.account = rs.text(0, QStringLiteral("股东账号"));
    d.name = rs.text(0, QStringLiteral("证券名称"));
    d.code = rs.text(0, QStringLiteral("证券代码"));
    d.document = rs.text(0, QStringLiteral("基本面"));
    d.comment = rs.text(0, QStringLiteral("分析评论"));
    d.target = rs.text(0, QStringLiteral("目标价"));
    d.price = rs.text(0, QStringLiteral("市场价格"));
    d.change = rs.text(0, QStringLiteral("涨跌幅"));
    d.updated = rs.text(0, QStringLiteral("更新日期"));
    d.stopLoss = rs.text(0, QStringLiteral("止损位"));
    d.buyPoint = rs.text(0, QStringLiteral("买入点"));
    d.category = rs.text(0, QStringLiteral("所属类别"));
    // The Detail columns without the category joined to them.
    d.row = {QStringLiteral("Detail"), {QStringLiteral("证券代码")}, {d.code}, RowTexts(rs, 0)};
    // The joined 所属类别 column follows d.* in the select list, so it is the last text and removeLast
    // drops exactly that column.
    d.row.texts.removeLast();
    return true;
}
} // namespace

bool LoadSecurityDetail(Database &db, const QString &name, SecurityDetail &d)
{
    return loadDetail(db, QStringLiteral("证券名称"), name, d);
}

bool LoadSecurityDetailOfCode(Database &db, const QString &code, SecurityDetail &d)
{
    return loadDetail(db, QStringLiteral("证券代码"), code, d);
}

QString SecurityNameOfCode(Database &db, const QString &code)
{
    return db.scalar(QStringLiteral("SELECT 证券名称 FROM Detail WHERE 证券代码 = ? ORDER BY rowid LIMIT 1"), {code})
        .toString();
}

RowState DeleteSecurity(Database &db, const RowAsRead &shown)
{
    Transaction tx(db);
    // A row that was never read counts as Gone without any query.
    const RowState state = shown.isRead() ? CheckRowAsRead(db, shown) : RowState::Gone;
    if (state != RowState::AsRead)
        return state;
    const QVariant code = shown.key.value(0);
    // The security's records in rep go in the same transaction as its Detail row, matched by the
    // first key value, the code.
    db.execute(QStringLiteral("DELETE FROM Detail WHERE 证券代码 = ?"), {code});
    db.execute(QStringLiteral("DELETE FROM rep WHERE 证券代码 = ?"), {code});
    tx.commit();
    return state;
}

RowState DeleteRecord(Database &db, const RowAsRead &shown)
{
    Transaction tx(db);
    const RowState state = shown.isRead() ? CheckRowAsRead(db, shown) : RowState::Gone;
    if (state != RowState::AsRead)
        return state;
    db.execute(QStringLiteral("DELETE FROM rep WHERE repid = ?"), shown.key);
    tx.commit();
    return state;
}

void EnsureIndexRow(Database &db)
{
    Transaction tx(db);
    // An existing index row is left as it stands, whatever its values.
    if (!db.exists(QStringLiteral("SELECT 1 FROM Detail WHERE 证券代码 = ?"), {kIndexCode})) {
        db.execute(QStringLiteral("INSERT INTO Detail (证券代码, 基本面, 分析评论, 市场价格, 更新日期, 涨跌幅, 目标价, "
                                  "止损位, 买入点, 股东账号, 证券名称) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                   {kIndexCode, QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"),
                    QStringLiteral("0"), QStringLiteral("10000"), QStringLiteral("5000"), QStringLiteral("3000"), kIndexName,
                    kIndexName});
    }
    tx.commit();
}

} // namespace tv
