#include "quotes/AlertPoints.h"

#include "app/VbCompat.h"
#include "data/Database.h"

namespace tv {

namespace {
// The columns the dialog shows, in the order of its boxes.
const QString kShown =
    QStringLiteral("SELECT 证券名称, 证券代码, 目标价, 止损位, 买入点, 分析评论 FROM Detail ");

AlertRow alertRow(const RowSet &rs)
{
    return AlertRow{rs.text(0, 0),
                    AlertPoints{rs.text(0, 1), rs.text(0, 2), rs.text(0, 3), rs.text(0, 4), rs.text(0, 5)},
                    RowTexts(rs, 0)};
}

// The shown columns of the row under the code: as read, changed, or gone (also when two rows share it).
RowState shownState(Database &db, const AlertRow &read)
{
    const RowSet now =
        db.openQuery(kShown + QStringLiteral("WHERE 证券代码 = ? LIMIT 2"), {read.points.code});
    if (now.recordCount() != 1)
        return RowState::Gone;
    return RowTexts(now, 0) == read.shown ? RowState::AsRead : RowState::Changed;
}
} // namespace

std::optional<AlertRow> LoadAlertPoints(Database &db, const QString &name)
{
    const RowSet rs =
        db.openQuery(kShown + QStringLiteral("WHERE 证券名称 = ? ORDER BY rowid LIMIT 1"), {name});
    if (rs.isEmpty())
        return std::nullopt;
    return alertRow(rs);
}

std::optional<AlertRow> LoadAlertPointsOfCode(Database &db, const QString &code)
{
    const RowSet rs = db.openQuery(kShown + QStringLiteral("WHERE 证券代码 = ? LIMIT 2"), {code});
    if (rs.recordCount() != 1)
        return std::nullopt;
    return alertRow(rs);
}

RowState SaveAlertPoints(Database &db, const AlertRow &read, const AlertPoints &typed)
{
    Transaction tx(db);
    if (const RowState state = shownState(db, read); state != RowState::AsRead)
        return state;
    db.execute(QStringLiteral(
                   "UPDATE Detail SET 目标价 = ?, 止损位 = ?, 买入点 = ?, 分析评论 = ? WHERE 证券代码 = ?"),
               {DoubleText(Val(typed.target)), DoubleText(Val(typed.stop)), DoubleText(Val(typed.buy)),
                typed.comment, read.points.code});
    tx.commit();
    return RowState::AsRead;
}

QString MissingSecurityText(const QString &name)
{
    return QStringLiteral("没有找到证券“") + name + QStringLiteral("”的记录，它可能已被其他工作站删除。");
}

} // namespace tv
