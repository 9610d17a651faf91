/*
 * Reads one security's alert columns from the Detail table and writes the edited prices and
 * comment back. A load by name first looks up the code of that name's lowest-rowid row, then reads
 * the row by code together with a record of the shown columns. A save checks that record again
 * inside a transaction before it updates, so a row that changed or vanished meanwhile is reported
 * rather than overwritten.
 */
#include "quotes/AlertPoints.h"

#include "app/VbCompat.h"
#include "data/Database.h"

namespace tv {

namespace {
// The columns the dialog shows, in the order of its boxes.
const QStringList kShown = {QStringLiteral("证券名称"), QStringLiteral("证券代码"), QStringLiteral("目标价"),
                            QStringLiteral("止损位"),   QStringLiteral("买入点"),   QStringLiteral("分析评论")};

std::optional<AlertRow> alertRow(const RowAsRead &read)
{
    // A row that was not read gives no result.
    if (!read.isRead())
        return std::nullopt;
    const QStringList &t = read.texts;
    // The indexes follow kShown: texts[0] is the name, texts[1] the code, then the target, stop,
    // buy and comment.
    return AlertRow{t[0], AlertPoints{t[1], t[2], t[3], t[4], t[5]}, read};
}
} // namespace

std::optional<AlertRow> LoadAlertPoints(Database &db, const QString &name)
{
    // When several rows share the name, the one with the lowest rowid gives the code.
    const QVariant code = db.scalar(
        QStringLiteral("SELECT 证券代码 FROM Detail WHERE 证券名称 = ? ORDER BY rowid LIMIT 1"), {name});
    if (code.isNull())
        return std::nullopt;
    return LoadAlertPointsOfCode(db, code.toString());
}

std::optional<AlertRow> LoadAlertPointsOfCode(Database &db, const QString &code)
{
    return alertRow(ReadRowAsRead(db, QStringLiteral("Detail"), {QStringLiteral("证券代码")}, {code}, kShown));
}

RowState SaveAlertPoints(Database &db, const AlertRow &read, const AlertPoints &typed)
{
    Transaction tx(db);
    // The check comes before the update, so a Changed or Gone row returns without writing or
    // committing.
    if (const RowState state = CheckRowAsRead(db, read.shown); state != RowState::AsRead)
        return state;
    // The row is found by the code as read, not the typed one.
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
