// Generated trades typed through the real entry panel, as operators type them: every trade type over
// securities of two categories and four markets, on several dates, the boxes in a random order, reached
// by the mouse or by the keys, the trade type picked from the list, typed, or moved to with the arrows,
// some with the date or the trade type corrected after the trade was typed, some with a fee or the
// amount overtyped, some fees of half a cent. Every stored row is checked against a computation written
// here from the rules of the trade entry, and against the three equalities of a row: cash = opening cash
// + flow; holding = opening holding changed by the quantity as the type says; flow = the amount in or
// out less the fees as stored.
//
// TV_ENTRY_SEED=<n> runs one more seed; TV_ENTRY_CASES=<n> sets the number of entries of each seed.

#include "app/Globals.h"
#include "app/VbCompat.h"
#include "app/frmMain.h"
#include "data/Database.h"
#include "journal/TradeEntry.h"
#include "journal/frmManager.h"
#include "tests/common/TestSupport.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QStyleHints>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

#include <optional>

using namespace tv;
using tv::test::TestEnv;

namespace {

const QString kUnknownType = QStringLiteral("配股缴款");

struct Security
{
    QString name, code, account, category, price;
    bool fund;
};

const QList<Security> &securities()
{
    static const QList<Security> list = {
        {QStringLiteral("招商银行"), QStringLiteral("600036"), QStringLiteral("A000000001"), QStringLiteral("A股"), QStringLiteral("10.5"), false},
        {QStringLiteral("平安银行"), QStringLiteral("000001"), QStringLiteral("A000000001"), QStringLiteral("A股"), QStringLiteral("12.07"), false},
        {QStringLiteral("宁德时代"), QStringLiteral("300750"), QStringLiteral("A000000001"), QStringLiteral("A股"), QStringLiteral("180.5"), false},
        {QStringLiteral("富国天惠"), QStringLiteral("k161005"), QStringLiteral("kj"), QStringLiteral("基金"), QStringLiteral("2.3456"), true},
    };
    return list;
}

const QList<QDate> &entryDates()
{
    static const QList<QDate> dates = {{2026, 10, 15}, {2026, 11, 2},  {2026, 11, 10}, {2026, 11, 20},
                                       {2026, 12, 1},  {2026, 12, 5}, {2026, 12, 10}};
    return dates;
}

// The two categories and their schedules, fees on transfers and minimums included; the securities; a
// few rows before and between the entry dates.
void makeFixture(TestEnv &env)
{
    env.makeDatabase();
    g_CurUser = QStringLiteral("admin");
    g_UserRight = QStringLiteral("超级权限");
    Database db(g_DbPath, g_DbConnect);
    const QString schedule = QStringLiteral(
        "UPDATE machcom SET 手续费 = ?, 手续费下 = ?, 印花税 = ?, 印花税下 = ?, 过户费 = ?, 过户费下 = ?, "
        "其它费用 = ?, 其它费用下 = ? WHERE 证券类别 = 'A股' AND 交易方式 = ?");
    db.execute(schedule, {0.0003, 5, 0, 0, 0.0006, 1, 0.00002, 0, "证券买入"});
    db.execute(schedule, {0.0003, 5, 0.001, 0, 0.0006, 1, 0.00002, 0, "证券卖出"});
    db.execute(schedule, {0.015, 0, 0, 0, 0, 0, 0, 0, "基金申购拨出"});
    db.execute(schedule, {0, 0, 0, 0, 0, 0, 0.0001, 0.5, "券商转银行"});
    db.execute(schedule, {0, 0, 0.001, 0, 0, 0, 0, 0, "红利入账"});
    db.execute(QStringLiteral("INSERT INTO Catalog (证券类别, 股东账号) VALUES ('基金', 'kj')"));
    const QString mode = QStringLiteral(
        "INSERT INTO machcom (证券类别, 交易方式, 手续费, 手续费下, 印花税, 印花税下, 过户费, 过户费下, "
        "其它费用, 其它费用下) VALUES ('基金', ?, ?, ?, 0, 0, 0, 0, 0, 0)");
    db.execute(mode, {"基金申购拨出", 0.012, 0});
    db.execute(mode, {"基金赎回拨入", 0.005, 1});
    db.execute(mode, {"红利入账", 0, 0});
    db.execute(mode, {"银行转券商", 0, 0});
    for (const Security &s : securities())
        db.execute(QStringLiteral("INSERT INTO Detail (股东账号, 证券名称, 证券代码, 目标价, 市场价格, 止损位, 买入点) "
                                  "VALUES (?, ?, ?, 0, ?, 0, 0)"),
                   {s.account, s.name, s.code, s.price});
    const QString row = QStringLiteral("INSERT INTO rep (证券代码, 交易类别, 交收日期, 成交数量, 证券余额, 资金余额, "
                                       "收支金额) VALUES (?, ?, ?, ?, ?, ?, ?)");
    db.execute(row, {"000001", "银行转券商", "2026-11-02", 0, 0, 500000, 500000});
    db.execute(row, {"600036", "证券买入", "2026-11-20", 1000, 1000, 489990, -10010});
    db.execute(row, {"k161005", "基金申购拨出", "2026-12-05", 5000, 5000, 478000, -11990});
}

// One generated entry: what the operator types, in which order and how.
struct Entry
{
    int security = 0;
    QString firstType, type; // the type picked first, and the one saved (the same unless corrected)
    QDate firstDate, date;   // likewise
    bool dateCorrected = false;
    QString price, quantity, amount, contract; // "" where not typed
    std::array<QString, 4> fees;               // commission, stamp, transfer, other typed, or ""
    QList<int> order;                          // the boxes typed, in typing order
    QList<bool> byMouse;                       // each box reached by the mouse, or by the keys
    int typeWay = 0;                           // 0 picked with the mouse, 1 typed, 2 the arrow keys
    bool openByMouse = false, saveByMouse = false, correctTypeFirst = false;

