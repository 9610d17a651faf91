/*
 * Edits the target, stop and buy points and the comment of the security on the selected watch row,
 * in a modal dialog. Edit reads the row by the security's name, opens the form's instance over the
 * given widget and fills the boxes. fill keeps both the watch row and the row as read in m_read.
 * Command1_Click writes the typed values against m_read, so a row that was changed or deleted in
 * the meantime is reported rather than overwritten; the dialog then shows the row as it is stored
 * now, or closes. Only a save that finds the row as read updates the watch's in-memory thresholds
 * and arming.
 */
#include "quotes/frmobject.h"

#include "app/BoxHelpers.h"
#include "app/FormHelpers.h"
#include "app/Globals.h"
#include "app/Seams.h"
#include "app/Shared.h"
#include "app/VbCompat.h"
#include "data/Database.h"
#include "quotes/AlertMail.h"
#include "quotes/AlertPoints.h"
#include "quotes/PriceUpdate.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace tv {

namespace {
// Reports a database failure through ShowDatabaseTrouble first, and falls back to a plain message
// box only when that returns false.
void showDbFailure(const DbError &e)
{
    if (!ShowDatabaseTrouble(e))
        MsgBox(e.message(), 16, QStringLiteral("错误"));
}
} // namespace

frmobject::frmobject()
{
    setObjectName(QStringLiteral("frmobject"));
    setWindowTitle(QStringLiteral("修改目标点位"));
    setModal(true);

    const char *labels[6] = {"证券名称：", "证券代码：", "目标价：", "止损点：", "买入位：", "分析评论："};
    auto *grid = new QGridLayout;
    for (int i = 0; i < 6; ++i) {
        Label1[i] = new QLabel(QString::fromUtf8(labels[i]), this);
        Label1[i]->setObjectName(QStringLiteral("Label1_%1").arg(i));
        // Label i goes in grid row i. The sixth label belongs to the comment, whose box is several
        // lines tall, so it is aligned to the top.
        grid->addWidget(Label1[i], i, 0, i == 5 ? Qt::AlignTop : Qt::Alignment());
    }
    // There are only five line boxes; grid row 5 takes the plain-text comment box that is built
    // below.
    for (int i = 0; i < 5; ++i) {
        Text1[i] = new QLineEdit(this);
        Text1[i]->setObjectName(QStringLiteral("Text1_%1").arg(i));
        Label1[i]->setBuddy(Text1[i]);
        grid->addWidget(Text1[i], i, 1);
        EnterMovesFocus(Text1[i]);
    }
    // Name and code are only shown. The save takes the code from m_read, never from the box.
    for (int i : {0, 1}) {
        Text1[i]->setReadOnly(true);
        SetBoxColours(Text1[i], 0xE0E0E0, 0x000000);
    }
    for (int i : {2, 3, 4})
        SetUpNumericBox(Text1[i]);
    Text1_5 = new QPlainTextEdit(this);
    Text1_5->setObjectName(QStringLiteral("Text1_5"));
    // Tab leaves the comment box instead of typing a tab, so it moves focus the way the line boxes
    // do.
    Text1_5->setTabChangesFocus(true);
    Text1_5->setFixedHeight(TwipsToPx(1200));
    Label1[5]->setBuddy(Text1_5);
    EnterMovesFocus(Text1_5);
    grid->addWidget(Text1_5, 5, 1);

    Command1 = new QPushButton(QStringLiteral("确定"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command2 = new QPushButton(QStringLiteral("取消"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    connect(Command1, &QPushButton::clicked, this, &frmobject::Command1_Click);
    // Cancel closes without writing anything; only 确定 saves.
    connect(Command2, &QPushButton::clicked, this, &QWidget::close);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);

    auto *all = new QVBoxLayout(this);
    all->addLayout(grid);
    all->addLayout(buttons);
    setMinimumWidth(320);
}

frmobject::~frmobject()
{
    formUnloaded(this);
}

void frmobject::Edit(QWidget *over)
{
    const int row = g_WatchRow;
    // Row 0 and rows at or beyond kWatchSize are not watch rows, so the dialog does not open for
    // them.
    if (row < 1 || row >= kWatchSize)
        return;
    const QString name = g_WatchName[row];
    std::optional<AlertRow> points;
    try {
        // Each read opens its own Database, which lives only inside this block.
        Database db(g_DbPath, g_DbConnect);
        points = LoadAlertPoints(db, name);
    } catch (const DbError &e) {
        showDbFailure(e);
        return;
    }
    // No stored row under this name: the user is told it is missing, and the dialog stays closed.
    if (!points) {
        MsgBox(MissingSecurityText(name), 48, QStringLiteral("提示："));
        return;
    }
    frmobject *w = instance();
    if (over)
        w->setParent(over, w->windowFlags()); // stays over the watch window
    w->fill(row, name, *points);
    // Blocks until the dialog closes: by saving, by cancelling, or by a save that finds the row
    // gone.
    w->exec();
}

void frmobject::fill(int row, const QString &name, const AlertRow &read)
{
    m_row = row;
    // m_read is what the save compares against. A refill after a conflict replaces it with the row
    // as stored now.
    m_read = read;
    const AlertPoints &points = read.points;
    Text1[0]->setText(name);
    Text1[1]->setText(points.code);
    Text1[2]->setText(points.target);
    Text1[3]->setText(points.stop);
    Text1[4]->setText(points.buy);
    Text1_5->setPlainText(points.comment);
    // Focus starts in the target box, the first one that can be edited.
    Text1[2]->setFocus();
}

void frmobject::Command1_Click()
{
    const QString comment = Text1_5->toPlainText();
    // A comment that RefuseSpecialChar rejects keeps the dialog open with focus in the comment
    // box, and nothing is written.
    if (RefuseSpecialChar(comment)) {
        Text1_5->setFocus();
        return;
    }
    // The code comes from the row as read. The name is not among the points that are written.
    const AlertPoints typed{m_read.points.code, Text1[2]->text(), Text1[3]->text(), Text1[4]->text(),
                            comment};
    RowState state;
    try {
        Database db(g_DbPath, g_DbConnect);
        state = SaveAlertPoints(db, m_read, typed);
    } catch (const DbError &e) {
        showDbFailure(e);
        return;
    }
    // Any state other than AsRead means the stored row no longer matches m_read. The typed values
    // are dropped, and the boxes are either refilled or the dialog closes.
    if (state != RowState::AsRead) {
        MsgBox(RecordChangedText(state), 48, QStringLiteral("提示："));
        // The boxes then show the row as stored now; a security deleted meanwhile has nothing to show.
        std::optional<AlertRow> now;
        // Only a Changed row is read again, by the code of the row as read. Every other state
        // leaves now empty, so the dialog closes.
        if (state == RowState::Changed) {
            try {
                Database db(g_DbPath, g_DbConnect);
                now = LoadAlertPointsOfCode(db, m_read.points.code);
            } catch (const DbError &e) {
                showDbFailure(e);
                return;
            }
        }
        if (now)
            fill(m_row, now->name, *now);
        else
            close();
        return;
    }
    // Reached only when the row was written just as it was read.
    SetStatusText(kUpdateDoneText);
    // The next refresh tests the new thresholds, and the row may mail again when it could be armed.
    g_WatchTarget[m_row] = Val(typed.target);
    g_WatchStop[m_row] = Val(typed.stop);
    g_AlertArmed[m_row] = ArmsRows(g_AlertEmail, g_AlertsOn);
    close();
}

} // namespace tv
