/*
 * Tests the notebook of account snapshots kept in the qixst table, along with the day's trade
 * grid, the chart helpers and the export's handling of events. makeBook fills a fresh database
 * through addSnapshot, and ListSnapshots turns a date range into a TextGrid. SelectBookRow turns
 * one grid row into edit boxes plus a RowAsRead. CheckSnapshot vets the boxes before
 * UpdateSnapshot, DeleteSnapshot or InsertSnapshot write them. The update and delete take the
 * RowAsRead from the listing and write only while the stored row still matches it. Each test
 * builds its own TestEnv and database, so no state carries from one test to the next.
 */
#include "app/Globals.h"
#include "app/VbCompat.h"
#include "data/Database.h"
#include "data/GridExport.h"
#include "data/RowCheck.h"
#include "reports/DayTrades.h"
#include "reports/NotebookChart.h"
#include "reports/SnapshotBook.h"
#include "tests/common/TestSupport.h"
#include "tests/reports/ReportsFixture.h"

#include <QTest>
#include <QTimer>

using namespace tv;
using tv::test::AddDetail;
using tv::test::AddRep;
using tv::test::cells;
using tv::test::column;
using tv::test::d;
using tv::test::TestEnv;

namespace {

// Inserts one snapshot under an explicit key, with 证券市值 fixed at 1000 and 涨跌幅 fixed at '-0.5%'.
// 资产总值 is stored as cash + 1000, so a cash of 1234567.89 gives the 1235567.89 that listCells
// expects.
void addSnapshot(Database &db, qint64 key, const char *date, const QVariant &cash, double index = 3100.5,
                 const char *note = "admin")
{
    db.execute(QStringLiteral(
                   "INSERT INTO qixst (qixstid, 资金余额, 证券市值, 资产总值, 日期, 上证指数, 涨跌幅, 备注) "
                   "VALUES (?, ?, 1000, ?, ?, ?, '-0.5%', ?)"),
               {key, cash, cash.isNull() ? QVariant() : QVariant(cash.toDouble() + 1000),
                QString::fromLatin1(date), index, QString::fromUtf8(note)});
}

// Around the range 2026-11-10 to 2026-12-10: one snapshot each side of it, both ends, two of one day
// stored against their key order, and one whose cash is Null.
void makeBook(TestEnv &env)
{
    // The database is made before the connection that the rows are written through.
    env.makeDatabase();
    Database db(g_DbPath, g_DbConnect);
    // Keys 1 and 7 lie one day outside each end of the range, so they show whether the range ends
    // are kept.
    addSnapshot(db, 1, "2026-11-09", 1);
    addSnapshot(db, 2, "2026-11-10", 1234567.89);
    // Key 20 goes in before key 10 on the same day. A listing that shows 10 before 20 is therefore
    // ordered by key, not by insertion.
    addSnapshot(db, 20, "2026-12-01", 200);
    addSnapshot(db, 10, "2026-12-01", 100);
    addSnapshot(db, 5, "2026-12-05", QVariant());
    addSnapshot(db, 6, "2026-12-10", 300);
    addSnapshot(db, 7, "2026-12-11", 400);
}

// Reads one row back in a fixed column order for QCOMPARE. An absent key gives an empty list,
// which the delete tests check for.
QVariantList storedRow(qint64 key)
{
    Database db(g_DbPath, g_DbConnect);
    const RowSet rs = db.openQuery(
        QStringLiteral("SELECT 资金余额, 证券市值, 资产总值, 上证指数, 涨跌幅, 备注, 日期 FROM qixst "
                       "WHERE qixstid = ?"),
        {key});
    if (rs.isEmpty())
        return {};
    QVariantList row = rs.rows()[0];
    // Turns each Null into an invalid QVariant, so that the expected lists can write QVariant()
    // whatever type the driver reports.
    for (QVariant &v : row)
        if (v.isNull())
            v = QVariant(); // a Null, whatever type the driver gives it
    return row;
}

// Every row of qixst, every column, in key order.
QList<QVariantList> allRows(Database &db)
{
    // Captures the whole table, so a refused write can be shown to leave every row exactly as it
    // was.
    return db.openQuery(QStringLiteral("SELECT * FROM qixst ORDER BY qixstid")).rows();
}

// The snapshot of the key as a list of every day shows it, which its update and delete check.
RowAsRead listed(Database &db, qint64 key)
{
    // Lists a range wide enough to hold every test date, then looks through the key column,
    // skipping the header row. A key with no listed row, such as the Null-cash row shown empty,
    // yields a default RowAsRead.
    const TextGrid g = ListSnapshots(db, d("2000-01-01"), d("2099-12-31")).grid;
    for (int row = 1; row < g.rowCount(); ++row)
        if (g.text(row, kBookKeyColumn) == QString::number(key))
            return SelectBookRow(g, row).read;
    return {};
}

// A statement on qixst that the database refuses.
void refuseWrites(const char *event)
{
    // Each trigger is named refuse, so only one can exist at a time; failedWritesChangeNothing
    // drops the UPDATE trigger before it adds the INSERT one.
    test::DbExec(
        QStringLiteral("CREATE TRIGGER refuse BEFORE %1 ON qixst BEGIN SELECT RAISE(ABORT, 'refused'); END")
            .arg(QString::fromLatin1(event)));
}

} // namespace

