// The trade-entry panel of the manager window: the boxes of one trade over the grid, what leaving a box
// recomputes, saving and cancelling, and the record edit it opens. The rules are in TradeEntry.

#include "journal/frmManager.h"

#include "app/FormHelpers.h"
#include "app/Globals.h"
#include "app/Seams.h"
#include "app/Shared.h"
#include "app/VbCompat.h"
#include "data/Database.h"
#include "journal/Catalog.h"
#include "journal/TradeEntry.h"
#include "journal/TradeForm.h"
#include "journal/modqix.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace tv {

namespace {


// Routes the focus events of the panel's boxes and of Combo1 to the window's handlers.
class EntryEvents : public QObject
{
public:
    explicit EntryEvents(frmManager *w) : QObject(w), m_w(w) { setObjectName(QStringLiteral("EntryEvents")); }
    void watchDate(QDateEdit *date) { m_date = date; }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The date picker goes first when the panel is destroyed: a box losing the focus to its own
        // destruction computes nothing.
        if (!m_date)
            return false;
        if (watched == m_w->Combo1) {
            if (event->type() == QEvent::FocusOut &&
                FocusMovedWithinWindow(static_cast<QFocusEvent *>(event), m_w->Combo1))
                m_w->Combo1_LostFocus();
            return false;
        }
        int index = 0;
        for (int i = 1; i <= 10; ++i)
            if (watched == m_w->Text1[i])
                index = i;
        if (!index)
            return false;
        QLineEdit *box = m_w->Text1[index];
        switch (event->type()) {
        case QEvent::InputMethod:
            // A box the panel computes takes no text, an input method's neither.
            return box->isReadOnly();
        case QEvent::FocusIn:
            SetBoxColours(box, 0xFF0000, 0xFFFFFF);
            SelectWhenFocused(box, true);
            break;
        case QEvent::FocusOut:
            if (FocusMovedWithinWindow(static_cast<QFocusEvent *>(event), box))
                m_w->Text1_LostFocus(index);
            break;
        default:
            break;
        }
        return false;
    }

private:
    frmManager *m_w;
    QPointer<QDateEdit> m_date;
};

} // namespace

void frmManager::releaseEntryPanel()
{
    delete findChild<QObject *>(QStringLiteral("EntryEvents"), Qt::FindDirectChildrenOnly);
}

void frmManager::buildEntryPanel()
{
    Frame2 = new QFrame(ListView);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    Frame2->setFrameShape(QFrame::StyledPanel);
    Frame2->setAutoFillBackground(true);
    Frame2->hide();
    // The grid keeps its place while the panel lies over it.
    QSizePolicy keep = my1->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    my1->setSizePolicy(keep);

    auto *events = new EntryEvents(this);
    const TradeFormControls c = BuildTradeForm(Frame2, TradeBoxCaptions() << QStringLiteral("合同号："), 9, events,
                                               QStringLiteral("Command2"), QStringLiteral("Command3"));
    Combo1 = c.type;
    DTPicker1 = c.date;
    events->watchDate(DTPicker1);
    for (int i = 1; i <= 10; ++i)
        Text1[i] = c.boxes[i];
    Command2 = c.save;
    Command3 = c.cancel;
    Combo1->installEventFilter(events);
    // Holding and cash follow from the trade and the opening balances: they are shown, never typed.
    Text1[kHoldingBox]->setReadOnly(true);
    Text1[kCashBox]->setReadOnly(true);
    for (int i = 1; i <= 10; ++i)
        connect(Text1[i], &QLineEdit::textEdited, this, [this, i] { m_EntryTyped[i] = true; });
    connect(Combo1, &QComboBox::activated, this, &frmManager::Combo1_Click);

    connect(Command2, &QPushButton::clicked, this, &frmManager::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &frmManager::Command3_Click);
    // Only the operator's change moves the balances: the window sets the date under a signal blocker.
    connect(DTPicker1, &QDateEdit::dateChanged, this, &frmManager::DTPicker1_Change);
}

TradeEntry frmManager::readEntry() const
{
    TradeEntry e;
    e.code = m_EntryCode;
    e.category = m_EntryCategory;
    e.date = DTPicker1->date();
    e.tradeType = Combo1->currentText();
    for (int i = 1; i <= 10; ++i)
        e.box[i] = Text1[i]->text();
    e.typed = m_EntryTyped;
    e.computed = m_EntryComputed;
    e.feesUsed = m_EntryFees;
    e.openingCash = m_OpeningCash;
    e.openingHolding = m_OpeningHolding;
    e.flow = m_TradeFlow;
    return e;
}

