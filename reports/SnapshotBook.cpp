/*
 * Lists the qixst snapshots of a date range as grid text, turns a selected grid row into box texts
 * and a RowAsRead, checks box texts, and runs the update, delete and insert. A row's cells come
 * from SELECT * through kGridColumnOf. SelectBookRow reads the same cells back in the same order,
 * so CheckRowAsRead inside UpdateSnapshot and DeleteSnapshot compares the row as it was listed.
 * The intended order is ListSnapshots, then SelectBookRow, then CheckSnapshot, then a write. Each
 * write runs in one Transaction and commits only after its statement succeeds.
 */
#include "reports/SnapshotBook.h"

#include "app/VbCompat.h"
#include "data/Database.h"
#include "reports/RowStream.h"

#include <QRegularExpression>
#include <cmath>
#include <stdexcept>

namespace tv {

namespace {

// The grid column of each column of qixst in table order: 资金余额, 证券市值, 资产总值, 日期, 上证指数,
// 涨跌幅, 备注, qixstid. A listed row holds every column as read, so the row a selection checks its
// writes against is the row as it was listed.
constexpr int kQixstColumns = 8;
// Indexed by SELECT * position. For example, position 3 (日期) lands in grid column 0 and position 7
// (qixstid) in column 7, which is kBookKeyColumn. This depends on qixst keeping that column order.
constexpr int kGridColumnOf[kQixstColumns] = {1, 2, 3, 0, 4, 5, 6, 7};

// Box i's column name; BookBoxColumn reads it with value(), so a box outside 0 to 5 gives an empty
// name instead of failing.
const QStringList kColumns = {QStringLiteral("资金余额"), QStringLiteral("证券市值"),
                              QStringLiteral("资产总值"), QStringLiteral("上证指数"),
                              QStringLiteral("涨跌幅"),   QStringLiteral("备注")};

// A whole text that is a number: digits with one optional point, a sign in front, an exponent after;
// no thousands separators and nothing else.
std::optional<double> wholeNumber(const QString &text)
{
    // Accepts "1.", ".5", "-2e3" and " 7 " (after Trim); rejects "1,000", "1e" and text with
    // letters. It is static, so it is compiled once.
    static const QRegularExpression number(
        QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    const QString t = Trim(text);
    if (!number.match(t).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// What a number box stores: Null when it is empty.
QVariant numberValue(const QString &text)
{
    // A blank box stores Null. Any other non-number throws, so callers must have passed
    // CheckSnapshot first.
    if (Trim(text).isEmpty())
        return QVariant();
    const std::optional<double> v = wholeNumber(text);
    if (!v)
        throw std::invalid_argument("not a number");
    return *v;
}

} // namespace

QString BookBoxColumn(int box)
{
    return kColumns.value(box);
}

TextGrid BookLayout()
{
    return TextGrid::fromFormat(
        QStringLiteral("^ 日期 |^ 资金余额|^ 证券市值|^ 资产总值|^上证指数|^涨跌幅|^备注|^qixstID"),
        {1200, 1000, 1000, 1000, 1000, 1000, 1400, 0});
}

BookList ListSnapshots(Database &db, const QDate &from, const QDate &to)
{
    RowStream rs(
        db,
        QStringLiteral("SELECT * FROM qixst WHERE 日期 <= ? AND 日期 >= ? ORDER BY 日期 ASC, qixstid ASC"),
        {to, from});
    BookList list;
    list.grid = BookLayout();
    while (rs.next()) {
        QStringList row = list.grid.emptyRow();
        // A row whose first column is Null keeps every cell empty, yet it is still appended and
        // counted below.
        if (!rs.isNull(0))
            for (int p = 0; p < kQixstColumns; ++p)
                row[kGridColumnOf[p]] = rs.text(p);
        list.grid.rows << row;
        ++list.rows;
    }
    // A trailing empty row after the last snapshot.
    list.grid.addRow();
    return list;
}

BookSelection SelectBookRow(const TextGrid &grid, int row)
{
    BookSelection s;
    // Six box texts are always produced, even for the header (row 0) or a negative row, where they
    // are empty.
    for (int c = 1; c <= kBookBoxes; ++c)
        s.boxes << (row > 0 ? grid.text(row, c) : QString());
    if (row <= 0)
        return s;
    bool ok = false;
    const qint64 key = grid.text(row, kBookKeyColumn).toLongLong(&ok);
    // The key comes from the hidden column 7. An empty or non-positive key, as in the trailing
    // empty row, leaves key and read unset.
    if (!ok || key <= 0)
        return s;
    s.key = key;
    s.read = {QStringLiteral("qixst"), {QStringLiteral("qixstid")}, {key}, {}};
    // The texts are filled in table order, which is the order SELECT * gave when the row was
    // listed.
    for (int p = 0; p < kQixstColumns; ++p)
        s.read.texts << grid.text(row, kGridColumnOf[p]);
    // Only a yyyy-MM-dd text sets the date; anything else leaves it unset, so the picker keeps its
    // own date.
    const QDate date = QDate::fromString(grid.text(row, 0), QStringLiteral("yyyy-MM-dd"));
    if (date.isValid())
        s.date = date;
    return s;
}

std::optional<BookRefusal> CheckSnapshot(const QStringList &boxes, bool insert)
{
    // Only an insert demands 资金余额; an update with that box blank stores Null.
    if (insert && Trim(boxes.value(0)).isEmpty())
        return BookRefusal{QStringLiteral("资金余额不能空，不能保存!"), 64, QStringLiteral("资金余额有错误"),
                           0};
    for (int i = 0; i < kBookNumberBoxes; ++i) {
        const QString text = boxes.value(i);
        // The failing box's index goes into the refusal so the focus can return to it. The first
        // bad box of the four wins.
        if (!Trim(text).isEmpty() && !wholeNumber(text))
            return BookRefusal{kColumns[i] + QStringLiteral("不是数字，不能保存!"), 64,
                               kColumns[i] + QStringLiteral("有错误"), i};
    }
    return std::nullopt;
}

RowState UpdateSnapshot(Database &db, const RowAsRead &read, const QStringList &boxes, const QDate &date)
{
    QVariantList args;
    for (int i = 0; i < kBookNumberBoxes; ++i)
        args << numberValue(boxes.value(i));
    // Argument order follows the SET list, with the key last. Boxes 4 and 5 are trimmed here,
    // unlike in the insert.
    args << Trim(boxes.value(4)) << Trim(boxes.value(5)) << date << read.key.value(0);
    // The transaction opens before the check, so the check and the write see the same row. A state
    // other than AsRead returns before commit and writes nothing.
    Transaction tx(db);
    const RowState state = CheckRowAsRead(db, read);
    if (state != RowState::AsRead)
        return state;
    db.execute(QStringLiteral("UPDATE qixst SET 资金余额 = ?, 证券市值 = ?, 资产总值 = ?, 上证指数 = ?, "
                              "涨跌幅 = ?, 备注 = ?, 日期 = ? WHERE qixstid = ?"),
               args);
    tx.commit();
    return state;
}

RowState DeleteSnapshot(Database &db, const RowAsRead &read)
{
    Transaction tx(db);
    const RowState state = CheckRowAsRead(db, read);
    if (state != RowState::AsRead)
        return state;
    db.execute(QStringLiteral("DELETE FROM qixst WHERE qixstid = ?"), {read.key.value(0)});
    tx.commit();
    return state;
}

qint64 InsertSnapshot(Database &db, const QStringList &boxes, const QDate &day)
{
    QVariantList args;
    for (int i = 0; i < kBookNumberBoxes; ++i)
        args << numberValue(boxes.value(i));
    // The order matches the INSERT column list, where 日期 comes before 备注. Boxes 4 and 5 go in
    // untrimmed.
    args << boxes.value(4) << day << boxes.value(5);
    Transaction tx(db);
    db.execute(
        QStringLiteral("INSERT INTO qixst (资金余额, 证券市值, 资产总值, 上证指数, 涨跌幅, 日期, 备注) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?)"),
        args);
    // The new key is read inside the transaction, before commit.
    const qint64 key = db.lastInsertId();
    tx.commit();
    return key;
}

} // namespace tv
