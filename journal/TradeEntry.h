#pragma once

// The trade-entry computation: the balances as of a date, the opening of the entry panel, what leaving
// a box recomputes (amount, the four fees, cash, holding and the trade's cash flow), and the rep row a
// save inserts. Plain values in, plain values out: the manager window reads its boxes into a
// TradeEntry, calls these and writes the boxes back.

#include "data/RowCheck.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>

namespace tv {

class Database;

// The trade types the computation knows; any other name computes only the amount and the fees.
namespace trade {
inline const QString kBuy = QStringLiteral("证券买入");
inline const QString kSell = QStringLiteral("证券卖出");
inline const QString kDividend = QStringLiteral("红利入账");
inline const QString kBonusShares = QStringLiteral("红股入账");
inline const QString kFundSubscribe = QStringLiteral("基金申购拨出");
inline const QString kFundRedeem = QStringLiteral("基金赎回拨入");
inline const QString kBankToBroker = QStringLiteral("银行转券商");
inline const QString kBrokerToBank = QStringLiteral("券商转银行");
inline const QString kInterest = QStringLiteral("利息归本");
inline const QString kInterestTax = QStringLiteral("利息税代扣");
} // namespace trade

// What a saved row of this trade type does to the security's holding: + its quantity for a purchase,
// bonus shares and a fund subscription, − for a sale and a redemption, 0 for every other type, whatever
// quantity the row carries (a dividend keeps the holding it was paid on as its quantity).
double HoldingChange(const QString &tradeType, double quantity);

// Box numbers of the entry panel (Text1(1) to Text1(10)).
enum EntryBox {
    kPriceBox = 1,
    kQuantityBox = 2,
    kHoldingBox = 3,
    kAmountBox = 4,
    kCashBox = 5,
    kCommissionBox = 6,
    kStampBox = 7,
    kTransferBox = 8,
    kOtherBox = 9,
    kContractBox = 10,
};

struct Balances
{
    double cash = 0;    // 资金余额 of the last row on or before the date, over all securities
    double holding = 0; // 证券余额 of the security's own last row on or before the date
};

// The balances as of a date: rows ordered by 交收日期, then repid; 0 where no row qualifies.
Balances BalanceAsOf(Database &db, const QDate &date, const QString &code);

// What opening the entry panel finds.
struct EntryOpening
{
    enum Result { Opened, NoCategory, NoTradeModes };
    Result result = NoCategory;
    QString category;       // 证券类别 of the loaded account
    QStringList tradeModes; // 交易方式 of the category, in entry order
    Balances balances;      // as of the settlement date
    QString repWhere;       // the condition the opening leaves in g_RepWhere
};

EntryOpening OpenTradeEntry(Database &db, const QString &account, const QString &code, const QDate &date);

// Where a trade of a security is entered as things stand: whether the security is stored, its account and
// the category of that account ("" when no category holds it). The panel reads it afresh for every
// computation and for the save, so a category renamed or a security moved meanwhile brings its own
// trade modes and fees.
struct EntrySource
{
    bool securityStored = false;
    QString account, category;
    bool stands() const { return securityStored && !category.isEmpty(); }
};
EntrySource LoadEntrySource(Database &db, const QString &code);

// The condition text of the opening: "证券代码 ='code' and 交收日期  <= #yyyy-MM-dd#".
QString EntryRepWhere(const QString &code, const QDate &date);

// A trade mode's fee schedule: rates with a minimum each; the transfer fee is per unit of quantity.
struct FeeSchedule
{
    double commission = 0, commissionMin = 0;
    double stamp = 0, stampMin = 0;
    double transfer = 0, transferMin = 0;
    double other = 0, otherMin = 0;
    bool operator==(const FeeSchedule &) const = default;
};

std::optional<FeeSchedule> LoadFeeSchedule(Database &db, const QString &category, const QString &tradeType);

// The panel's values: the boxes as text (index 1 to 10; 0 unused), which of them the operator typed,
// the trade type, and the window fields of the opening and the computation.
struct TradeEntry
{
    QString code;     // the loaded security, taken when the panel opens
    QString category; // of the loaded account
    QDate date;       // settlement date
    QString tradeType;
    std::array<QString, 11> box{};
    // The amount and the fee boxes keep a figure the operator typed; the others are inputs (price,
    // quantity, contract) or always computed (holding, cash). A box emptied again is computed again.
    std::array<bool, 11> typed{};
    double openingCash = 0;
    double openingHolding = 0;
    double flow = 0; // signed cash flow of the trade, money in > 0, fees deducted
    // The schedule the last completion computed with, to tell at the save that it changed since.
    bool computed = false;
    std::optional<FeeSchedule> feesUsed;

