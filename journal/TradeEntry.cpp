#include "journal/TradeEntry.h"

#include "app/VbCompat.h"
#include "data/Database.h"
#include "journal/Catalog.h"

#include <algorithm>

namespace tv {

namespace {

const QString kCashWarning = QStringLiteral(" 资金余额不够,请重新输入！");
const QString kHoldingWarning = QStringLiteral(" 股票余额不够,请重新输入！");
const QString kWarningTitle = QStringLiteral("警告!");

QList<EntryNotice> balanceWarnings(const TradeEntry &e)
{
    QList<EntryNotice> out;
    if (e.value(kCashBox) < 0)
        out.append({kCashWarning, 48, kWarningTitle});
    if (e.value(kHoldingBox) < 0)
        out.append({kHoldingWarning, 48, kWarningTitle});
    return out;
}

// The commission of a fund subscription is charged on top of the amount: A / (1 - r) * r, halves to even.
double fundCommission(double amount, double rate)
{
    return RoundHalfEven(amount / (1 - rate) * rate);
}

} // namespace

Balances BalanceAsOf(Database &db, const QDate &date, const QString &code)
{
    Balances b;
    const RowSet cash = db.openQuery(QStringLiteral("SELECT 资金余额 FROM rep WHERE 交收日期 <= ? "
                                                    "ORDER BY 交收日期 DESC, repid DESC LIMIT 1"),
                                     {date});
    if (!cash.isEmpty())
        b.cash = cash.number(0, 0);
    const RowSet holding =
        db.openQuery(QStringLiteral("SELECT 证券余额 FROM rep WHERE 证券代码 = ? AND 交收日期 <= ? "
                                    "ORDER BY 交收日期 DESC, repid DESC LIMIT 1"),
                     {code, date});
    if (!holding.isEmpty())
        b.holding = holding.number(0, 0);
    return b;
}

QString EntryRepWhere(const QString &code, const QDate &date)
{
    return QStringLiteral("证券代码 ='") + code + QStringLiteral("'") + QStringLiteral(" and ") +
           QStringLiteral("交收日期 ") + QStringLiteral(" ") + QStringLiteral("<=") + QStringLiteral(" #") +
           FormatDate(date) + QStringLiteral("#");
}

EntryOpening OpenTradeEntry(Database &db, const QString &account, const QString &code, const QDate &date)
{
    EntryOpening o;
    const RowSet catalog = db.openQuery(
        QStringLiteral("SELECT 证券类别 FROM Catalog WHERE 股东账号 = ? ORDER BY rowid LIMIT 1"), {account});
    if (catalog.isEmpty()) {
        o.result = EntryOpening::NoCategory;
        return o;
    }
    o.category = catalog.text(0, 0);
    o.tradeModes = TradeModeNames(db, o.category);
    if (o.tradeModes.isEmpty()) {
        o.result = EntryOpening::NoTradeModes;
        return o;
    }
    o.balances = BalanceAsOf(db, date, code);
    o.repWhere = EntryRepWhere(code, date);
    o.result = EntryOpening::Opened;
    return o;
}

EntrySource LoadEntrySource(Database &db, const QString &code)
{
    EntrySource s;
    const RowSet rs = db.openQuery(
        QStringLiteral("SELECT d.股东账号, (SELECT c.证券类别 FROM Catalog c WHERE c.股东账号 = d.股东账号 ORDER BY "
                       "c.rowid LIMIT 1) FROM Detail d WHERE d.证券代码 = ? ORDER BY d.rowid LIMIT 1"),
        {code});
    if (rs.isEmpty())
        return s;
    s.securityStored = true;
    s.account = rs.text(0, 0);
    s.category = rs.text(0, 1);
    return s;
}

std::optional<FeeSchedule> LoadFeeSchedule(Database &db, const QString &category, const QString &tradeType)
{
    const RowSet rs =
        db.openQuery(QStringLiteral("SELECT 手续费, 手续费下, 印花税, 印花税下, 过户费, 过户费下, 其它费用, "
                                    "其它费用下 FROM machcom WHERE 证券类别 = ? AND 交易方式 = ? "
                                    "ORDER BY rowid LIMIT 1"),
                     {category, tradeType});
    if (rs.isEmpty())
        return std::nullopt;
    FeeSchedule f;
    f.commission = rs.number(0, 0);
    f.commissionMin = rs.number(0, 1);
    f.stamp = rs.number(0, 2);
    f.stampMin = rs.number(0, 3);
    f.transfer = rs.number(0, 4);
    f.transferMin = rs.number(0, 5);
    f.other = rs.number(0, 6);
    f.otherMin = rs.number(0, 7);
    return f;
}

double TradeEntry::value(int index) const
{
    return Val(box[index]);
}

void TradeEntry::set(int index, double v)
{
    box[index] = NumText(v);
}

bool TradeEntry::isTyped(int index) const
{
    return typed[index] && !Trim(box[index]).isEmpty();
}

void StartTradeEntry(TradeEntry &e, const EntryOpening &opening, const QString &marketPrice)
{
    e.category = opening.category;
    e.tradeType = opening.tradeModes.value(0);
    e.openingCash = opening.balances.cash;
    e.openingHolding = opening.balances.holding;
    e.flow = 0;
    e.box.fill(QString());
    e.typed.fill(false);
    e.box[kPriceBox] = marketPrice;
    e.set(kHoldingBox, e.openingHolding);
    e.set(kCashBox, e.openingCash);
}

namespace {

// How the amount moves the cash: +1 in, -1 out, 0 not at all (bonus shares, names the computation
// does not know).
int amountDirection(const QString &t)
{
    if (t == trade::kSell || t == trade::kFundRedeem || t == trade::kDividend || t == trade::kBankToBroker ||
        t == trade::kInterest)
        return 1;
    if (t == trade::kBuy || t == trade::kFundSubscribe || t == trade::kBrokerToBank || t == trade::kInterestTax)
        return -1;
    return 0;
}

struct Fees
{
    double commission = 0, stamp = 0, transfer = 0, other = 0;
};

// The four fees of an amount and a quantity by the schedule, before the rounding of the boxes.
Fees scheduledFees(const FeeSchedule &r, const QString &t, const QString &code, double amount, double quantity)
{
    Fees f;
    f.commission = t == trade::kFundSubscribe ? fundCommission(amount, r.commission) : r.commission * amount;
    f.commission = std::max(f.commission, r.commissionMin);
    f.stamp = std::max(amount * r.stamp, r.stampMin);
    f.transfer = std::max(r.transfer * quantity, r.transferMin);
    f.other = std::max(r.other * amount, r.otherMin);
    // Shanghai ("60") pays both, Shenzhen ("00") no transfer fee, anything else neither.
    const QString market = code.left(2);
    if (market != QLatin1String("60"))
        f.transfer = 0;
    if (market != QLatin1String("60") && market != QLatin1String("00"))
        f.stamp = 0;
    return f;
}

} // namespace

QList<EntryNotice> CompleteEntry(TradeEntry &e, const std::optional<FeeSchedule> &fees)
{
    // A box emptied again is the computation's once more.
    for (int i = kPriceBox; i <= kContractBox; ++i)
        e.typed[i] = e.isTyped(i);
    NormaliseEntryBoxes(e);

    e.computed = true;
    e.feesUsed = fees;
    const QString &t = e.tradeType;
    const double price = e.value(kPriceBox);
    const double quantity = e.value(kQuantityBox);

    // The amount the fees are computed from: the typed one, or the one the price gives, before its
    // rounding to the cent (the price box of a dividend holds the dividend per unit of the holding).
    double amount = e.value(kAmountBox);
    if (!e.typed[kAmountBox]) {
        amount = price * (t == trade::kDividend ? e.openingHolding : quantity);
        if (t == trade::kFundSubscribe && fees)
            amount = RoundHalfEven(amount);
        e.set(kAmountBox, RoundToCents(amount));
    }

    const Fees computed = fees ? scheduledFees(*fees, t, e.code, amount, quantity) : Fees{};
    const auto fee = [&e](int index, double v, bool toCents) {
        if (!e.typed[index])
            e.set(index, toCents ? RoundToCents(v) : v);
    };
    fee(kCommissionBox, computed.commission, true);
    fee(kStampBox, computed.stamp, true);
    fee(kTransferBox, computed.transfer, false);
    fee(kOtherBox, computed.other, false);

    // The flow, the cash and the holding from the figures as the boxes show them, so that the stored
    // row agrees with itself to the cent.
    const double totalFees =
        e.value(kCommissionBox) + e.value(kStampBox) + e.value(kTransferBox) + e.value(kOtherBox);
    e.flow = SavedFlow(amountDirection(t) * e.value(kAmountBox) - totalFees);
    e.set(kCashBox, RoundToCents(e.openingCash + e.flow));
    e.set(kHoldingBox, RoundToCents(e.openingHolding + HoldingChange(t, quantity)));
    return balanceWarnings(e);
}

std::optional<EntryNotice> SameCashWarning(Database &db, TradeEntry &e)
{
    e.set(kCashBox, e.value(kCashBox));
    const QString v = e.box[kCashBox];
    if (!db.exists(QStringLiteral("SELECT 1 FROM rep WHERE 资金余额 = ? AND 交收日期 = ?"), {Val(v), e.date}))
        return std::nullopt;
    return EntryNotice{FormatDate(e.date) + QStringLiteral(" 资金余额") + v +
                           QStringLiteral(" 元相同,录入下一个!"),
                       48, kWarningTitle};
}

void NormaliseEntryBoxes(TradeEntry &e)
{
    for (int i = kPriceBox; i < kContractBox; ++i)
        e.set(i, e.value(i));
    // A contract number is text: its digits never pass through a double.
    e.box[kContractBox] = LeadingNumberText(e.box[kContractBox]);
}

QList<EntryNotice> LeaveEntryBox(Database &db, TradeEntry &e, int index)
{
    if ((index == kPriceBox || index == kQuantityBox) && e.untouched()) {
        NormaliseEntryBoxes(e);
        return {};
    }
    QList<EntryNotice> notices = CompleteEntry(e, LoadFeeSchedule(db, e.category, e.tradeType));
    if (index != kPriceBox && index != kQuantityBox && index != kAmountBox)
        notices.clear();
    if (index == kCashBox) {
        if (const auto same = SameCashWarning(db, e))
            notices << *same;
    }
    return notices;
}

QList<EntryNotice> RebaseEntry(TradeEntry &e, const Balances &now, const std::optional<FeeSchedule> &fees)
{
    e.openingCash = now.cash;
    e.openingHolding = now.holding;
    if (e.untouched()) {
        e.set(kCashBox, now.cash);
        e.set(kHoldingBox, now.holding);
        return {};
    }
    return CompleteEntry(e, fees);
}

double SavedFlow(double flow)
{
    // The cent threshold is compared in single precision, so a flow a hair below 0.01 still counts.
    const float f = float(flow);
    if (f >= 0.01f || f <= -0.01f)
        return RoundToCents(flow);
    return 0;
}

double PlainNumber(const QString &text) { return Val(NumText(Val(text))); }

void SetTradeNumbers(TradeRow &r, const std::function<QString(int)> &boxText)
{
    r.price = PlainNumber(boxText(kPriceBox));
    r.quantity = PlainNumber(boxText(kQuantityBox));
    r.holding = PlainNumber(boxText(kHoldingBox));
    r.amount = PlainNumber(boxText(kAmountBox));
    r.cash = PlainNumber(boxText(kCashBox));
    r.commission = PlainNumber(boxText(kCommissionBox));
    r.stamp = PlainNumber(boxText(kStampBox));
    r.transfer = PlainNumber(boxText(kTransferBox));
    r.other = PlainNumber(boxText(kOtherBox));
}

TradeRow TradeRowOf(const TradeEntry &e, const QString &user)
{
    TradeRow r;
    r.code = e.code;
    r.tradeType = e.tradeType;
    r.date = e.date;
    SetTradeNumbers(r, [&e](int i) { return e.box[i]; });
    r.contract = LeadingNumberText(e.box[kContractBox]);
    r.flow = SavedFlow(e.flow);
    r.user = user;
    return r;
}

EntryNotice SecurityGoneNotice(const QString &code)
{
    return {QStringLiteral("证券 ") + code + QStringLiteral(" 已经不存在（已被删除），这条记录没有保存。"),
            48, QStringLiteral("提示：")};
}

EntryNotice CategoryGoneNotice(const QString &code)
{
    return {QStringLiteral("证券 ") + code + QStringLiteral(" 的证券分类已经不存在，这条记录没有保存。"), 48,
            QStringLiteral("提示：")};
}

EntryNotice SourceGoneNotice(const EntrySource &source, const QString &code)
{
    return source.securityStored ? CategoryGoneNotice(code) : SecurityGoneNotice(code);
}

// Who changed the records is not known here: this workstation's own record edit or restore moves the
// balances as well as another workstation's save.
EntryNotice BalancesMovedNotice()
{
    return {QStringLiteral("记录已被修改，资金余额或证券余额已经改变，已按新的余额重新计算，请核对后再保存。"), 48,
            QStringLiteral("提示：")};
}

EntryNotice FeesChangedNotice()
{
    return {QStringLiteral("证券分类或交易方式的费率已被修改，已按新的费率重新计算，请核对后再保存。"), 48,
            QStringLiteral("提示：")};
}

namespace {
const QString kInsertRep = QStringLiteral("INSERT INTO rep (证券代码, 交易类别, 交收日期, 成交价格, "
                                          "成交数量, 证券余额, 成交金额, 资金余额, 手续费, "
                                          "印花税, 过户费, 其它费用, 合同号, 收支金额, 录入者, repid) "
                                          "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");

// A row is written only for a security that is stored: one deleted here or on another workstation
// takes its records with it, and a row left behind would still count in every later cash balance.
bool securityStored(Database &db, const QString &code)
{
    return db.exists(QStringLiteral("SELECT 1 FROM Detail WHERE 证券代码 = ?"), {code});
}

// repid: the key to store the row under, or a null value for a new key.
void insertRow(Database &db, const TradeRow &r, const QVariant &repid)
{
    db.execute(kInsertRep, {r.code, r.tradeType, r.date, r.price, r.quantity, r.holding, r.amount, r.cash,
                            r.commission, r.stamp, r.transfer, r.other, r.contract, r.flow, r.user, repid});
}
} // namespace

SaveOutcome SaveTradeEntry(Database &db, TradeEntry &e, const QString &user)
{
    SaveOutcome out;
    // The write lock comes first: between this read and the insert no other workstation can save.
    Transaction tx(db);
    const EntrySource source = LoadEntrySource(db, e.code);
    if (!source.stands()) {
        out.sourceGone = true;
        out.notices << SourceGoneNotice(source, e.code);
        return out;
    }
    e.category = source.category;
    const Balances now = BalanceAsOf(db, e.date, e.code);
    const std::optional<FeeSchedule> fees = LoadFeeSchedule(db, e.category, e.tradeType);
    const bool balancesMoved = now.cash != e.openingCash || now.holding != e.openingHolding;
    const bool feesChanged = e.computed && fees != e.feesUsed;
    if (balancesMoved || feesChanged) {
        tx.rollback();
        if (balancesMoved)
            out.notices << BalancesMovedNotice();
        if (feesChanged)
            out.notices << FeesChangedNotice();
        out.notices += RebaseEntry(e, now, fees);
        return out;
    }
    // The row is the panel completed, whichever box the operator left last. Its warnings were the
    // boxes' to give; the row is saved as the panel stands.
    CompleteEntry(e, fees);
    insertRow(db, TradeRowOf(e, user), QVariant());
    out.repid = db.lastInsertId();
    tx.commit();
    out.saved = true;
    return out;
}

ReplaceOutcome ReplaceTradeRow(Database &db, const RowAsRead &shown, const TradeRow &row)
{
    Transaction tx(db);
    if (!securityStored(db, row.code))
        return ReplaceOutcome::SecurityGone;
    switch (shown.isRead() ? CheckRowAsRead(db, shown) : RowState::Gone) {
    case RowState::Changed:
        return ReplaceOutcome::Changed;
    case RowState::Gone:
        return ReplaceOutcome::Gone;
    case RowState::AsRead:
        break;
    }
    db.execute(QStringLiteral("DELETE FROM rep WHERE repid = ?"), shown.key);
    insertRow(db, row, shown.key.value(0));
    tx.commit();
    return ReplaceOutcome::Replaced;
}

double HoldingChange(const QString &tradeType, double quantity)
{
    if (tradeType == trade::kBuy || tradeType == trade::kBonusShares || tradeType == trade::kFundSubscribe)
        return quantity;
    if (tradeType == trade::kSell || tradeType == trade::kFundRedeem)
        return -quantity;
    return 0;
}

QString TradeRowCode(Database &db, qint64 repid)
{
    return db.scalar(QStringLiteral("SELECT 证券代码 FROM rep WHERE repid = ?"), {repid}).toString();
}

} // namespace tv
