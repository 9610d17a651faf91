// The check of a write by key, under random interleavings of two workstations: each holds rows as it
// read them (a trade record, a snapshot) and edits or deletes them by key, while the other saves new
// trades, edits, deletes and stores rows under keys that were freed (as a restore hands them out again).
// A checked write goes through exactly when the row under the key is the row its writer read, and then
// writes only that row; otherwise the file stays as it was. Never is a row written over one the writer
// did not read.

#include "app/Globals.h"
#include "app/VbCompat.h"
#include "data/Database.h"
#include "data/RowCheck.h"
#include "journal/Securities.h"
#include "journal/TradeEntry.h"
#include "reports/SnapshotBook.h"
#include "tests/common/TestSupport.h"

#include <QRandomGenerator>
#include <QTest>

using namespace tv;
using tv::test::TestEnv;

namespace {

QList<QStringList> tableRows(Database &db, const QString &table)
{
    const RowSet rs = db.openTable(table);
    QList<QStringList> out;
    for (int r = 0; r < rs.recordCount(); ++r)
        out << RowTexts(rs, r);
    return out;
}

QList<qint64> keys(Database &db, const QString &table, const QString &key)
{
    QList<qint64> out;
    const RowSet rs = db.openQuery(QStringLiteral("SELECT ") + key + QStringLiteral(" FROM ") + table);
    for (int r = 0; r < rs.recordCount(); ++r)
        out << rs.value(r, 0).toLongLong();
    return out;
}

// One workstation: its own connection, and the rows its windows show.
struct Station
{
    std::unique_ptr<Database> db;
    RowAsRead record, snapshot;
};

TradeRow someTrade(QRandomGenerator &r)
{
    TradeRow t;
    t.code = r.bounded(2) ? QStringLiteral("600036") : QStringLiteral("000001");
    t.tradeType = r.bounded(2) ? QStringLiteral("证券买入") : QStringLiteral("银行转券商");
    t.date = QDate(2026, 12, 1).addDays(r.bounded(10));
    t.quantity = 100 * r.bounded(1, 20);
    t.cash = r.bounded(1, 100000);
    t.contract = QString::number(r.bounded(1000));
    t.user = QStringLiteral("admin");
    return t;
}

void saveTrade(Database &db, const TradeRow &t)
{
    db.execute(QStringLiteral("INSERT INTO rep (证券代码, 交易类别, 交收日期, 成交数量, 资金余额, 合同号, 录入者) "
                              "VALUES (?, ?, ?, ?, ?, ?, ?)"),
               {t.code, t.tradeType, t.date, t.quantity, t.cash, t.contract, t.user});
}

} // namespace

class TestRowCheck : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void interleavedWritesByKey_data();
    void interleavedWritesByKey();
};

void TestRowCheck::interleavedWritesByKey_data()
{
    QTest::addColumn<quint32>("seed");
    for (quint32 seed : {1u, 2u, 3u, 20261212u})
        QTest::newRow(qPrintable(QString::number(seed))) << seed;
}