// Each private slot is a Qt Test case, and each _data slot feeds rows to the slot of the same
// name.
class TestNotebook : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void listOfRange_data();
    void listOfRange();
    void listCells();
    void selection();
    void checks_data();
    void checks();
    void update();
    void deleteAndInsert();
    void listedRowsAreTheRowsAsRead();
    void writesOfARowChangedMeanwhile_data();
    void writesOfARowChangedMeanwhile();
    void failedWritesChangeNothing();
    void dayGrid();
    void emptyDay();
    void chartStart_data();
    void chartStart();
    void chartSpan_data();
    void chartSpan();
    void chartRow();
    void chartData();
    void chartRowsNamed_data();
    void chartRowsNamed();
    void chartWidestCategory();
    void chartBars();
    void exportHoldsEvents();
};

void TestNotebook::listOfRange_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<int>("rows");
    // Keys 2, 10, 20, 5 and 6 give 5 rows, and key 5 shows as an empty key because its cash is
    // Null. column leaves out the header, so the trailing empty row supplies the last "".
    QTest::newRow("both ends included, Null cash empty but counted")
        << "2026-11-10"
        << "2026-12-10" << QStringList{"2", "10", "20", "", "6", ""} << 5;
    QTest::newRow("one day, key order") << "2026-12-01"
                                        << "2026-12-01" << QStringList{"10", "20", ""} << 2;
    // A reversed range and an empty range both leave only the header and the trailing empty row.
    QTest::newRow("from after to") << "2026-12-10"
                                   << "2026-12-01" << QStringList{""} << 0;
    QTest::newRow("nothing in range") << "2025-01-01"
                                      << "2025-12-31" << QStringList{""} << 0;
}

void TestNotebook::listOfRange()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QStringList, keys);
    QFETCH(int, rows);
    TestEnv env;
    makeBook(env);
    Database db(g_DbPath, g_DbConnect);
    const BookList list =
        ListSnapshots(db, QDate::fromString(from, Qt::ISODate), QDate::fromString(to, Qt::ISODate));
    QCOMPARE(column(list.grid, kBookKeyColumn), keys);
    QCOMPARE(list.rows, rows);
    // The header and the trailing empty row come on top of the listed rows: 5 snapshots make 7
    // grid rows.
    QCOMPARE(list.grid.rowCount(), rows + 2);
}

void TestNotebook::listCells()
{
    TestEnv env;
    makeBook(env);
    Database db(g_DbPath, g_DbConnect);
    const BookList list = ListSnapshots(db, d("2026-11-10"), d("2026-12-10"));
    // The captions must match exactly, leading and trailing spaces included. The key column comes
    // last and has width 0.
    QCOMPARE(list.grid.rows[0], cells({" 日期 ", " 资金余额", " 证券市值", " 资产总值", "上证指数", "涨跌幅",
                                       "备注", "qixstID"}));
    QCOMPARE(list.grid.widths, (QList<int>{1200, 1000, 1000, 1000, 1000, 1000, 1400, 0}));
    // The 1235567.89 here is the cash of key 2 plus the 1000 market value that addSnapshot stores.
    QCOMPARE(list.grid.rows[1],
             cells({"2026-11-10", "1234567.89", "1000", "1235567.89", "3100.5", "-0.5%", "admin", "2"}));
    QCOMPARE(list.grid.rows[4], list.grid.emptyRow()); // Null cash
}