void frmManager::writeEntry(const TradeEntry &e)
{
    for (int i = 1; i <= 10; ++i)
        if (Text1[i]->text() != e.box[i])
            Text1[i]->setText(e.box[i]);
    m_EntryTyped = e.typed;
    m_EntryComputed = e.computed;
    m_EntryFees = e.feesUsed;
    m_EntryCode = e.code;
    m_EntryCategory = e.category;
    m_OpeningCash = e.openingCash;
    m_OpeningHolding = e.openingHolding;
    m_TradeFlow = e.flow;
}

void frmManager::munaddqix_Click()
{
    if (!confirmLoadedSecurity())
        return;
    const QString code = g_CurCode;
    // Opened again on the same security, the panel keeps what was typed, its trade type included: only
    // the trade modes and the balances are read again.
    const bool keep = Frame2->isVisibleTo(this) && m_EntryCode == code;
    TradeEntry e = readEntry();
    EntrySource source;
    EntryOpening opening;
    std::optional<FeeSchedule> fees;
    try {
        Database db(g_DbPath, g_DbConnect);
        // The category of the security's account as it stands, not as the journal read it.
        source = LoadEntrySource(db, code);
        if (source.securityStored)
            opening = OpenTradeEntry(db, source.account, code, e.date);
        if (keep && opening.result == EntryOpening::Opened)
            fees = LoadFeeSchedule(db, opening.category, e.tradeType);
    } catch (const DbError &error) {
        if (!ShowDatabaseTrouble(error))
            ShowUnknownError();
        return;
    }
    if (!source.securityStored) {
        closeEntryAfterGone(SecurityGoneNotice(code));
        return;
    }
    if (opening.result == EntryOpening::NoCategory) {
        ShowUnknownError();
        return;
    }
    g_CurCategory = opening.category;
    Combo1->clear();
    if (opening.result == EntryOpening::NoTradeModes) {
        closeEntryPanel();
        my1->hide();
        Command1->hide();
        Command4->hide();
        for (int b : {5, 6, 7})
            setToolbarButton(b, false);
        menuItem(QStringLiteral("uprice"))->setEnabled(false);
        MsgBox(QStringLiteral("没有交易方式，请重新添加！"), 16, QStringLiteral("没有找到交易方式"));
        return;
    }
    SetStatusText(QStringLiteral("添加买卖记录"));
    showEntryPanel();

    if (keep) {
        e.category = opening.category;
        RebaseEntry(e, opening.balances, fees);
    } else {
        e.code = code;
        StartTradeEntry(e, opening, txtFields[4]->text());
    }
    fillTradeModes(opening.tradeModes, e.tradeType);
    writeEntry(e);
    g_RepWhere = opening.repWhere;
    // The keys go to the trade type, not to the tree the command came from.
    Combo1->setFocus(Qt::OtherFocusReason);
}

void frmManager::fillTradeModes(const QStringList &modes, const QString &tradeType)
{
    Combo1->clear();
    Combo1->addItems(modes);
    const int listed = Combo1->findText(tradeType);
    if (listed >= 0)
        Combo1->setCurrentIndex(listed);
    else
        Combo1->setEditText(tradeType);
}

void frmManager::closeEntryAfterGone(const EntryNotice &notice)
{
    closeEntryPanel();
    // The journal reads afresh what is left.
    cmdLoad_Click();
    MsgBox(notice.text, notice.style, notice.title);
}

bool frmManager::computeEntry(const std::function<QList<EntryNotice>(Database &, TradeEntry &)> &step)
{
    TradeEntry e = readEntry();
    EntrySource source;
    bool categoryMoved = false; // renamed, or the security moved: the trade modes are the new category's
    QStringList modes;
    QList<EntryNotice> notices;
    try {
        Database db(g_DbPath, g_DbConnect);
        source = LoadEntrySource(db, e.code);
        if (source.stands()) {
            categoryMoved = source.category != e.category;
            if (categoryMoved)
                modes = TradeModeNames(db, source.category);
            e.category = source.category;
            notices = step(db, e);
        }
    } catch (const DbError &error) {
        if (!ShowDatabaseTrouble(error))
            ShowUnknownError(); // the boxes keep what they hold
        return false;
    }
    if (!source.stands()) {
        closeEntryAfterGone(SourceGoneNotice(source, e.code));
        return false;
    }
    if (categoryMoved) {
        g_CurCategory = e.category;
        fillTradeModes(modes, e.tradeType);
    }
    writeEntry(e);
    for (const EntryNotice &n : notices)
        MsgBox(n.text, n.style, n.title);
    return true;
}

// A new settlement date: the balances as of that date, and the entry completed again from them with
// everything typed kept.
void frmManager::DTPicker1_Change()
{
    if (!Frame2->isVisibleTo(this))
        return;
    // Its warnings come when a box is left.
    if (computeEntry([](Database &db, TradeEntry &e) {
            RebaseEntry(e, BalanceAsOf(db, e.date, e.code), LoadFeeSchedule(db, e.category, e.tradeType));
            return QList<EntryNotice>{};
        }))
        g_RepWhere = EntryRepWhere(m_EntryCode, DTPicker1->date());
}