    QString describe() const
    {
        QStringList out{securities()[security].code, firstType + u'>' + type,
                        firstDate.toString(Qt::ISODate) + u'>' + date.toString(Qt::ISODate),
                        QStringLiteral("P=") + price, QStringLiteral("Q=") + quantity, QStringLiteral("A=") + amount,
                        QStringLiteral("fees=") + QStringList(fees.begin(), fees.end()).join(u'|'),
                        QStringLiteral("order=")};
        for (int i = 0; i < order.size(); ++i)
            out.last() += QString::number(order[i]) + (byMouse[i] ? u'm' : u'k');
        out << QStringLiteral("type way %1, open %2, save %3").arg(typeWay).arg(openByMouse).arg(saveByMouse);
        return out.join(u' ');
    }
};

QString money(QRandomGenerator &r, double low, double high, int decimals)
{
    const double v = low + r.generateDouble() * (high - low);
    return QString::number(v, 'f', decimals);
}

Entry generate(QRandomGenerator &r, const QStringList &modesOf0, const QStringList &modesOfFund)
{
    Entry e;
    e.security = r.bounded(int(securities().size()));
    const Security &s = securities()[e.security];
    const QStringList &modes = s.fund ? modesOfFund : modesOf0;
    e.type = r.bounded(12) == 0 ? kUnknownType : modes[r.bounded(int(modes.size()))];
    e.firstType = r.bounded(5) == 0 ? modes[r.bounded(int(modes.size()))] : e.type;
    e.date = entryDates()[r.bounded(int(entryDates().size()))];
    e.dateCorrected = r.bounded(4) == 0;
    e.firstDate = e.dateCorrected ? entryDates()[r.bounded(int(entryDates().size()))] : e.date;

    const bool byAmount = e.type == trade::kBankToBroker || e.type == trade::kBrokerToBank ||
                          e.type == trade::kInterest || e.type == trade::kInterestTax;
    if (!byAmount || r.bounded(3) == 0) {
        if (r.bounded(4) != 0)
            e.price = s.fund ? money(r, 1, 3, 4) : money(r, 1, 200, r.bounded(2) + 2);
        e.quantity = s.fund ? money(r, 100, 20000, 2) : QString::number(100 * (1 + r.bounded(100)));
    }
    if (byAmount ? r.bounded(8) != 0 : r.bounded(7) == 0)
        e.amount = money(r, 1, 100000, 2);
    for (QString &fee : e.fees) {
        const int pick = r.bounded(14);
        if (pick == 0)
            fee = money(r, 0, 50, 2);
        else if (pick == 1)
            fee = money(r, 0, 20, 3); // half cents and tenths of a cent
    }
    if (r.bounded(2))
        e.contract = QString::number(r.bounded(1, 999999));

    const QList<std::pair<int, QString>> typed = {{kPriceBox, e.price},           {kQuantityBox, e.quantity},
                                                  {kAmountBox, e.amount},         {kCommissionBox, e.fees[0]},
                                                  {kStampBox, e.fees[1]},         {kTransferBox, e.fees[2]},
                                                  {kOtherBox, e.fees[3]},         {kContractBox, e.contract}};
    for (const auto &[box, text] : typed)
        if (!text.isEmpty())
            e.order.insert(r.bounded(int(e.order.size()) + 1), box);
    for (int i = 0; i < e.order.size(); ++i)
        e.byMouse << (r.bounded(2) == 0);
    e.typeWay = e.firstType == kUnknownType || e.type == kUnknownType ? 1 : r.bounded(3);
    e.openByMouse = r.bounded(2);
    e.saveByMouse = r.bounded(2);
    e.correctTypeFirst = r.bounded(2);
    return e;
}

QString Text(const Entry &e, int box)
{
    switch (box) {
    case kPriceBox: return e.price;
    case kQuantityBox: return e.quantity;
    case kAmountBox: return e.amount;
    case kContractBox: return e.contract;
    default: return e.fees[box - kCommissionBox];
    }
}

// ---- The computation, from the rules of the trade entry ----

struct Schedule
{
    double rate[4] = {}, minimum[4] = {};
};

std::optional<Schedule> scheduleOf(const QString &category, const QString &type)
{
    Database db(g_DbPath, g_DbConnect);
    const RowSet rs = db.openQuery(QStringLiteral("SELECT 手续费, 手续费下, 印花税, 印花税下, 过户费, 过户费下, "
                                                  "其它费用, 其它费用下 FROM machcom WHERE 证券类别 = ? AND "
                                                  "交易方式 = ?"),
                                   {category, type});
    if (rs.isEmpty())
        return std::nullopt;
    Schedule s;
    for (int i = 0; i < 4; ++i) {
        s.rate[i] = rs.number(0, 2 * i);
        s.minimum[i] = rs.number(0, 2 * i + 1);
    }
    return s;
}

double lastOnOrBefore(const QString &column, const QDate &date, const QString &code)
{
    Database db(g_DbPath, g_DbConnect);
    const QString where = code.isEmpty() ? QStringLiteral("交收日期 <= ?") : QStringLiteral("交收日期 <= ? AND 证券代码 = ?");
    const RowSet rs = db.openQuery(QStringLiteral("SELECT ") + column + QStringLiteral(" FROM rep WHERE ") + where +
                                       QStringLiteral(" ORDER BY 交收日期, repid"),
                                   code.isEmpty() ? QVariantList{date} : QVariantList{date, code});
    return rs.isEmpty() ? 0 : rs.number(rs.recordCount() - 1, 0);
}

// What a row of the type does to the holding, by its quantity.
double holdingChange(const QString &type, double quantity)
{
    if (type == trade::kBuy || type == trade::kBonusShares || type == trade::kFundSubscribe)
        return quantity;
    if (type == trade::kSell || type == trade::kFundRedeem)
        return -quantity;
    return 0;
}

// A flow is stored to the cent, and one of less than a cent as 0.
double storedFlow(double flow)
{
    return std::abs(flow) < 0.01 ? 0 : RoundToCents(flow);
}

// How the amount moves the cash.
int direction(const QString &type)
{
    if (type == trade::kSell || type == trade::kFundRedeem || type == trade::kDividend ||
        type == trade::kBankToBroker || type == trade::kInterest)
        return 1;
    if (type == trade::kBuy || type == trade::kFundSubscribe || type == trade::kBrokerToBank ||
        type == trade::kInterestTax)
        return -1;
    return 0;
}

// The row the entry must store, column by column as the file returns it, but the key; from the file as
// it stands before the save.
QStringList expectedRow(const Entry &e)
{
    const Security &s = securities()[e.security];
    const double cash0 = lastOnOrBefore(QStringLiteral("资金余额"), e.date, QString());
    const double holding0 = lastOnOrBefore(QStringLiteral("证券余额"), e.date, s.code);
    const std::optional<Schedule> fees = scheduleOf(s.category, e.type);
    const double price = Val(e.price.isEmpty() ? s.price : e.price);
    const double quantity = Val(e.quantity);

    // The amount: typed, or the price times the quantity (a dividend: times the holding); a fund
    // subscription with a schedule in whole yuan, halves to even; the fees from it before its cents.
    double base = e.type == trade::kDividend ? price * holding0 : price * quantity;
    if (e.type == trade::kFundSubscribe && fees)
        base = RoundHalfEven(base);
    if (!e.amount.isEmpty())
        base = Val(e.amount);
    const double amount = e.amount.isEmpty() ? RoundToCents(base) : Val(e.amount);

    double fee[4] = {};
    if (fees) {
        const double r0 = fees->rate[0];
        fee[0] = e.type == trade::kFundSubscribe ? RoundHalfEven(base / (1 - r0) * r0) : r0 * base;
        fee[1] = base * fees->rate[1];
        fee[2] = fees->rate[2] * quantity;
        fee[3] = fees->rate[3] * base;
        for (int i = 0; i < 4; ++i)
            fee[i] = std::max(fee[i], fees->minimum[i]);
        const QString market = s.code.left(2);
        if (market != QLatin1String("60"))
            fee[2] = 0;
        if (market != QLatin1String("60") && market != QLatin1String("00"))
            fee[1] = 0;
    }
    fee[0] = RoundToCents(fee[0]);
    fee[1] = RoundToCents(fee[1]);
    for (int i = 0; i < 4; ++i)
        if (!e.fees[i].isEmpty())
            fee[i] = Val(e.fees[i]);

    const double flow = storedFlow(direction(e.type) * amount - (fee[0] + fee[1] + fee[2] + fee[3]));
    const double cash = RoundToCents(cash0 + flow);
    const double holding = RoundToCents(holding0 + holdingChange(e.type, quantity));
    const auto n = [](double v) { return NumText(v); };
    return {s.code,    e.type,    e.date.toString(Qt::ISODate), n(price),   n(quantity),
            n(holding), n(amount), n(cash),                      n(fee[0]),  n(fee[1]),
            n(fee[2]),  n(fee[3]), n(flow),                      LeadingNumberText(e.contract), QStringLiteral("admin")};
}

// ---- Typing through the panel ----

QList<QWidget *> panelOrder(frmManager *w)
{
    QList<QWidget *> order{w->Combo1, w->DTPicker1};
    for (int i = 1; i <= 10; ++i)
        order << w->Text1[i];
    order << w->Command2 << w->Command3;
    return order;
}

int focusedIndex(frmManager *w)
{
    const QList<QWidget *> order = panelOrder(w);
    QWidget *focus = QApplication::focusWidget();
    for (int i = 0; i < order.size(); ++i)
        if (focus && (focus == order[i] || order[i]->isAncestorOf(focus)))
            return i;
    return -1;
}

// Tab or Shift+Tab until the control has the focus.
bool reachByKeys(frmManager *w, QWidget *target)
{
    const int to = int(panelOrder(w).indexOf(target));
    for (int steps = 0; steps < 20; ++steps) {
        const int at = focusedIndex(w);
        if (at == to)
            return true;
        if (at < 0)
            return false;
        QTest::keyClick(QApplication::focusWidget(), at < to ? Qt::Key_Tab : Qt::Key_Backtab);
    }
    return false;
}

bool setType(frmManager *w, const Entry &e, const QString &type, bool byMouse)
{
    if (e.typeWay == 0)
        return test::PickFromList(w->Combo1, type);
    if (byMouse)
        QTest::mouseClick(w->Combo1->lineEdit(), Qt::LeftButton);
    else if (!reachByKeys(w, w->Combo1))
        return false;
    if (e.typeWay == 1) {
        w->Combo1->lineEdit()->selectAll();
        test::TypeKeys(w->Combo1->lineEdit(), type);
    } else {
        const int to = w->Combo1->findText(type);
        while (w->Combo1->currentIndex() != to)
            QTest::keyClick(w->Combo1, w->Combo1->currentIndex() < to ? Qt::Key_Down : Qt::Key_Up);
    }
    return w->Combo1->currentText() == type;
}

bool setDate(frmManager *w, const QDate &date, bool byMouse)
{
    QDateEdit *picker = w->DTPicker1;
    if (byMouse) {
        QLineEdit *edit = picker->findChild<QLineEdit *>();
        QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(4, edit->height() / 2));
        QTest::keyClick(picker, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(picker, date.toString(Qt::ISODate));
    } else {
        // Shift+Tab enters at the day: the arrows go back to the year.
        if (!reachByKeys(w, picker))
            return false;
        QTest::keyClick(picker, Qt::Key_Left);
        QTest::keyClick(picker, Qt::Key_Left);
        QTest::keyClicks(picker, date.toString(QStringLiteral("yyyyMMdd")));
    }
    QCoreApplication::processEvents();
    return picker->date() == date;
}

bool typeBox(frmManager *w, int box, const QString &text, bool byMouse)
{
    QLineEdit *edit = w->Text1[box];
    if (byMouse)
        QTest::mouseClick(edit, Qt::LeftButton);
    else if (!reachByKeys(w, edit))
        return false;
    QCoreApplication::processEvents(); // the box selects its text when it gets the focus
    if (!edit->hasFocus() || edit->selectedText() != edit->text())
        return false;
    QTest::keyClicks(edit, text);
    return edit->text() == text;
}

// Types and saves one entry; a failure says where the typing went wrong.
QString typeAndSave(frmManager *w, const Entry &e)
{
    frmMain *m = frmMain::instance();
    const Security &s = securities()[e.security];
    QTreeWidgetItem *node = w->securityNode(s.name);
    w->TreeView->scrollToItem(node);
    QTest::mouseClick(w->TreeView->viewport(), Qt::LeftButton, {}, w->TreeView->visualItemRect(node).center());
    if (g_CurCode != s.code)
        return QStringLiteral("security not loaded");
    if (e.openByMouse)
        QTest::mouseClick(m->toolbar()->widgetForAction(m->toolbarButton(QStringLiteral("Add"))), Qt::LeftButton);
    else
        QTest::keyClick(w->TreeView, Qt::Key_H, Qt::ControlModifier);
    if (!w->Frame2->isVisible() || QApplication::focusWidget() != w->Combo1)
        return QStringLiteral("panel not opened with the trade type focused");
    if (!setType(w, e, e.firstType, false))
        return QStringLiteral("first type");
    if (e.firstDate != w->DTPicker1->date() && !setDate(w, e.firstDate, e.openByMouse))
        return QStringLiteral("first date");
    for (int i = 0; i < e.order.size(); ++i)
        if (!typeBox(w, e.order[i], Text(e, e.order[i]), e.byMouse[i]))
            return QStringLiteral("box %1").arg(e.order[i]);
    const auto correctType = [&] { return e.type == e.firstType || setType(w, e, e.type, e.saveByMouse); };
    const auto correctDate = [&] { return e.date == w->DTPicker1->date() || setDate(w, e.date, !e.saveByMouse); };
    if (e.correctTypeFirst ? !(correctType() && correctDate()) : !(correctDate() && correctType()))
        return QStringLiteral("correction");
    if (e.saveByMouse) {
        QTest::mouseClick(w->Command2, Qt::LeftButton);
    } else {
        if (!reachByKeys(w, w->Command2))
            return QStringLiteral("save not reached");
        QTest::keyClick(w->Command2, Qt::Key_Return);
    }
    QCoreApplication::processEvents();
    if (w->Frame2->isVisible())
        return QStringLiteral("not saved");
    return QString();
}

QStringList lastRow()
{
    Database db(g_DbPath, g_DbConnect);
    const RowSet rs = db.openQuery(QStringLiteral("SELECT * FROM rep ORDER BY repid DESC LIMIT 1"));
    QStringList out;
    for (int c = 0; c + 1 < rs.fieldCount(); ++c)
        out << rs.text(0, c);
    return out;
}

} // namespace

