/*
 * Reads and writes the categories (Catalog), their trade modes (machcom) and their securities
 * (Detail). Each write opens a Transaction and does its checks inside it before it writes
 * anything; every early return leaves commit() uncalled. A write to a row a window showed first
 * runs CheckRowAsRead against the RowAsRead the window kept, and maps AsRead, Changed and Gone to
 * its own outcome enum. A category is tied to its securities by its account (Detail.股东账号) and to
 * its trade modes by its name (machcom.证券类别), so a rename or a delete has to carry both links
 * along.
 */
#include "journal/Catalog.h"

#include "app/VbCompat.h"
#include "data/Database.h"

namespace tv {

QString NormaliseNumberText(const QString &text) { return NumText(Val(text)); }

// ---- Categories --------------------------------------------------------------------------------

QList<CategoryRow> LoadCategories(Database &db)
{
    QList<CategoryRow> out;
    // SELECT * gives every column in table order. That is the order in which ReadRowAsRead, with
    // no columns given, reads the row back, so the later check compares texts column by column.
    const RowSet rs = db.openQuery(QStringLiteral("SELECT * FROM Catalog ORDER BY rowid"));
    for (int i = 0; i < rs.recordCount(); ++i)
        out << CategoryRow{rs.text(i, QStringLiteral("证券类别")), rs.text(i, QStringLiteral("股东账号")),
                           RowTexts(rs, i)};
    return out;
}

int CategoryCount(Database &db) { return db.scalar(QStringLiteral("SELECT count(*) FROM Catalog")).toInt(); }

RowAsRead CategoryAsRead(const CategoryRow &category)
{
    // The account alone is the key because AddCategory and RenameCategory never let two categories
    // share one. Columns are left empty so the check reads the whole row, just as LoadCategories
    // did.
    return RowAsRead{QStringLiteral("Catalog"), {QStringLiteral("股东账号")}, {category.account}, category.texts};
}

namespace {
// Done when the row is still as read.
CatalogOutcome categoryState(Database &db, const CategoryRow &category)
{
    // Gives Done only when the row is still as read, so callers go on only in that case.
    switch (CheckRowAsRead(db, CategoryAsRead(category))) {
    case RowState::AsRead:
        break;
    case RowState::Changed:
        return CatalogOutcome::Changed;
    case RowState::Gone:
        return CatalogOutcome::Gone;
    }
    return CatalogOutcome::Done;
}
} // namespace

CatalogOutcome AddCategory(Database &db, const QString &name, const QString &account)
{
    // Trimming happens before the checks, so " A " collides with a stored "A" exactly as the
    // stored value would.
    const QString n = Trim(name);
    const QString a = Trim(account);
    Transaction tx(db);
    // When both the name and the account are taken, NameTaken is reported because the name is
    // checked first.
    if (db.exists(QStringLiteral("SELECT 1 FROM Catalog WHERE 证券类别 = ?"), {n}))
        return CatalogOutcome::NameTaken;
    // The account ties a category to its securities: two categories may never share one.
    if (db.exists(QStringLiteral("SELECT 1 FROM Catalog WHERE 股东账号 = ?"), {a}))
        return CatalogOutcome::AccountTaken;
    db.execute(QStringLiteral("INSERT INTO Catalog (证券类别, 股东账号) VALUES (?, ?)"), {n, a});
    tx.commit();
    return CatalogOutcome::Done;
}

CatalogOutcome RenameCategory(Database &db, const CategoryRow &old, const QString &name, const QString &account)
{
    const QString n = Trim(name);
    const QString a = Trim(account);
    Transaction tx(db);
    // The first check confirms that exactly one row holds the old account and that it is
    // unchanged; the rowid lookup below relies on this.
    if (const CatalogOutcome state = categoryState(db, old); state != CatalogOutcome::Done)
        return state;
    // This test does not exclude the category itself, so saving an unchanged name and account
    // gives PairTaken rather than Done.
    if (db.exists(QStringLiteral("SELECT 1 FROM Catalog WHERE 证券类别 = ? AND 股东账号 = ?"), {n, a}))
        return CatalogOutcome::PairTaken;
    const QVariant id =
        db.scalar(QStringLiteral("SELECT rowid FROM Catalog WHERE 股东账号 = ?"), {old.account}); // one, as read
    // This check and the account check exclude the category's own row by rowid, so keeping either
    // the old name or the old account alone is allowed.
    if (db.exists(QStringLiteral("SELECT 1 FROM Catalog WHERE 证券类别 = ? AND rowid <> ?"), {n, id}))
        return CatalogOutcome::NameTaken;
    if (db.exists(QStringLiteral("SELECT 1 FROM Catalog WHERE 股东账号 = ? AND rowid <> ?"), {a, id}))
        return CatalogOutcome::AccountTaken;
    db.execute(QStringLiteral("UPDATE Catalog SET 证券类别 = ?, 股东账号 = ? WHERE rowid = ?"), {n, a, id});
    // The securities follow the account: every Detail row under the old account is moved to the
    // new one.
    db.execute(QStringLiteral("UPDATE Detail SET 股东账号 = ? WHERE 股东账号 = ?"), {a, old.account});
    // The trade modes are found by the category's name: they go with it.
    db.execute(QStringLiteral("UPDATE machcom SET 证券类别 = ? WHERE 证券类别 = ?"), {n, old.name});
    tx.commit();
    return CatalogOutcome::Done;
}

CatalogOutcome DeleteCategory(Database &db, const CategoryRow &category, QStringList *deletedCodes)
{
    Transaction tx(db);
    // The cascade finds the securities by the account and the trade modes by the name: a category renamed
    // meanwhile would lose the one and keep the other.
    if (const CatalogOutcome state = categoryState(db, category); state != CatalogOutcome::Done)
        return state;
    // The row count is taken only after the row check, inside the same transaction.
    if (CategoryCount(db) <= 1)
        return CatalogOutcome::LastCategory;
    // The codes are collected before the Detail rows go, since afterwards nothing could find them.
    QStringList codes;
    const RowSet securities = db.openQuery(
        QStringLiteral("SELECT 证券代码 FROM Detail WHERE 股东账号 = ? ORDER BY rowid"), {category.account});
    for (int i = 0; i < securities.recordCount(); ++i)
        codes << securities.text(i, 0);
    // The rep rows must go before the Detail rows, because this subquery finds the securities
    // through Detail.
    db.execute(QStringLiteral("DELETE FROM rep WHERE 证券代码 IN (SELECT 证券代码 FROM Detail WHERE 股东账号 = ?)"),
               {category.account});
    db.execute(QStringLiteral("DELETE FROM machcom WHERE 证券类别 = ?"), {category.name});
    db.execute(QStringLiteral("DELETE FROM Detail WHERE 股东账号 = ?"), {category.account});
    db.execute(QStringLiteral("DELETE FROM Catalog WHERE 股东账号 = ?"), {category.account});
    tx.commit();
    // deletedCodes is filled only after the commit, so it stays untouched on any early return or
    // DbError.
    if (deletedCodes)
        *deletedCodes = codes;
    return CatalogOutcome::Done;
}

// ---- Trade modes -------------------------------------------------------------------------------

namespace {
// This order matches TradeModeRow::fees index by index and both the insert and LoadTradeMode
// depend on it. The list has eight entries, as kFeeValues says.
const QStringList kFeeColumns = {QStringLiteral("手续费"),   QStringLiteral("手续费下"), QStringLiteral("印花税"),
                                 QStringLiteral("印花税下"), QStringLiteral("过户费"),   QStringLiteral("过户费下"),
                                 QStringLiteral("其它费用"), QStringLiteral("其它费用下")};

void insertTradeMode(Database &db, const QString &category, const TradeModeRow &row)
{
    QVariantList args{row.name};
    for (double fee : row.fees)
        args << fee;
    args << category;
    // The ten placeholders are the name, the eight fees in kFeeColumns order and then the
    // category, in the order args was built.
    db.execute(QStringLiteral("INSERT INTO machcom (交易方式, %1, 证券类别) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                   .arg(kFeeColumns.join(QStringLiteral(", "))),
               args);
}

// Names are compared as the database compares them (without regard to case) and without their
// surrounding blanks, so " 证券买入 " is the same trade mode as "证券买入".
bool tradeModeNameTaken(Database &db, const QString &category, const QString &name, const QVariant &exceptName)
{
    // A null exceptName is used when adding, so any match counts. Otherwise the row stored exactly
    // under exceptName is left out, so a trade mode may keep its own name.
    if (exceptName.isNull())
        return db.exists(QStringLiteral("SELECT 1 FROM machcom WHERE 证券类别 = ? AND "
                                        "trim(交易方式, ' ') = ? COLLATE NOCASE"),
                         {category, Trim(name)});
    return db.exists(QStringLiteral("SELECT 1 FROM machcom WHERE 证券类别 = ? AND "
                                    "trim(交易方式, ' ') = ? COLLATE NOCASE AND 交易方式 <> ?"),
                     {category, Trim(name), exceptName});
}

// Done when the row is still as read.
TradeModeOutcome tradeModeState(Database &db, const RowAsRead &asRead)
{
    switch (CheckRowAsRead(db, asRead)) {
    case RowState::AsRead:
        break;
    case RowState::Changed:
        return TradeModeOutcome::Changed;
    case RowState::Gone:
        return TradeModeOutcome::Gone;
    }
    return TradeModeOutcome::Done;
}
} // namespace

QList<ListedTradeMode> ListTradeModes(Database &db, const QString &category)
{
    QList<ListedTradeMode> out;
    // The whole row is read in table order, which is the form a later RowAsRead check compares
    // against.
    const RowSet rs =
        db.openQuery(QStringLiteral("SELECT * FROM machcom WHERE 证券类别 = ? ORDER BY rowid"), {category});
    for (int i = 0; i < rs.recordCount(); ++i)
        out << ListedTradeMode{rs.text(i, QStringLiteral("交易方式")), RowTexts(rs, i)};
    return out;
}

QStringList TradeModeNames(Database &db, const QString &category)
{
    QStringList out;
    for (const ListedTradeMode &mode : ListTradeModes(db, category))
        out << mode.name;
    return out;
}

bool LoadTradeMode(Database &db, const QString &category, const QString &name, TradeModeRow &row,
                   RowAsRead *asRead)
{
    // Two rows are enough to tell one row under the key from more. The values are taken from the
    // lowest rowid.
    const RowSet rs = db.openQuery(
        QStringLiteral("SELECT * FROM machcom WHERE 证券类别 = ? AND 交易方式 = ? ORDER BY rowid LIMIT 2"),
        {category, name});
    if (rs.isEmpty())
        return false;
    row.name = rs.text(0, QStringLiteral("交易方式"));
    for (int i = 0; i < kFeeValues; ++i)
        row.fees[i] = rs.number(0, kFeeColumns[i]);
    // Two rows under one key are no row a write could check; such a read refuses every write.
    if (asRead)
        *asRead = TradeModeAsRead(category, name, rs.recordCount() == 1 ? RowTexts(rs, 0) : QStringList());
    return true;
}

RowAsRead TradeModeAsRead(const QString &category, const QString &name, const QStringList &texts)
{
    // The key order (category, name) must stay as it is, since ModifyTradeMode reads key.value(0)
    // and key.value(1) and DeleteTradeMode binds the key straight to "证券类别 = ? AND 交易方式 = ?".
    return RowAsRead{QStringLiteral("machcom"), {QStringLiteral("证券类别"), QStringLiteral("交易方式")},
                     {category, name}, texts};
}

TradeModeOutcome AddTradeMode(Database &db, const QString &category, const TradeModeRow &row)
{
    Transaction tx(db);
    if (tradeModeNameTaken(db, category, row.name, QVariant()))
        return TradeModeOutcome::NameTaken;
    insertTradeMode(db, category, row);
    tx.commit();
    return TradeModeOutcome::Done;
}

TradeModeOutcome ModifyTradeMode(Database &db, const RowAsRead &asRead, const TradeModeRow &row)
{
    const QString category = asRead.key.value(0).toString();
    // value() gives an invalid QVariant past the end of the key, so a short key yields empty
    // strings here.
    const QString oldName = asRead.key.value(1).toString();
    Transaction tx(db);
    if (const TradeModeOutcome state = tradeModeState(db, asRead); state != TradeModeOutcome::Done)
        return state;
    if (tradeModeNameTaken(db, category, row.name, oldName))
        return TradeModeOutcome::NameTaken;
    // A modify is a delete followed by an insert, so the trade mode gets a new rowid and moves to
    // the end of the stored order that ListTradeModes shows.
    db.execute(QStringLiteral("DELETE FROM machcom WHERE 证券类别 = ? AND 交易方式 = ?"), {category, oldName});
    insertTradeMode(db, category, row);
    tx.commit();
    return TradeModeOutcome::Done;
}

TradeModeOutcome DeleteTradeMode(Database &db, const RowAsRead &asRead)
{
    Transaction tx(db);
    if (const TradeModeOutcome state = tradeModeState(db, asRead); state != TradeModeOutcome::Done)
        return state;
    db.execute(QStringLiteral("DELETE FROM machcom WHERE 证券类别 = ? AND 交易方式 = ?"), asRead.key);
    tx.commit();
    return TradeModeOutcome::Done;
}

// ---- Securities --------------------------------------------------------------------------------

bool SecurityCodeTaken(Database &db, const QString &code, const QString &exceptCode)
{
    // A code that differs from a stored one only by blanks at either end is that code: both would show
    // alike in the tree and ask the quote services for the same security.
    QString sql = QStringLiteral("SELECT 1 FROM Detail WHERE trim(证券代码, ' ') = ? COLLATE NOCASE");
    // SQLite's NOCASE folds only ASCII letters, so "abc" matches "ABC" but other letters must
    // match exactly. The excepted code is compared exactly as stored.
    QVariantList args{Trim(code)};
    // The test is isNull, not isEmpty: a default QString() means no exception, while an empty
    // string would exclude code "".
    if (!exceptCode.isNull()) {
        sql += QStringLiteral(" AND 证券代码 <> ?");
        args << exceptCode;
    }
    return db.exists(sql, args);
}

bool SecurityNameTaken(Database &db, const QString &name, const QString &exceptCode)
{
    // Unlike the code, a name is compared as given, so case and blanks count.
    if (exceptCode.isNull())
        return db.exists(QStringLiteral("SELECT 1 FROM Detail WHERE 证券名称 = ?"), {name});
    return db.exists(QStringLiteral("SELECT 1 FROM Detail WHERE 证券名称 = ? AND 证券代码 <> ?"), {name, exceptCode});
}

namespace {
void insertSecurity(Database &db, const SecurityRow &row)
{
    const auto &b = row.boxes;
    // The four price boxes are numbers; the dialogs hand them over normalised.
    db.execute(QStringLiteral("INSERT INTO Detail (证券代码, 证券名称, 基本面, 分析评论, 目标价, 市场价格, 涨跌幅, "
                              "更新日期, 止损位, 买入点, 股东账号) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
               {b[0], b[1], b[2], b[3], Val(b[4]), Val(b[5]), b[6], b[7], Val(b[8]), Val(b[9]), row.account});
}
} // namespace

SecurityOutcome AddSecurity(Database &db, const SecurityRow &row)
{
    Transaction tx(db);
    // When both the code and the name are taken, the code is reported first.
    if (SecurityCodeTaken(db, row.boxes[0]))
        return SecurityOutcome::CodeTaken;
    if (SecurityNameTaken(db, row.boxes[1]))
        return SecurityOutcome::NameTaken;
    insertSecurity(db, row);
    tx.commit();
    return SecurityOutcome::Saved;
}

SecurityOutcome ReplaceSecurity(Database &db, const RowAsRead &read, const SecurityRow &row)
{
    Transaction tx(db);
    // A dialog that read no row cannot replace one. CheckRowAsRead alone would call that AsRead
    // while no row exists.
    if (!read.isRead())
        return SecurityOutcome::Gone;
    if (const RowState state = CheckRowAsRead(db, read); state != RowState::AsRead)
        return state == RowState::Gone ? SecurityOutcome::Gone : SecurityOutcome::Changed;
    const QString oldCode = read.key.value(0).toString();
    if (SecurityCodeTaken(db, row.boxes[0], oldCode))
        return SecurityOutcome::CodeTaken;
    if (SecurityNameTaken(db, row.boxes[1], oldCode))
        return SecurityOutcome::NameTaken;
    // The delete is by the old code and the insert carries the new one, so a code change is one
    // replace and the row gets a new rowid.
    db.execute(QStringLiteral("DELETE FROM Detail WHERE 证券代码 = ?"), {oldCode});
    insertSecurity(db, row);
    tx.commit();
    return SecurityOutcome::Saved;
}

} // namespace tv