void TestNotebook::selection()
{
    TestEnv env;
    makeBook(env);
    Database db(g_DbPath, g_DbConnect);
    const TextGrid g = ListSnapshots(db, d("2026-11-10"), d("2026-12-10")).grid;

    // The six boxes hold columns 1 to 6. The date and the key come back separately as parsed
    // values.
    const BookSelection listed = SelectBookRow(g, 1);
    QCOMPARE(listed.boxes, cells({"1234567.89", "1000", "1235567.89", "3100.5", "-0.5%", "admin"}));
    QCOMPARE(listed.date, std::optional<QDate>(d("2026-11-10")));
    QCOMPARE(listed.key, std::optional<qint64>(2));

    // The header, a row left empty for its Null cash and the empty last row select no snapshot.
    for (int row : {0, 4, 6}) {
        const BookSelection none = SelectBookRow(g, row);
        QCOMPARE(none.boxes, QStringList(6, QString()));
        QVERIFY(!none.date);
        QVERIFY(!none.key);
    }
}

void TestNotebook::checks_data()
{
    // A box of -1 means the boxes pass, with empty text and title.
    QTest::addColumn<bool>("insert");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("box");
    const QString ok;
    // The numbers may carry blanks, a sign, a leading point or an exponent. Boxes 4 and 5 (涨跌幅 and
    // 备注) take any text, such as "x" or a lone quote.
    QTest::newRow("numbers with blanks, a sign, a point")
        << true << cells({" 12.5 ", "-3", ".5", "+1e3", "x", "'"}) << ok << ok << -1;
    // Empty boxes pass on an update, while on an insert an empty cash is refused, as in the next
    // row. So only an insert requires the cash.
    QTest::newRow("update, empty boxes") << false << cells({"", "", "", "", "", ""}) << ok << ok << -1;
    QTest::newRow("insert, empty cash")
        << true << cells({"", "1", "1", "1", "", ""}) << "资金余额不能空，不能保存!"
        << "资金余额有错误" << 0;
    // Blanks alone count as empty. The "12a" in box 1 goes unreported because box 0 fails first.
    QTest::newRow("insert, blank cash")
        << true << cells({"   ", "12a", "", "", "", ""}) << "资金余额不能空，不能保存!"
        << "资金余额有错误" << 0;
    QTest::newRow("letters after a number")
        << false << cells({"12a", "", "", "", "", ""}) << "资金余额不是数字，不能保存!"
        << "资金余额有错误" << 0;
    QTest::newRow("thousands separator")
        << true << cells({"1", "1", "1,234", "", "", ""}) << "资产总值不是数字，不能保存!"
        << "资产总值有错误" << 2;
    // Box 1's "abc" is reported, not box 3's "1-": the boxes are checked left to right and only
    // the first fault comes back.
    QTest::newRow("first fault wins")
        << false << cells({"1", "abc", "", "1-", "", ""}) << "证券市值不是数字，不能保存!"
        << "证券市值有错误" << 1;
    QTest::newRow("inf is no number")
        << true << cells({"inf", "", "", "", "", ""}) << "资金余额不是数字，不能保存!"
        << "资金余额有错误" << 0;
    // "1e999" overflows a double and is refused as no number. The checks stop there, so the "nan"
    // in box 2 is never reached.
    QTest::newRow("nan is no number, nor a number too large")
        << false << cells({"1", "1e999", "nan", "", "", ""}) << "证券市值不是数字，不能保存!"
        << "证券市值有错误" << 1;
    QTest::newRow("index") << false << cells({"1", "1", "1", "3000点", "", ""})
                           << "上证指数不是数字，不能保存!"
                           << "上证指数有错误" << 3;
}

void TestNotebook::checks()
{
    QFETCH(bool, insert);
    QFETCH(QStringList, boxes);
    QFETCH(QString, text);
    QFETCH(QString, title);
    QFETCH(int, box);
    const std::optional<BookRefusal> r = CheckSnapshot(boxes, insert);
    // A refusal comes back exactly when a box is expected, and every refusal carries style 64.
    QCOMPARE(bool(r), box >= 0);
    if (r) {
        QCOMPARE(r->text, text);
        QCOMPARE(r->title, title);
        QCOMPARE(r->style, 64);
        QCOMPARE(r->box, box);
    }
}

void TestNotebook::update()
{
    TestEnv env;
    makeBook(env);
    Database db(g_DbPath, g_DbConnect);
    // Trimmed, numbers stored as numbers, empty ones as Null, moved to another day.
    QCOMPARE(UpdateSnapshot(db, listed(db, 10), cells({" 12.5 ", "-3", "", " 3000 ", "  +1% ", " 备注 "}),
                            d("2026-10-01")),
             RowState::AsRead);
    QCOMPARE(storedRow(10), (QVariantList{12.5, -3.0, QVariant(), 3000.0, "+1%", "备注", "2026-10-01"}));
    // SQLite's typeof shows the cash stored as REAL and the emptied total stored as NULL, not as
    // text.
    QCOMPARE(db.scalar(
                 QStringLiteral("SELECT typeof(资金余额) || typeof(资产总值) FROM qixst WHERE qixstid = 10")),
             QVariant(QStringLiteral("realnull")));
    // Key 20 shares the day with key 10 but keeps its 200, so the update matched on the key alone.
    QCOMPARE(storedRow(20).value(0), QVariant(200.0)); // only the row of the key
}

