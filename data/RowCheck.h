#pragma once

// What a window read of one stored row, and the test its write makes inside its write transaction: is
// the row under the key still the row the window read? A window that writes by key (replace, update,
// delete) keeps the row as it showed it, and writes nothing once another workstation, another window or
// a restore has changed or deleted that row meanwhile.

#include <QString>
#include <QStringList>
#include <QVariant>

namespace tv {

class Database;
class RowSet;

struct RowAsRead
{
    QString table;
    QStringList keyColumns; // none: the table's only row
    QVariantList key;
    QStringList texts; // every column shown, as RowSet::text gives it; empty when no row was read
    // The columns the window shows, in that order; none: every column, in table order. A column it does
    // not show (a price a quote update writes) may change without stopping its write.
    QStringList columns;

    bool isRead() const { return !texts.isEmpty(); }
};

// Every column of one row of a row set, as the windows show them.
QStringList RowTexts(const RowSet &rows, int row);

// The row under the key as it stands now, its `columns` (none: every column); no texts when there is
// none (or when the key, or a table without a key, does not hold exactly one row).
RowAsRead ReadRowAsRead(Database &db, const QString &table, const QStringList &keyColumns,
                        const QVariantList &key, const QStringList &columns = {});

enum class RowState { AsRead, Changed, Gone };

// Whether the row is still as it was read; run it inside the write's transaction, so that nothing comes
// between the test and the write. Where no row was read, the row is as read while there is still none.
RowState CheckRowAsRead(Database &db, const RowAsRead &read);

// What a window says when its write found the row changed or gone and wrote nothing; it then reads the
// row afresh. Style 48, title "提示：".
QString RecordChangedText(RowState state);

} // namespace tv
