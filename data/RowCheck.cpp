#include "data/RowCheck.h"

#include "data/Database.h"

namespace tv {

QStringList RowTexts(const RowSet &rows, int row)
{
    QStringList out;
    for (int c = 0; c < rows.fieldCount(); ++c)
        out << rows.text(row, c);
    return out;
}

RowAsRead ReadRowAsRead(Database &db, const QString &table, const QStringList &keyColumns,
                        const QVariantList &key, const QStringList &columns)
{
    RowAsRead r{table, keyColumns, key, {}, columns};
    QString sql = QStringLiteral("SELECT ") +
                  (columns.isEmpty() ? QStringLiteral("*") : columns.join(QStringLiteral(", "))) +
                  QStringLiteral(" FROM ") + table;
    for (int i = 0; i < keyColumns.size(); ++i)
        sql += (i ? QStringLiteral(" AND ") : QStringLiteral(" WHERE ")) + keyColumns[i] + QStringLiteral(" = ?");
    // Two rows under one key (or a keyless table of more than one row) are no row a window could have meant.
    const RowSet rows = db.openQuery(sql + QStringLiteral(" LIMIT 2"), key);
    if (rows.recordCount() == 1)
        r.texts = RowTexts(rows, 0);
    return r;
}

RowState CheckRowAsRead(Database &db, const RowAsRead &read)
{
    if (read.table.isEmpty())
        return RowState::Gone;
    const RowAsRead now = ReadRowAsRead(db, read.table, read.keyColumns, read.key, read.columns);
    if (!read.isRead()) // no row was read: as read while there is still none
        return now.isRead() ? RowState::Changed : RowState::AsRead;
    if (!now.isRead())
        return RowState::Gone;
    return now.texts == read.texts ? RowState::AsRead : RowState::Changed;
}

QString RecordChangedText(RowState state)
{
    if (state == RowState::Gone)
        return QStringLiteral("该记录已经不存在（已被删除），没有保存。");
    return QStringLiteral("该记录已被修改，没有保存。已重新读取，请核对后再操作。");
}

} // namespace tv