    double value(int index) const; // the box's leading number, 0 for none
    void set(int index, double v); // the box := the plain decimal text of v
    bool isTyped(int index) const; // typed, and not emptied since
    // Nothing has been computed since the panel opened: the quantity box is still empty.
    bool untouched() const { return box[kQuantityBox].isEmpty(); }
};

// The values an opening puts into the panel: the first trade mode, the market price, the balances,
// a flow of 0, every other box empty.
void StartTradeEntry(TradeEntry &e, const EntryOpening &opening, const QString &marketPrice);

struct EntryNotice
{
    QString text;
    int style = 48;
    QString title;
};

// The one computation of the panel. From the trade type, the price, the quantity, the figures the
// operator typed, the opening balances and the fee schedule (none when the trade type has none), it
// computes every figure not typed, as a pass through the boxes in order does:
//  - the amount: price x quantity (a dividend: price x the opening holding; a fund subscription with a
//    schedule: rounded to a whole number, halves to even), rounded to the cent;
//  - each fee from the schedule and that amount, raised to its minimum, with the rule of the code's
//    market ("60" both, "00" no transfer fee, any other neither); the commission of a fund subscription
//    charged on top of the amount; commission and stamp duty rounded to the cent; no schedule, no fee;
//  - the flow: the amount in or out as the trade type moves money, less the four fees as they stand,
//    rounded to the cent (less than a cent is 0); the cash: the opening cash plus the flow; the holding:
//    the opening holding changed by the quantity as the trade type says.
// So the row agrees with itself, whatever the order of the operator's steps. Every box is left as its
// plain decimal text. Returns the balance warnings, which block nothing.
QList<EntryNotice> CompleteEntry(TradeEntry &e, const std::optional<FeeSchedule> &fees);

// Leaving box `index` (Combo1 counts as the quantity box). The caller refuses a single quote first.
// Leaving the price or the quantity box while the quantity box is empty only tidies the boxes; leaving
// any other box completes the entry; the cash box then also warns of the same cash on the same day.
// Returns the warnings to show (those of the price, quantity and amount boxes, as the computation of
// those boxes gives them); they block nothing.
QList<EntryNotice> LeaveEntryBox(Database &db, TradeEntry &e, int index);

// The entry's opening balances became `now` (another settlement date, or another workstation's save):
// the entry is completed again from them, keeping what was typed; a panel with nothing entered yet only
// shows them. Returns the warnings.
QList<EntryNotice> RebaseEntry(TradeEntry &e, const Balances &now, const std::optional<FeeSchedule> &fees);

std::optional<EntryNotice> SameCashWarning(Database &db, TradeEntry &e);
void NormaliseEntryBoxes(TradeEntry &e);

// The row a save inserts. The flow is rounded to the cent, and a flow smaller than a cent is 0.
struct TradeRow
{
    QString code, tradeType;
    QDate date;
    double price = 0, quantity = 0, holding = 0, amount = 0, cash = 0;
    double commission = 0, stamp = 0, transfer = 0, other = 0;
    QString contract; // the contract box's leading number, as text
    double flow = 0;
    QString user;
};

double SavedFlow(double flow);
TradeRow TradeRowOf(const TradeEntry &e, const QString &user);

// A box's text as it is stored: its leading number through its plain decimal text.
double PlainNumber(const QString &text);
// Boxes 1 to 9 (price to other fees) into the row as plain numbers; boxText gives a box's text.
void SetTradeNumbers(TradeRow &r, const std::function<QString(int)> &boxText);

// What the save tells the panel when it found the balances moved, or the fee schedule it computed with
// changed.
EntryNotice BalancesMovedNotice();
EntryNotice FeesChangedNotice();
// What a save tells when the security of the row is no longer stored, or its category is gone.
EntryNotice SecurityGoneNotice(const QString &code);
EntryNotice CategoryGoneNotice(const QString &code);
// The one of the two that fits a source that no longer stands.
EntryNotice SourceGoneNotice(const EntrySource &source, const QString &code);

struct SaveOutcome
{
    bool saved = false;
    bool sourceGone = false;    // the security or its category is gone: nothing left to enter a trade for
    qint64 repid = -1;          // the new row's key when saved
    QList<EntryNotice> notices; // when not saved: the moved-balance notice first, then any warnings
};

// The save of the entry panel: takes the write lock first; refuses a security that is no longer stored or
// whose category is gone (sourceGone, SourceGoneNotice); reads the balances as of the settlement date and
// the category's fee schedule again, and inserts the entry's row, completed as CompleteEntry completes
// it, only when they are those the entry was computed from. Otherwise nothing is inserted and the entry is
// completed again from what was found (RebaseEntry), to be checked and saved again. Throws DbError and
// writes nothing on failure.
SaveOutcome SaveTradeEntry(Database &db, TradeEntry &e, const QString &user);

// The trade-record edit: the row shown (`shown`, as the grid showed it) is replaced under its own key in
// one transaction, so it keeps its place among the rows of its day. Nothing is recomputed, no other row
// is touched. Nothing is written when the row is no longer as shown (changed, or deleted: an edit never
// brings a deleted row back) or its security is no longer stored.
enum class ReplaceOutcome { Replaced, Changed, Gone, SecurityGone };
ReplaceOutcome ReplaceTradeRow(Database &db, const RowAsRead &shown, const TradeRow &row);

// 证券代码 of a stored row, "" when there is no such row.
QString TradeRowCode(Database &db, qint64 repid);

} // namespace tv