void TestNotebook::deleteAndInsert()
{
    TestEnv env;
    makeBook(env);
    Database db(g_DbPath, g_DbConnect);
    // The row was listed unchanged, so the delete reports AsRead and the table drops from 7 rows
    // to 6.
    QCOMPARE(DeleteSnapshot(db, listed(db, 10)), RowState::AsRead);
    QVERIFY(storedRow(10).isEmpty());
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM qixst")).toInt(), 6);

    // 涨跌幅 and 备注 as typed, blanks kept; the numbers read through their blanks.
    const qint64 key =
        InsertSnapshot(db, cells({" 1234567.89", "", "-3 ", "", " 0.5% ", " 留言 "}), d("2026-12-10"));
    QCOMPARE(storedRow(key),
             (QVariantList{1234567.89, QVariant(), -3.0, QVariant(), " 0.5% ", " 留言 ", "2026-12-10"}));
    // Each insert returns a fresh key larger than the one before it.
    QVERIFY(InsertSnapshot(db, cells({"1", "", "", "", "", ""}), d("2026-12-10")) > key);
}

// Whatever a row holds, the list shows it as the check reads it: a row left as it was is written.
void TestNotebook::listedRowsAreTheRowsAsRead()
{
    TestEnv env;
    env.makeDatabase();
    Database db(g_DbPath, g_DbConnect);
    const QVariant null;
    // These values are hard to print the same way twice: 0.1 + 0.2, 1e15 + 0.5, -0.0, text in
    // number columns and a CRLF in a note. The read taken from the grid must still equal the one
    // read straight from the table.
    const QList<QVariantList> rows = {
        {1, 0.1 + 0.2, null, 1e15 + 0.5, "2026-12-01", 3000, null, "两行\r\n备注 "},
        {2, -123456.78, "n/a", "", "2026-12-01", "3100.5点", "", ""},
        {3, 1234567.89, 1e-7, 99999999999999.9, "2026-12-02", -0.0, " +1% ", "'"},
    };
    for (const QVariantList &r : rows)
        db.execute(
            QStringLiteral(
                "INSERT INTO qixst (qixstid, 资金余额, 证券市值, 资产总值, 日期, 上证指数, 涨跌幅, 备注) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
            r);
    for (qint64 key = 1; key <= 3; ++key) {
        const RowAsRead read = listed(db, key);
        QCOMPARE(read.texts,
                 ReadRowAsRead(db, QStringLiteral("qixst"), {QStringLiteral("qixstid")}, {key}).texts);
        QCOMPARE(CheckRowAsRead(db, read), RowState::AsRead);
    }
    // Because the check sees row 1 as unchanged, the update goes ahead even though the stored
    // values are unusual.
    QCOMPARE(UpdateSnapshot(db, listed(db, 1), cells({"1", "", "", "", "", ""}), d("2026-12-01")),
             RowState::AsRead);
    QCOMPARE(storedRow(1).value(0), QVariant(1.0));
    QCOMPARE(DeleteSnapshot(db, listed(db, 2)), RowState::AsRead);
    QVERIFY(storedRow(2).isEmpty());
}

// The snapshot as listed, then changed by another workstation (or put back as it was): the update and
// the delete write only while it is the row as listed.
void TestNotebook::writesOfARowChangedMeanwhile_data()
{
    QTest::addColumn<QStringList>("meanwhile");
    QTest::addColumn<int>("state");
    // The expected RowState is carried as an int.
    const auto changed = int(RowState::Changed);
    // Rewriting a value with itself still counts as AsRead, because the check compares contents,
    // not whether a write happened.
    QTest::newRow("rewritten as it was")
        << QStringList{"UPDATE qixst SET 备注 = 备注 WHERE qixstid = 10"} << int(RowState::AsRead);
    QTest::newRow("one column") << QStringList{"UPDATE qixst SET 涨跌幅 = '+0.1%' WHERE qixstid = 10"}
                                << changed;
    QTest::newRow("a cent") << QStringList{"UPDATE qixst SET 资金余额 = 100.01 WHERE qixstid = 10"}
                            << changed;
    QTest::newRow("Null where a number was")
        << QStringList{"UPDATE qixst SET 证券市值 = NULL WHERE qixstid = 10"} << changed;
    QTest::newRow("gone") << QStringList{"DELETE FROM qixst WHERE qixstid = 10"} << int(RowState::Gone);
    const QString anotherRow = QStringLiteral(
        "INSERT INTO qixst (qixstid, 资金余额, 证券市值, 资产总值, 日期, 上证指数, 涨跌幅, 备注) "
        "VALUES (10, 777777, 1000, 778777, '2026-12-01', 3100.5, '-0.5%', 'admin')");
    // The key is deleted and a different row is inserted under the same key. This reports Changed
    // rather than Gone, because the key alone does not decide.
    QTest::newRow("another row under the key")
        << QStringList{"DELETE FROM qixst WHERE qixstid = 10", anotherRow} << changed;
}

void TestNotebook::writesOfARowChangedMeanwhile()
{
    QFETCH(QStringList, meanwhile);
    QFETCH(int, state);
    // Each case runs once as an update and once as a delete, each against a newly built book, so
    // one write cannot affect the other run.
    for (const bool deleting : {false, true}) {
        TestEnv env;
        makeBook(env);
        Database db(g_DbPath, g_DbConnect);
        const RowAsRead read = listed(db, 10);
        for (const QString &sql : meanwhile)
            db.execute(sql);
        // The snapshot is taken after the meanwhile statements, so a refused write must leave the
        // table exactly as they left it.
        const QList<QVariantList> before = allRows(db);
        const RowState found =
            deleting ? DeleteSnapshot(db, read)
                     : UpdateSnapshot(db, read, cells({"150", "1", "1", "1", "", ""}), d("2026-12-01"));
        QCOMPARE(int(found), state);
        if (found != RowState::AsRead)
            QCOMPARE(allRows(db), before);
        else if (deleting)
            QVERIFY(storedRow(10).isEmpty());
        else
            QCOMPARE(storedRow(10).value(0), QVariant(150.0));
        // The row count falls by one only when a delete succeeds, because the bool converts to 0
        // or 1. For example, 7 rows become 6.
        QCOMPARE(allRows(db).size(), before.size() - (found == RowState::AsRead && deleting));
    }
}

void TestNotebook::failedWritesChangeNothing()
{
    TestEnv env;
    makeBook(env);
    refuseWrites("UPDATE");
    {
        Database db(g_DbPath, g_DbConnect);
        QVERIFY_THROWS_EXCEPTION(
            DbError,
            UpdateSnapshot(db, listed(db, 10), cells({"1", "1", "1", "1", "", ""}), d("2026-10-01")));
    }
    // The refused update left key 10's cash at its 100.
    QCOMPARE(storedRow(10).value(0), QVariant(100.0));
    test::DbExec(QStringLiteral("DROP TRIGGER refuse"));
    refuseWrites("INSERT");
    Database db(g_DbPath, g_DbConnect);
    QVERIFY_THROWS_EXCEPTION(DbError, InsertSnapshot(db, cells({"1", "", "", "", "", ""}), d("2026-12-10")));
    // The refused insert leaves all seven rows of makeBook in place.
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM qixst")).toInt(), 7);
}

void TestNotebook::dayGrid()
{
    TestEnv env;
    env.makeDatabase();
    Database db(g_DbPath, g_DbConnect);
    AddDetail(db, "浦发银行", "600000", 10.5);
    AddRep(db, {"600000", "证券卖出", "2026-12-08", 10, 10, 90, 100, 5099.5, 1, 0.5, 0.1, 0, 99});
    // This journal row has no code. It shows as the empty row 2 and stays out of the totals.
    AddRep(db, {QString(), "证券买入", "2026-12-08", 9, 5, 5, 45, 1, 0, 0, 0, 0, -45});
    AddRep(db, {"600000", "证券买入", "2026-12-08", 10, 10, 100, 100, 4993.25, 5, 0, 0.1, 0, -106});
    AddRep(db, {"600000", "证券买入", "2026-12-09", 10, 10, 110, 100, 4887, 5, 0, 0.1, 0, -106});
    // A Null quantity and contract show empty and read as 0.
    db.execute(QStringLiteral("UPDATE rep SET 合同号 = NULL, 成交数量 = NULL WHERE repid = 3"));

    const DayTrades day = TradesOfDay(db, d("2026-12-08"));
    const TextGrid &g = day.grid;
    QCOMPARE(g.rows[0], DayLayout().rows[0]);
    QCOMPARE(g.text(0, 8), QStringLiteral(" 资金余额"));
    QCOMPARE(g.widths, (QList<int>{900, 800, 1000, 1300, 800, 800, 800, 1000, 1000, 800, 800, 800, 900, 1000,
                                   1000, 1200}));
    QCOMPARE(g.rowCount(), 6);
    QCOMPARE(g.rows[2], g.emptyRow());
    QCOMPARE(g.rows[3], cells({"浦发银行", "600000", "证券买入", "2026-12-08", "10", "", "100", "100",
                               "4993.25", "5", "0", "0.1", "0", "-106", "", "10.5"}));
    // The totals count 2 rows, not 3, because the row with no code is left out. The quantity is 10
    // + 0 from the Null, the fees are 1 + 5, and 收支 is 99 − 106 = −7. Column 8 repeats the last
    // row's balance.
    QCOMPARE(g.rows[4], cells({" 合计", "2", "", "", "", "10", "", "200", "4993.25", "6", "0.5", "0.2", "0",
                               "-7", "", ""}));
    QCOMPARE(g.rows[5], g.emptyRow());
    // 99 − 105, then −106 + 0.
    QCOMPARE(DoubleText(day.result), QStringLiteral("-112"));
}

void TestNotebook::emptyDay()
{
    TestEnv env;
    env.makeDatabase();
    Database db(g_DbPath, g_DbConnect);
    const DayTrades day = TradesOfDay(db, d("2026-12-08"));
    // With no trades, the grid holds the header, a totals row of zeros and the trailing empty row.
    QCOMPARE(day.grid.rowCount(), 3);
    QCOMPARE(day.grid.rows[1],
             cells({" 合计", "0", "", "", "", "0", "", "0", "0", "0", "0", "0", "0", "0", "", ""}));
    QCOMPARE(day.grid.rows[2], day.grid.emptyRow());
    QCOMPARE(DoubleText(day.result), QStringLiteral("0"));
}

void TestNotebook::chartStart_data()
{
    QTest::addColumn<int>("bookRows");
    QTest::addColumn<bool>("chart");
    QTest::addColumn<bool>("bar");
    QTest::addColumn<int>("position");
    // No chart is drawn without rows. Bars start at 21 rows, and beyond 21 rows the position
    // leaves the last 21 in view: 22 rows start at 2 and 50 rows start at 30.
    QTest::newRow("0") << 0 << false << false << 1;
    QTest::newRow("1") << 1 << true << false << 1;
    QTest::newRow("20") << 20 << true << false << 1;
    QTest::newRow("21") << 21 << true << true << 1;
    QTest::newRow("22") << 22 << true << true << 2;
    QTest::newRow("50") << 50 << true << true << 30;
}

void TestNotebook::chartStart()
{
    QFETCH(int, bookRows);
    QFETCH(bool, chart);
    QFETCH(bool, bar);
    QFETCH(int, position);
    const ChartStart s = ChartStartFor(bookRows);
    QCOMPARE(s.chart, chart);
    QCOMPARE(s.bar, bar);
    QCOMPARE(s.position, position);
}

void TestNotebook::chartSpan_data()
{
    QTest::addColumn<int>("bookRows");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("window");
    QTest::addColumn<bool>("toEnd");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("newWindow");
    // The count is the window or the rows left from the position, whichever is smaller: 50 rows
    // from 40 leave 11. Only toEnd makes that count the new window.
    QTest::newRow("a full window") << 50 << 30 << 21 << false << 21 << 21;
    QTest::newRow("near the end") << 50 << 40 << 21 << false << 11 << 21;
    QTest::newRow("at the end") << 50 << 50 << 21 << false << 1 << 21;
    QTest::newRow("21 rows from 1") << 21 << 1 << 21 << false << 21 << 21;
    QTest::newRow("to the end sets the window") << 50 << 40 << 21 << true << 11 << 11;
    QTest::newRow("the window it left") << 50 << 5 << 11 << false << 11 << 11;
    QTest::newRow("to the end from 1") << 50 << 1 << 21 << true << 50 << 50;
}

void TestNotebook::chartSpan()
{
    QFETCH(int, bookRows);
    QFETCH(int, position);
    QFETCH(int, window);
    QFETCH(bool, toEnd);
    QFETCH(int, count);
    QFETCH(int, newWindow);
    const ChartSpan s = ChartSpanAt(bookRows, position, window, toEnd);
    QCOMPARE(s.first, position);
    QCOMPARE(s.count, count);
    QCOMPARE(s.window, newWindow);
    // With an offset of 1 for the header, the grid row of a position is the position itself.
    QCOMPARE(ChartGridRow(1, position), position);
}

void TestNotebook::chartRow()
{
    TextGrid g = BookLayout();
    // The label is the month and day of the date. The empty 证券市值 reads as 0, and values take
    // columns 1 to 4.
    g.rows << cells({"2026-12-10", "1234567.89", "", "1235567.89", "3100.5", "-0.5%", "x", "3"});
    const ChartRow row = ChartRowOf(g, 1);
    QCOMPARE(row.label, QStringLiteral("12-10"));
    QCOMPARE(row.values, (std::array<double, 4>{1234567.89, 0, 1235567.89, 3100.5}));
}

// Rows 2 to 6 of a grid whose dates meet "12-10" three times: each repeat one more zero-width space,
// whatever other dates come between; the ranges from those rows only.
void TestNotebook::chartData()
{
    TextGrid g = BookLayout();
    // Row 1's 999999 lies outside rows 2 to 6, so a high of 300 shows that only the requested rows
    // set the ranges.
    g.rows << cells({"2023-01-01", "999999", "1", "1", "1"});
    for (const char *date : {"2024-12-10", "2025-01-01", "2025-12-10", "2026-01-01", "2026-12-10"})
        g.rows << cells({date, "100", "-50", "250", "3100.5"});
    // This 300 sets the high, and the 2990 below sets the index low.
    g.rows[3][1] = QStringLiteral("300");
    g.rows[5][4] = QStringLiteral("2990");
    // A zero-width space keeps repeated labels distinct as categories while they look the same
    // when drawn.
    const QString z(QChar(0x200B));

    const ChartData c = ChartDataOf(g, 2, 5);
    QCOMPARE(c.labels, (QStringList{"12-10", "01-01", "12-10", "01-01", "12-10"}));
    QCOMPARE(c.categories, (QStringList{"12-10", "01-01", "12-10" + z, "01-01" + z, "12-10" + z + z}));
    QCOMPARE(c.columns[0], (QList<qreal>{100, 300, 100, 100, 100}));
    QCOMPARE(c.columns[3], (QList<qreal>{3100.5, 3100.5, 3100.5, 2990, 3100.5}));
    QCOMPARE(c.low, -50.0);
    QCOMPARE(c.high, 300.0);
    QCOMPARE(c.indexLow, 2990.0);
    QCOMPARE(c.indexHigh, 3100.5);

    // No rows: nothing to draw, every range 0; positive money still spans from 0.
    const ChartData none = ChartDataOf(g, 7, 0);
    QVERIFY(none.labels.isEmpty() && none.categories.isEmpty() && none.columns[3].isEmpty());
    QCOMPARE(none.indexLow, 0.0);
    QCOMPARE(none.indexHigh, 0.0);
    // Row 1 holds only positive values, yet its low is 0 rather than 1.
    QCOMPARE(ChartDataOf(g, 1, 1).low, 0.0);
}

void TestNotebook::chartRowsNamed_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<double>("width");
    QTest::addColumn<bool>("named");
    // Labels are shown while each row has at least 2 pixels: 830 / 415 is exactly 2, while 830 /
    // 416 falls just short. No rows, or no width, names nothing.
    QTest::newRow("21 rows") << 21 << 830.0 << true;
    QTest::newRow("2 pixels a row") << 415 << 830.0 << true;
    QTest::newRow("just under 2") << 416 << 830.0 << false;
    QTest::newRow("10,000 rows") << 10000 << 830.0 << false;
    QTest::newRow("no rows") << 0 << 830.0 << false;
    QTest::newRow("not laid out") << 1 << 0.0 << false;
}

