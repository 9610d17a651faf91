/*
 * Builds the text grid of one security's trade records and serves it to a view. LoadTradeGrid
 * reads the security's rep rows in 交收日期 then repid order and maps rep positions into grid columns.
 * It appends a totals row built from a SUM query and the last record, and keeps the holding and
 * flow total that the profit figures use. TradeGridModel holds one grid, exposes rows 1 onward as
 * its rows, and offers row 0 as the horizontal header. recordAsRead turns a shown record back into
 * the full rep row it came from, for a keyed write to check against.
 */
#include "journal/TradeGrid.h"

#include "app/VbCompat.h"
#include "data/Database.h"

namespace tv {

// One width per grid column. Columns 12 to 14, the key column among them, are hidden, and column
// 15 keeps the default width.
const QList<int> &GridColumnWidths()
{
    static const QList<int> widths = {1100, 1000, 800, 1000, 1000, 1100, 1000, 800,
                                      800,  700,  800, 1200, 0,    0,    0,    -1};
    return widths;
}

QStringList GridHeaders()
{
    return {QStringLiteral("交收日期"), QStringLiteral("交易类别"), QStringLiteral("成交价格"), QStringLiteral("成交数量"),
            QStringLiteral("证券余额"), QStringLiteral("成交金额"), QStringLiteral("资金余额"), QStringLiteral("手续费"),
            QStringLiteral("印花税"),   QStringLiteral("过户费"),   QStringLiteral("其它费用"), QStringLiteral("收支金额"),
            QStringLiteral("id"),       QString(),                  QString(),                  QString()};
}

// The header's "交收日期" (4 characters), the totals row's " 合计" (3) and the trailing empty row all
// fall short of 6, so only record rows pass.
bool IsRecordRow(const QString &firstCell) { return firstCell.size() >= 6; }


QString TradeGrid::text(int row, int column) const
{
    if (row < 0 || row >= rows.size() || column < 0 || column >= kGridColumns)
        return QString();
    return rows[row][column];
}

RowAsRead TradeGrid::recordAsRead(int row) const
{
    bool isKey = false;
    // For the header, totals or empty row, isKey is false and the result carries only the table,
    // key name and parsed value, with no texts.
    const qint64 repid = text(row, kGridKeyColumn).toLongLong(&isKey);
    RowAsRead r{QStringLiteral("rep"), {QStringLiteral("repid")}, {repid}, {}};
    if (!isKey)
        return r;
    // Grid columns 0 to 14 show rep positions 2, 1, 3, 4, ..., 15; the code is the grid's own.
    r.texts << code << text(row, 1) << text(row, 0);
    // With the three cells above, this yields 16 texts: rep positions 0 to 15 in order, the last
    // being the key in column 14.
    for (int c = 2; c <= kGridKeyColumn; ++c)
        r.texts << text(row, c);
    return r;
}

TradeGrid LoadTradeGrid(Database &db, const QString &code)
{
    TradeGrid g;
    g.code = code;
    const RowSet records = db.openQuery(
        QStringLiteral("SELECT * FROM rep WHERE 证券代码 = ? ORDER BY 交收日期 ASC, repid ASC"), {code});
    const int n = records.recordCount();
    g.recordCount = n;
    // Header, n records, totals row and trailing empty row: n + 3 rows.
    g.rows.reserve(n + 3);
    g.rows << GridHeaders();
    QStringList blank;
    for (int c = 0; c < kGridColumns; ++c)
        blank << QString();
    for (int r = 0; r < n; ++r) {
        QStringList row = blank;
        // A record with a null settlement date stays all empty, key included, so it reads as a
        // non-record row.
        if (!records.value(r, 2).isNull()) {
            // Grid columns 0 to 14 show rep positions 2, 1, 3, 4, ..., 15.
            row[0] = records.text(r, 2);
            row[1] = records.text(r, 1);
            for (int c = 2; c <= 14; ++c)
                row[c] = records.text(r, c + 1);
        }
        g.rows << row;
    }
    QStringList totals = blank;
    totals[0] = QStringLiteral(" 合计");
    // With no records, the count and sum cells read "0", and holding and flowTotal stay 0.
    if (n < 1) {
        for (int c : {1, 3, 4, 5, 6, 7, 8, 9, 10, 11})
            totals[c] = QStringLiteral("0");
    } else {
        // SUM positions are 0 quantity, 1 amount, 2 flow, 3 commission, 4 stamp, 5 transfer and 6
        // other.
        const RowSet sums = db.openQuery(
            QStringLiteral("SELECT SUM(成交数量), SUM(成交金额), SUM(收支金额), SUM(手续费), SUM(印花税), SUM(过户费), "
                           "SUM(其它费用) FROM rep WHERE 证券代码 = ?"),
            {code});
        // rows[n] is the last record, because row 0 is the header. Holding and cash are balances,
        // so the totals row repeats them instead of summing them.
        const QStringList &last = g.rows[n];
        totals[1] = QString::number(n);
        totals[3] = sums.text(0, 0);
        totals[4] = last[4];
        totals[5] = TwoDecimalText(sums.number(0, 1));
        totals[6] = last[6];
        totals[7] = TwoDecimalText(sums.number(0, 3));
        totals[8] = TwoDecimalText(sums.number(0, 4));
        totals[9] = sums.text(0, 5);
        totals[10] = sums.text(0, 6);
        totals[11] = TwoDecimalText(sums.number(0, 2));
        // flowTotal is read back from the totals text, so profit uses the flow as the grid shows
        // it.
        g.holding = Val(last[4]);
        g.flowTotal = Val(totals[11]);
    }
    g.rows << totals << blank;
    return g;
}

// For example, 1000 held at 10.5 with a net flow of -9800 gives 700.
double ProfitOrLoss(double holding, double price, double flowTotal) { return holding * price + flowTotal; }

QString ProfitTextAfterLoad(double profit)
{
    return NumText(Val(Format(Val(NumText(profit)), QStringLiteral("####.##"))));
}

QString ProfitTextAfterUpdate(double profit)
{
    const QString text = Format(profit, QStringLiteral("####.##"));
    // Only a lone "." is replaced. Any other text is returned exactly as Format made it.
    return Trim(text) == QLatin1String(".") ? QStringLiteral("0") : text;
}

// The test reads the text, so the colour follows the figure as shown, not the unrounded profit.
unsigned int ProfitColour(const QString &profitText) { return Val(profitText) > 0 ? 0x8080FF : 0xC000; }

void TradeGridModel::setGrid(TradeGrid grid)
{
    beginResetModel();
    m_grid = std::move(grid);
    endResetModel();
}

void TradeGridModel::clear() { setGrid({}); }

int TradeGridModel::rowCount(const QModelIndex &parent) const
{
    // Row 0 is the header, so the model has one row fewer than the grid. An empty grid gives 0
    // rows, not -1.
    return parent.isValid() ? 0 : std::max(0, int(m_grid.rows.size()) - 1);
}

int TradeGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || m_grid.rows.isEmpty() ? 0 : kGridColumns;
}

QVariant TradeGridModel::data(const QModelIndex &index, int role) const
{
    // Model row i shows grid row i + 1, so the totals row and the empty row appear as the last two
    // model rows.
    if (role == Qt::DisplayRole)
        return m_grid.text(index.row() + 1, index.column());
    if (role == Qt::TextAlignmentRole)
        return int(index.column() <= 1 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant TradeGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return m_grid.text(0, section);
    if (orientation == Qt::Horizontal && role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    return {};
}

} // namespace tv