class TestEntryTable : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void generatedEntries_data();
    void generatedEntries();
};

void TestEntryTable::initTestCase()
{
    // The list of trade types takes a click once the press that opened it is a double click's time
    // past; an operator this quick keeps the table short.
    QGuiApplication::styleHints()->setMouseDoubleClickInterval(40);
}

// Seeds that once found a fault are kept: 1 and 7 a purchase and a transfer stored as another trade
// once their date was corrected (the panel opened afresh at the new date, with the first trade type and
// the market price); 20261212 a date typed section by section, taken before it was whole.
void TestEntryTable::generatedEntries_data()
{
    QTest::addColumn<quint32>("seed");
    for (quint32 seed : {20261212u, 1u, 7u})
        QTest::newRow(qPrintable(QString::number(seed))) << seed;
    if (const QByteArray extra = qgetenv("TV_ENTRY_SEED"); !extra.isEmpty())
        QTest::newRow(extra.constData()) << extra.toUInt();
}

void TestEntryTable::generatedEntries()
{
    QFETCH(quint32, seed);
    const int cases = qEnvironmentVariableIsSet("TV_ENTRY_CASES") ? qEnvironmentVariableIntValue("TV_ENTRY_CASES") : 60;
    TestEnv env;
    makeFixture(env);
    frmManager *w = test::OpenManager();
    for (const QString &account : {QStringLiteral("A000000001"), QStringLiteral("kj")})
        w->categoryNode(account)->setExpanded(true);
    QCoreApplication::processEvents();

    Database db(g_DbPath, g_DbConnect);
    const auto modes = [&db](const QString &category) {
        QStringList out;
        const RowSet rs = db.openQuery(QStringLiteral("SELECT 交易方式 FROM machcom WHERE 证券类别 = ? ORDER BY rowid"),
                                       {category});
        for (int r = 0; r < rs.recordCount(); ++r)
            out << rs.text(r, 0);
        return out;
    };
    const QStringList shares = modes(QStringLiteral("A股")), funds = modes(QStringLiteral("基金"));

    QRandomGenerator random(seed);
    int wrong = 0;
    for (int i = 0; i < cases; ++i) {
        const Entry e = generate(random, shares, funds);
        const QStringList expected = expectedRow(e);
        const QString failure = typeAndSave(w, e);
        if (!failure.isEmpty()) {
            w->Command3_Click();
            QFAIL(qPrintable(QStringLiteral("entry %1: %2: %3").arg(i).arg(failure, e.describe())));
        }
        const QStringList stored = lastRow();
        if (stored != expected) {
            ++wrong;
            qWarning().noquote() << "entry" << i << e.describe() << "\n  stored  " << stored.join(u'|')
                                 << "\n  expected" << expected.join(u'|');
        }
    }
    QCOMPARE(wrong, 0);
}

QTEST_MAIN(TestEntryTable)
#include "tst_entrytable.moc"