void TestNotebook::chartRowsNamed()
{
    QFETCH(int, rows);
    QFETCH(double, width);
    QFETCH(bool, named);
    QCOMPARE(ChartRowsNamed(rows, width), named);
}

// The widest by the label's width and the spaces after it, each label measured once.
void TestNotebook::chartWidestCategory()
{
    ChartData c;
    const QString z(QChar(0x200B));
    c.labels = {"01-01", "11-11", "01-01", "11-11", "01-01"};
    c.categories = {"01-01", "11-11", "01-01" + z, "11-11" + z, "01-01" + z + z};
    QStringList measured;
    double space = 0;
    auto width = [&](const QString &s) {
        measured << s;
        // The zero-width space measures as space, "01-01" as 30 and "11-11" as 31.
        return s == z ? space : s == QLatin1String("01-01") ? 30.0 : 31.0;
    };
    // With spaces of 0, "11-11" and "11-11" plus a space both measure 31, and the first one wins.
    // With spaces of 2, "01-01" plus two spaces measures 34, which beats 33.
    QCOMPARE(ChartWidestCategory(c, width), QStringLiteral("11-11"));
    QCOMPARE(measured, (QStringList{z, "01-01", "11-11"}));
    space = 2;
    QCOMPARE(ChartWidestCategory(c, width), "01-01" + z + z);
    QCOMPARE(ChartWidestCategory(ChartData(), width), QString());
}

