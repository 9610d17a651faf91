/*
 * A non-modal dialog that edits one stored trade record, seeded from the manager's current grid
 * row when it is constructed. Form_Load copies the row's trade type, date and columns into boxes 1
 * to 11, puts the current user in box 12, and keeps the row's key and the record as the grid read
 * it (m_Shown). It takes the security code from the stored record. Command1_Click validates,
 * builds a TradeRow and has ReplaceTradeRow replace m_Shown with it, then closes and reloads the
 * manager's grid. A database error or a deleted security leaves the dialog open instead.
 */
#include "journal/modqix.h"

#include "journal/TradeForm.h"

#include "app/FormHelpers.h"
#include "app/Globals.h"
#include "app/Seams.h"
#include "app/Shared.h"
#include "app/VbCompat.h"
#include "app/frmMain.h"
#include "data/Database.h"
#include "journal/TradeEntry.h"
#include "journal/TradeGrid.h"
#include "journal/frmManager.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace tv {

// The main window owns the dialog: it stays in front of it, also once the journal is closed under it,
// keeping what was typed for its save.
modqix::modqix() : FormDialog(frmMain::existing())
{
    setObjectName(QStringLiteral("modqix"));
    setWindowTitle(QStringLiteral("修改交易记录"));
    // Non-modal, so the manager window stays usable while the dialog is open.
    setModal(false);

    // The dialog itself is given as the form's event object, and its eventFilter handles the focus
    // events of boxes 1 to 12.
    const TradeFormControls c =
        BuildTradeForm(this, TradeBoxCaptions() << QStringLiteral("收支金额：") << QStringLiteral("合同号：") << QStringLiteral("录入者："),
                       10, this, QStringLiteral("Command1"), QStringLiteral("Command2"));
    Combo1 = c.type;
    DTPicker1 = c.date;
    for (int i = 1; i <= 12; ++i)
        Text1[i] = c.boxes[i];
    Command1 = c.save;
    Command2 = c.cancel;

    connect(Command1, &QPushButton::clicked, this, &modqix::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &modqix::Command2_Click);
    // Loading runs inside the constructor, so the boxes show the grid row current when the dialog
    // is created.
    Form_Load();
}

modqix::~modqix()
{
    formUnloaded(this);
}

void modqix::Form_Load()
{
    SetStatusText(QStringLiteral("修改证券交易记录"));
    frmManager *manager = frmManager::existing();
    if (!manager)
        return;
    const int r = manager->currentGridRow();
    Combo1->setEditText(manager->gridText(r, 1));
    // Column 0 holds the date as yyyy-MM-dd; any other text gives an invalid date.
    DTPicker1->setDate(QDate::fromString(manager->gridText(r, 0), QStringLiteral("yyyy-MM-dd")));
    Text1[12]->setText(g_CurUser);
    // Box i takes grid column i + 1: box 1 comes from column 2, box 11 from column 12.
    for (int i = 1; i <= 11; ++i)
        Text1[i]->setText(manager->gridText(r, i + 1));
    // A key that is not a number becomes 0.
    m_RepId = manager->gridText(r, kGridKeyColumn).toLongLong();
    // ReplaceTradeRow compares the stored record against this copy to detect a change made
    // meanwhile.
    m_Shown = manager->gridModel()->grid().recordAsRead(r);
    // The row stays with the security it was stored under, whatever the manager loads meanwhile.
    m_Code = g_CurCode;
    try {
        Database db(g_DbPath, g_DbConnect);
        const QString stored = TradeRowCode(db, m_RepId);
        // An empty result keeps g_CurCode as the record's security.
        if (!stored.isEmpty())
            m_Code = stored;
    } catch (const DbError &e) {
        // On a database error m_Code stays g_CurCode and the dialog still opens.
        ShowDatabaseTrouble(e);
    }
}

void modqix::Command1_Click()
{
    if (Trim(Text1[5]->text()).isEmpty()) {
        MsgBox(QStringLiteral("资金余额不能为空!"), 0, QString());
        Text1[5]->setFocus();
        return;
    }
    // Widgets and texts share one order, so a refused index picks the widget to focus: 1 focuses
    // box 11.
    const QList<QWidget *> texts = {Combo1, Text1[11], Text1[12]};
    if (const int bad = RefuseSpecialCharAt({Combo1->currentText(), Text1[11]->text(), Text1[12]->text()});
        bad >= 0) {
        texts[bad]->setFocus();
        return;
    }
    TradeRow row;
    row.code = m_Code;
    row.tradeType = Combo1->currentText();
    row.date = DTPicker1->date();
    // Box 10 is read as the cash flow, box 11 as the contract and box 12 as the user.
    SetTradeNumbers(row, [this](int i) { return Text1[i]->text(); });
    row.flow = PlainNumber(Text1[10]->text());
    row.contract = Text1[11]->text();
    row.user = Text1[12]->text();
    ReplaceOutcome outcome = ReplaceOutcome::Gone;
    try {
        Database db(g_DbPath, g_DbConnect);
        outcome = ReplaceTradeRow(db, m_Shown, row);
    } catch (const DbError &e) {
        // Rolled back: the old row stays, and the dialog keeps what was typed for a correction.
        if (!ShowDatabaseTrouble(e))
            ShowUnknownError();
        return;
    }
    // The dialog stays open with what was typed; only the message is shown.
    if (outcome == ReplaceOutcome::SecurityGone) {
        const EntryNotice gone = SecurityGoneNotice(m_Code);
        MsgBox(gone.text, gone.style, gone.title);
        return;
    }
    if (outcome != ReplaceOutcome::Replaced) {
        // The record was changed or deleted since the grid showed it: nothing is written, and the grid
        // reads the records afresh for the operator to open the edit again.
        MsgBox(RecordChangedText(outcome == ReplaceOutcome::Gone ? RowState::Gone : RowState::Changed), 48,
               QStringLiteral("提示："));
    }
    // A replaced record and a changed or missing one both close the dialog and reload the grid.
    close();
    SetStatusText(kIdleText);
    if (frmManager *manager = frmManager::existing())
        manager->reloadGrid();
}

void modqix::Command2_Click()
{
    SetStatusText(kIdleText);
    close();
}

void modqix::Text1_LostFocus(int index)
{
    QLineEdit *box = Text1[index];
    SetBoxColours(box, 0xFFFFFF, 0x000000);
    // A refused text keeps the focus in its box.
    if (RefuseSpecialChar(box->text()))
        box->setFocus();
}

int modqix::boxIndex(const QObject *watched) const
{
    for (int i = 1; i <= 12; ++i)
        if (watched == Text1[i])
            return i;
    return 0;
}

bool modqix::eventFilter(QObject *watched, QEvent *event)
{
    const int index = boxIndex(watched);
    if (!index)
        return FormDialog::eventFilter(watched, event);
    QLineEdit *box = Text1[index];
    switch (event->type()) {
    case QEvent::FocusIn:
        SetBoxColours(box, 0xFF0000, 0xFFFFFF);
        SelectWhenFocused(box, true);
        break;
    case QEvent::FocusOut:
        // Focus leaving while the dialog is hidden, or moving out of the window, checks nothing.
        if (isVisible() && FocusMovedWithinWindow(static_cast<QFocusEvent *>(event), box))
            Text1_LostFocus(index);
        break;
    default:
        break;
    }
    // Box events are only observed here, never consumed.
    return FormDialog::eventFilter(watched, event);
}

} // namespace tv