void TestRowCheck::interleavedWritesByKey()
{
    QFETCH(quint32, seed);
    TestEnv env;
    env.makeDatabase();
    std::array<Station, 2> stations;
    for (Station &s : stations)
        s.db = std::make_unique<Database>(g_DbPath, g_DbConnect);
    {
        Database &db = *stations[0].db;
        test::AddSecurity(db, QStringLiteral("招商银行"), QStringLiteral("600036"), 10.5);
        test::AddSecurity(db, QStringLiteral("平安银行"), QStringLiteral("000001"), 12);
        QRandomGenerator r(seed);
        for (int i = 0; i < 8; ++i) {
            saveTrade(db, someTrade(r));
            InsertSnapshot(db, {QString::number(1000 + i), QStringLiteral("0"), QString::number(1000 + i),
                                QStringLiteral("3000"), QStringLiteral("0.1%"), QStringLiteral("a")},
                           QDate(2026, 12, 1 + i));
        }
    }
    QRandomGenerator r(seed);
    int writes = 0, refused = 0;
    for (int step = 0; step < 400; ++step) {
        Station &me = stations[r.bounded(2)];
        Database &db = *me.db;
        const QList<qint64> records = keys(db, QStringLiteral("rep"), QStringLiteral("repid"));
        const QList<qint64> snapshots = keys(db, QStringLiteral("qixst"), QStringLiteral("qixstid"));
        const int action = r.bounded(9);
        const auto pick = [&r](const QList<qint64> &from) { return from.isEmpty() ? 1 : from[r.bounded(int(from.size()))]; };

        if (action == 0) { // a window shows a record and a snapshot
            me.record = ReadRowAsRead(db, QStringLiteral("rep"), {QStringLiteral("repid")}, {pick(records)});
            me.snapshot = ReadRowAsRead(db, QStringLiteral("qixst"), {QStringLiteral("qixstid")}, {pick(snapshots)});
            continue;
        }
        if (action == 1) { // a new trade saved
            saveTrade(db, someTrade(r));
            continue;
        }
        if (action == 2) { // written without a check, as another program or a restore writes
            const qint64 key = pick(records);
            switch (r.bounded(3)) {
            case 0:
                db.execute(QStringLiteral("UPDATE rep SET 合同号 = ? WHERE repid = ?"), {QString::number(r.bounded(5)), key});
                break;
            case 1:
                db.execute(QStringLiteral("DELETE FROM rep WHERE repid = ?"), {key});
                break;
            default:
                // A freed key handed out again to another row.
                db.execute(QStringLiteral("DELETE FROM rep WHERE repid = ?"), {key});
                db.execute(QStringLiteral("INSERT INTO rep (repid, 证券代码, 交易类别, 交收日期, 资金余额) VALUES "
                                          "(?, '000001', '银行转券商', '2026-12-02', 1)"),
                           {key});
            }
            db.execute(QStringLiteral("UPDATE qixst SET 备注 = ? WHERE qixstid = ?"),
                       {QString::number(r.bounded(3)), pick(snapshots)});
            continue;
        }
        // A checked write of what the window shows.
        const bool onRecord = action <= 5;
        const RowAsRead &shown = onRecord ? me.record : me.snapshot;
        if (!shown.isRead()) // a window writes by key only a row it shows
            continue;
        const QString table = onRecord ? QStringLiteral("rep") : QStringLiteral("qixst");
        const QList<QStringList> before = tableRows(db, table);
        const RowAsRead now = ReadRowAsRead(db, shown.table, shown.keyColumns, shown.key);
        const bool asShown = now.isRead() && now.texts == shown.texts;
        bool wrote = false;
        switch (action) {
        case 3:
        case 4: {
            TradeRow edited = someTrade(r);
            edited.code = shown.texts.value(0);
            wrote = ReplaceTradeRow(db, shown, edited) == ReplaceOutcome::Replaced;
            break;
        }
        case 5:
            wrote = DeleteRecord(db, shown) == RowState::AsRead;
            break;
        case 6:
        case 7:
            wrote = UpdateSnapshot(db, shown, {QString::number(r.bounded(99999)), QStringLiteral("1"), QStringLiteral("2"),
                                               QStringLiteral("3"), QStringLiteral("0.2%"), QStringLiteral("b")},
                                   QDate(2026, 12, 9)) == RowState::AsRead;
            break;
        default:
            wrote = DeleteSnapshot(db, shown) == RowState::AsRead;
        }
        QVERIFY2(wrote == asShown, qPrintable(QStringLiteral("step %1, action %2").arg(step).arg(action)));
        const QList<QStringList> after = tableRows(db, table);
        if (!wrote) {
            ++refused;
            QCOMPARE(after, before);
            continue;
        }
        ++writes;
        // Only the row shown changed: every other row is as it was.
        const auto others = [&shown](QList<QStringList> rows) {
            const QString key = shown.texts.last();
            rows.removeIf([&key](const QStringList &row) { return row.last() == key; });
            return rows;
        };
        QCOMPARE(others(after), others(before));
        // The window now shows what it wrote, or nothing once it deleted.
        (onRecord ? me.record : me.snapshot) = ReadRowAsRead(db, shown.table, shown.keyColumns, shown.key);
    }
    QVERIFY(writes > 0 && refused > 0); // both ways were taken
}

QTEST_MAIN(TestRowCheck)
#include "tst_rowcheck.moc"