// One bar a row while every row has 6 whole pixels; beyond, one for each step of rows, the value
// reaching furthest from 0 (a negative one too, the first of equal ones), the last bar however few rows
// it has left, and the bars' span the rows' span in bars.
void TestNotebook::chartBars()
{
    // 833.9 pixels hold 138 whole bars of 6, so 138 rows fit one to a bar and 139 rows need steps
    // of 2. In the same way, 830 pixels hold 138 bars, and 10000 rows fit them only in steps of
    // 73.
    QCOMPARE(ChartBarStep(138, 833.9), 1);
    QCOMPARE(ChartBarStep(139, 833.9), 2);
    QCOMPARE(ChartBarStep(21, 126), 1);
    QCOMPARE(ChartBarStep(10000, 830), 73);
    QCOMPARE(ChartBarStep(5, 0), 5);
    QCOMPARE(ChartBarStep(0, 0), 1);

    ChartData d;
    d.labels = QStringList(7, QStringLiteral("01-01"));
    d.columns[0] = {1, 3, 2, -5, 4, 5, 6};
    d.columns[1] = {0, 0, 0, 7, 7, -7, 0};
    d.columns[2] = {9, 8, 7, 6, 5, 4, 3};
    // At a step of 3, the 7 rows fall into groups of 3, 3 and 1. In the middle group, −5 and 5
    // reach equally far from 0, and the first one, −5 at row 3, wins. The three zeros give row 0.
    const ChartBars three = ChartBarsOf(d, 3);
    QCOMPARE(three.values[0], (QList<qreal>{3, -5, 6}));
    QCOMPARE(three.rows[0], (QList<int>{1, 3, 6}));
    QCOMPARE(three.values[1], (QList<qreal>{0, 7, 0}));
    QCOMPARE(three.rows[1], (QList<int>{0, 3, 6}));
    QCOMPARE(three.values[2], (QList<qreal>{9, 6, 3}));
    QCOMPARE(three.spanEnd, 7.0 / 3 - 0.5);

    const ChartBars one = ChartBarsOf(d, 1);
    QCOMPARE(one.values[2], d.columns[2]);
    QCOMPARE(one.rows[2], (QList<int>{0, 1, 2, 3, 4, 5, 6}));
    // At one row per bar, 7 rows span to 6.5, while with no rows the span ends at 0.5.
    QCOMPARE(one.spanEnd, 6.5);
    const ChartBars none = ChartBarsOf(ChartData(), 1);
    QVERIFY(none.values[0].isEmpty());
    QCOMPARE(none.spanEnd, 0.5);
}

