#include "admin/Operators.h"

#include "app/Globals.h"
#include "data/Database.h"
#include "data/Password.h"

namespace tv {

QList<OperatorRow> LoadOperators()
{
    Database db(g_DbPath, g_DbConnect);
    const RowSet users = db.openTable(QStringLiteral("User"));
    QList<OperatorRow> out;
    out.reserve(users.recordCount());
    for (int r = 0; r < users.recordCount(); ++r) {
        const QString name = users.text(r, 0);
        out.append({name, DecodePassword(users.text(r, 1)), users.text(r, 2),
                    RowAsRead{QStringLiteral("User"), {QStringLiteral("UID")}, {name}, RowTexts(users, r)}});
    }
    return out;
}

AddOperatorResult AddOperator(const QString &name, const QString &password, const QString &right)
{
    Database db(g_DbPath, g_DbConnect);
    // The test and the insert under one write lock, so two workstations cannot add the same name.
    Transaction tx(db);
    // UID compares without regard to case.
    if (db.exists(QStringLiteral("SELECT 1 FROM User WHERE UID = ?"), {name}))
        return AddOperatorResult::Exists;
    db.execute(QStringLiteral("INSERT INTO User (UID, PWD, 权限) VALUES (?, ?, ?)"),
               {name, EncodePassword(password), right});
    tx.commit();
    return AddOperatorResult::Added;
}

namespace {
// The check of a row read under its name. Nothing keeps a name unique in the table: an older file may
// hold "Bob" beside "bob", where the name compared without case picks no row, but the exact name does.
RowState CheckOperatorAsRead(Database &db, const RowAsRead &read)
{
    const RowState state = CheckRowAsRead(db, read);
    if (state != RowState::Gone || read.key.isEmpty())
        return state;
    const RowSet exact =
        db.openQuery(QStringLiteral("SELECT * FROM User WHERE UID = ? COLLATE BINARY"), read.key);
    if (exact.isEmpty())
        return RowState::Gone;
    for (int r = 0; r < exact.recordCount(); ++r)
        if (RowTexts(exact, r) == read.texts)
            return RowState::AsRead;
    return RowState::Changed;
}
} // namespace

DeleteOperatorResult DeleteOperatorAsRead(const RowAsRead &read)
{
    Database db(g_DbPath, g_DbConnect);
    Transaction tx(db);
    switch (CheckOperatorAsRead(db, read)) {
    case RowState::Changed:
        return DeleteOperatorResult::Changed;
    case RowState::Gone:
        return DeleteOperatorResult::Gone;
    case RowState::AsRead:
        break;
    }
    // Exactly the row shown, not its case-variants; and the count is taken again here, since another
    // workstation may have deleted operators since the list was read.
    db.execute(QStringLiteral("DELETE FROM User WHERE UID = ? COLLATE BINARY"), read.key);
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM User")).toInt() == 0)
        return DeleteOperatorResult::LastOne; // rolled back
    tx.commit();
    return DeleteOperatorResult::Deleted;
}

bool PasswordStorable(const QString &password)
{
    return StorableText(password) && StorableText(EncodePassword(password));
}

void ChangeOperatorPassword(const QString &name, const QString &password)
{
    Database db(g_DbPath, g_DbConnect);
    Transaction tx(db);
    const int changed =
        db.execute(QStringLiteral("UPDATE User SET PWD = ? WHERE UID = ?"), {EncodePassword(password), name});
    if (changed != 1)
        throw DbError(DbError::Statement, QStringLiteral("没有找到操作员 %1").arg(name));
    tx.commit();
}

} // namespace tv