void frmManager::Text1_LostFocus(int index)
{
    // Hiding the panel after a save or a cancel moves the focus out of it: nothing to compute then.
    if (!Frame2->isVisible())
        return;
    QLineEdit *box = Text1[index];
    SetBoxColours(box, 0xFFFFFF, 0x000000);
    if (RefuseSpecialChar(box->text())) {
        box->setFocus();
        return;
    }
    computeEntry([index](Database &db, TradeEntry &e) { return LeaveEntryBox(db, e, index); });
}

void frmManager::Combo1_LostFocus()
{
    Text1_LostFocus(kQuantityBox);
}

// Another trade type picked: the entry is completed for it at once, keeping what was typed; its
// warnings come when the box is left.
void frmManager::Combo1_Click()
{
    if (!Frame2->isVisibleTo(this))
        return;
    if (readEntry().untouched())
        return;
    computeEntry([](Database &db, TradeEntry &e) {
        CompleteEntry(e, LoadFeeSchedule(db, e.category, e.tradeType));
        return QList<EntryNotice>{};
    });
}

void frmManager::Command2_Click()
{
    // The press that leads to a click may have closed the panel (its security gone): nothing to save.
    if (!Frame2->isVisibleTo(this))
        return;
    if (Trim(Text1[kCashBox]->text()).isEmpty()) {
        MsgBox(QStringLiteral("资金余额不能为空!"), 0, QString());
        Text1[kCashBox]->setFocus();
        return;
    }
    // The boxes are numbers by now; the trade type is the one text typed freely.
    if (RefuseSpecialChar(Combo1->currentText())) {
        Combo1->setFocus();
        return;
    }
    TradeEntry e = readEntry();
    SaveOutcome outcome;
    try {
        Database db(g_DbPath, g_DbConnect);
        outcome = SaveTradeEntry(db, e, g_CurUser);
    } catch (const DbError &error) {
        if (!ShowDatabaseTrouble(error))
            ShowUnknownError(); // rolled back; the panel keeps what was typed
        return;
    }
    if (outcome.sourceGone) {
        closeEntryAfterGone(outcome.notices.value(0));
        return;
    }
    if (!outcome.saved) {
        // The balances or the fees moved meanwhile: the panel now computes from what it found.
        writeEntry(e);
        for (const EntryNotice &n : outcome.notices)
            MsgBox(n.text, n.style, n.title);
        return;
    }
    m_TradeFlow = SavedFlow(e.flow);
    closeEntryPanel();
    my1->show();
    reloadGrid();
}

bool frmManager::hasTypedWork() const
{
    if (!Frame2->isVisibleTo(this))
        return false;
    const bool anyTyped = std::find(m_EntryTyped.begin(), m_EntryTyped.end(), true) != m_EntryTyped.end();
    return anyTyped || !readEntry().untouched();
}

void frmManager::showEntryPanel()
{
    layoutPanel();
    Frame2->show();
    Frame2->raise();
    my1->hide();
    Command1->hide();
    Command4->hide();
}

void frmManager::closeEntryPanel()
{
    Frame2->hide();
    for (int i = 1; i <= 10; ++i)
        Text1[i]->clear();
    m_EntryTyped.fill(false);
    m_EntryComputed = false;
}

void CloseEntriesOf(const QStringList &codes)
{
    // Codes compare as the database compares them, without regard to case.
    const auto deleted = [&codes](const QString &code) { return codes.contains(code, Qt::CaseInsensitive); };
    if (frmManager *w = frmManager::existing()) {
        if (w->Frame2->isVisibleTo(w) && deleted(w->m_EntryCode))
            w->closeEntryPanel();
        if (!w->m_LoadedName.isEmpty() && deleted(g_CurCode))
            w->ResetDetailView();
    }
    if (modqix *d = modqix::existing(); d && deleted(d->m_Code))
        d->close();
}

void frmManager::Command3_Click()
{
    closeEntryPanel();
    my1->show();
    Command1->show();
    Command4->show();
    SetStatusText(kIdleText);
    SetRights();
}

void frmManager::Mnumodqix_Click()
{
    SetStatusText(QStringLiteral("修改买卖记录"));
    // The dialog opens on a record row only: one whose key is a whole number.
    const int row = currentGridRow();
    bool isKey = false;
    gridText(row, kGridKeyColumn).toLongLong(&isKey);
    if (!IsRecordRow(gridText(row, 0)) || !isKey)
        return;
    modqix *dialog = modqix::instance();
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

} // namespace tv