// The notebook's export lets nothing run until the workbook is written; the query window's asks for
// events after each row.
void TestNotebook::exportHoldsEvents()
{
    TestEnv env;
    const QList<QStringList> rows = {cells({"a"}), cells({"b"}), cells({"c"})};
    for (ExportEvents events : {ExportEvents::Hold, ExportEvents::RunAfterEachRow}) {
        bool ran = false;
        QList<bool> seen;
        // A zero-delay timer runs only when events are processed, so ran shows whether the export
        // let events through.
        QTimer::singleShot(0, [&] { ran = true; });
        QVERIFY(ExportToSpreadsheet(
            rows, env.path(QStringLiteral("out.xlsx")), [&](int) { seen << ran; }, events));
        const bool hold = events == ExportEvents::Hold;
        // The first row is always reported before any events run. With Hold, no later row sees the
        // timer either.
        QCOMPARE(seen, (QList<bool>{false, !hold, !hold}));
        // Processing the events afterwards lets the timer run in both modes before the next pass
        // arms another.
        QCoreApplication::processEvents();
        QVERIFY(ran);
    }
}

// QTEST_MAIN supplies main. The moc include is there because this .cpp file declares a Q_OBJECT
// class.
QTEST_MAIN(TestNotebook)
#include "tst_notebook.moc"
