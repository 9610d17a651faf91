/*
 * Drives the operator window through its boxes, grid, menu actions and click handlers against a
 * fresh database per test, and checks both the grid and the User table. Each test builds a TestEnv
 * and calls makeDatabase, which leaves admin as the only operator, then gets the window through
 * frmOperator::instance. The list is read when the window is built, so rows inserted afterwards
 * stand in for another workstation's changes. Message boxes are read back from env.boxes, and
 * replies are queued in env.answers before the action that asks. Refusals are checked by comparing
 * the raw file bytes before and after the action.
 */
#include "admin/frmOperator.h"
#include "app/Forms.h"
#include "app/Globals.h"
#include "app/Seams.h"
#include "app/Shared.h"
#include "data/Database.h"
#include "data/Password.h"
#include "data/RowCheck.h"
#include "data/Settings.h"
#include "tests/common/TestSupport.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using namespace tv;
using tv::test::TestEnv;

namespace {
// Writes one User row directly with bound values, bypassing the window. The caller passes the
// password already encoded, as the window stores it. Each call opens its own connection from
// g_DbPath and g_DbConnect, so it follows any change a test makes to g_DbPath.
void insertOperator(const QString &name, const QString &stored, const QString &right)
{
    Database db(g_DbPath, g_DbConnect);
    db.execute(QStringLiteral("INSERT INTO User (UID, PWD, 权限) VALUES (?, ?, ?)"), {name, stored, right});
}

// Reads the whole User table back, keeping the first three columns: name, encoded password and
// right. Callers index the result by position and expect rows in the order they were inserted.
QList<QStringList> storedUsers()
{
    Database db(g_DbPath, g_DbConnect);
    const RowSet rs = db.openTable(QStringLiteral("User"));
    QList<QStringList> out;
    for (int r = 0; r < rs.recordCount(); ++r)
        out << QStringList{rs.text(r, 0), rs.text(r, 1), rs.text(r, 2)};
    return out;
}

// Collects the text of a row's first three cells, giving an empty string where a cell has no item,
// so an empty row below the list compares equal to three blanks.
QStringList gridRow(QTableWidget *g, int row)
{
    QStringList out;
    for (int c = 0; c < 3; ++c)
        out << (g->item(row, c) ? g->item(row, c)->text() : QString());
    return out;
}

// Uses setText, which sends no key events, so the repeat box's leave check runs only when a test
// moves focus itself.
void typeOperator(frmOperator *w, const QString &name, const QString &password, const QString &repeat)
{
    w->Text1->setText(name);
    w->Text2->setText(password);
    w->Text3->setText(repeat);
}

// Gives a cell's centre in viewport coordinates, since QTest mouse events for a table must go to
// its viewport.
QPoint cellCentre(QTableWidget *g, int row, int column)
{
    return g->visualRect(g->model()->index(row, column)).center();
}

// Used where focus or real input matters. A window that fails to become active only logs a
// warning, so the later focus checks are what fail.
frmOperator *shownWindow()
{
    frmOperator *w = frmOperator::instance();
    w->show();
    w->activateWindow();
    if (!QTest::qWaitForWindowActive(w))
        qWarning("operators window not active");
    return w;
}
} // namespace

// Each _data slot supplies rows to the slot of the same name without the suffix.
class TestOperator : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void listsEveryOperatorInClear();
    void addStoresTheEncodedPassword();
    void duplicateRefusedWithoutRegardToCase_data();
    void duplicateRefusedWithoutRegardToCase();
    void repeatMustAgree();
    void quoteInNameRefused();
    void failedAddKeepsWhatWasTyped_data();
    void failedAddKeepsWhatWasTyped();
    void lastOperatorCannotBeDeleted();
    void deleteAsksFirstAndTakesExactlyTheRow();
    void deleteLeavesARowChangedMeanwhile_data();
    void deleteLeavesARowChangedMeanwhile();
    void unsavedEditsAreTheTypedBoxes();
    void popupMenuAndItsState();
    void enterMovesOnAndClosing();
};

void TestOperator::listsEveryOperatorInClear()
{
    TestEnv env;
    env.makeDatabase();
    // A "#" encodes to a blank, which is kept, so the password shows back whole.
    insertOperator(QStringLiteral("edge"), EncodePassword(QStringLiteral("#a*#")),
                   QStringLiteral("不能修改"));
    // op3 to op30 adds 28 rows; with admin and edge that makes the 30 operators counted below.
    for (int i = 3; i <= 30; ++i)
        insertOperator(QStringLiteral("op%1").arg(i), EncodePassword(QStringLiteral("p%1").arg(i)),
                       QStringLiteral("可以修改"));
    // Fetched after the inserts, so the list read when the window is built includes them.
    frmOperator *w = frmOperator::instance();
    QTableWidget *g = w->Grid1;
    QCOMPARE(w->windowTitle(), QStringLiteral("操作员管理"));
    QCOMPARE(g->horizontalHeaderItem(0)->text(), QStringLiteral(" 操作员 "));
    QCOMPARE(g->horizontalHeaderItem(1)->text(), QStringLiteral("  口令 "));
    QCOMPARE(g->horizontalHeaderItem(2)->text(), QStringLiteral(" 权限 "));
    QCOMPARE(w->operatorCount(), 30);
    // 30 operators plus three empty rows gives 33, in line with 5 rows for two operators and 4
    // rows for one in the delete tests.
    QCOMPARE(g->rowCount(), 33);
    // admin's password shows decoded as 123456, not in its stored form.
    QCOMPARE(gridRow(g, 0), (QStringList{"admin", "123456", "超级权限"}));
    QCOMPARE(gridRow(g, 1), (QStringList{"edge", "#a*#", "不能修改"}));
    QCOMPARE(gridRow(g, 29), (QStringList{"op30", "p30", "可以修改"}));
    // Row 30 is the first row past the list and holds no text.
    QCOMPARE(gridRow(g, 30), (QStringList{"", "", ""}));
    QCOMPARE(g->currentRow(), 0);
    // The default right is the one ann receives in enterMovesOnAndClosing when no right is chosen.
    QCOMPARE(w->cmbAuthority->currentText(), QStringLiteral("只能添加"));
    QCOMPARE(w->cmbAuthority->count(), 4);
    // The add button stays disabled until the name holds a non-blank character: two spaces keep it
    // off, and a padded name turns it on.
    QVERIFY(!w->Command1->isEnabled());
    w->Text1->setText(QStringLiteral("  "));
    QVERIFY(!w->Command1->isEnabled());
    w->Text1->setText(QStringLiteral(" x "));
    QVERIFY(w->Command1->isEnabled());
    QCOMPARE(w->Text1->maxLength(), 5);
    QCOMPARE(w->Text2->maxLength(), 20);
    QCOMPARE(w->Text3->echoMode(), QLineEdit::Password);
    QVERIFY(env.boxes.isEmpty());
}

void TestOperator::addStoresTheEncodedPassword()
{
    TestEnv env;
    env.makeDatabase();
    frmOperator *w = frmOperator::instance();
    // The spaces around the name and the password are trimmed, as the stored values show, so "abc
    // " and " abc" agree.
    typeOperator(w, QStringLiteral(" bob "), QStringLiteral("abc "), QStringLiteral(" abc"));
    // Index 2 is the right 可以修改 expected in the stored row.
    w->cmbAuthority->setCurrentIndex(2);
    QTest::mouseClick(w->Command1, Qt::LeftButton);
    QVERIFY(env.boxes.isEmpty());
    // Built from the code points 94, 95 and 96, so the expected stored form of abc does not go
    // through EncodePassword.
    const QString abcStored = QString(QChar(94)) + QChar(95) + QChar(96);
    QCOMPARE(storedUsers().value(1), (QStringList{"bob", abcStored, "可以修改"}));
    QCOMPARE(gridRow(w->Grid1, 1), (QStringList{"bob", "abc", "可以修改"}));
    // admin plus bob.
    QCOMPARE(w->operatorCount(), 2);
    // A successful add empties all three boxes.
    QVERIFY(w->Text1->text().isEmpty() && w->Text2->text().isEmpty() && w->Text3->text().isEmpty());

    // A "*" encodes to a single quote: with bound values it is stored like any other character.
    typeOperator(w, QStringLiteral("star"), QStringLiteral("*x"), QStringLiteral("*x"));
    // Calling the slot directly runs the same add as a click.
    w->Command1_Click();
    QVERIFY(env.boxes.isEmpty());
    // "*x" is stored as "'u" and shown back as "*x".
    QCOMPARE(storedUsers().value(2).value(1), QStringLiteral("'u"));
    QCOMPARE(gridRow(w->Grid1, 2).value(1), QStringLiteral("*x"));
}

void TestOperator::duplicateRefusedWithoutRegardToCase_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("meanwhile"); // another workstation added "dan" after the list was read
    QTest::newRow("same") << "admin" << false;
    QTest::newRow("upper") << "ADMIN" << false;
    QTest::newRow("mixed") << "AdMiN" << false;
    // The name is absent from the window's list, so only the database can report it as taken.
    QTest::newRow("added meanwhile") << "dan" << true;
    QTest::newRow("added meanwhile, other case") << "DaN" << true;
}

void TestOperator::duplicateRefusedWithoutRegardToCase()
{
    QFETCH(QString, name);
    QFETCH(bool, meanwhile);
    TestEnv env;
    const QString path = env.makeDatabase();
    frmOperator *w = frmOperator::instance();
    // Inserted after the window has read its list, so the grid does not hold dan.
    if (meanwhile)
        insertOperator(QStringLiteral("dan"), EncodePassword(QStringLiteral("d")),
                       QStringLiteral("只能添加"));
    typeOperator(w, name, QStringLiteral("pw"), QStringLiteral("pw"));
    // Taken after any insert, so only the add attempt is measured.
    const QByteArray before = test::FileBytes(path);
    w->Command1_Click();
    QCOMPARE(env.boxes.size(), 1);
    // The message repeats the name in the case it was typed.
    QCOMPARE_BOX(env.boxes[0], QStringLiteral("操作员< ") + name + QStringLiteral(" >已经存在,不能继续!    "),
                 64, QString());
    QCOMPARE(test::FileBytes(path), before);
    // A refused duplicate empties the name box but keeps the password boxes.
    QVERIFY(w->Text1->text().isEmpty());
    QCOMPARE(w->Text2->text(), QStringLiteral("pw"));
}

void TestOperator::repeatMustAgree()
{
    TestEnv env;
    const QString path = env.makeDatabase();
    const QByteArray before = test::FileBytes(path);
    const QString mismatch = QStringLiteral("两次口令不符，请重新再来    ");
    frmOperator *w = shownWindow();

    // Leaving the repeat box for another box.
    typeOperator(w, QStringLiteral("bob"), QStringLiteral("abc"), QStringLiteral("abd"));
    w->Text3->setFocus();
    // Clicking the right box takes focus from the repeat box, which runs the agreement check.
    // hidePopup closes the list that the click opened.
    QTest::mouseClick(w->cmbAuthority, Qt::LeftButton);
    w->cmbAuthority->hidePopup();
    QCOMPARE(env.boxes.size(), 1);
    QCOMPARE_BOX(env.boxes[0], mismatch, 64, QStringLiteral("口令不符"));
    // A mismatch empties both password boxes, keeps the name and returns focus to the password
    // box.
    QVERIFY(w->Text2->text().isEmpty() && w->Text3->text().isEmpty());
    QCOMPARE(w->Text1->text(), QStringLiteral("bob"));
    QCOMPARE(QApplication::focusWidget(), w->Text2);

    // Going from the repeat box straight to the save button: one message, nothing added.
    env.clearBoxes();
    typeOperator(w, QStringLiteral("bob"), QStringLiteral("abc"), QStringLiteral("xyz"));
    w->Text3->setFocus();
    // The click both leaves the repeat box and presses the button, yet only one message appears
    // and nothing is written.
    QTest::mouseClick(w->Command1, Qt::LeftButton);
    QCOMPARE(env.boxes.size(), 1);
    QCOMPARE_BOX(env.boxes[0], mismatch, 64, QStringLiteral("口令不符"));
    QVERIFY(w->Text2->text().isEmpty() && w->Text3->text().isEmpty());
    QCOMPARE(w->Text1->text(), QStringLiteral("bob"));
    QCOMPARE(test::FileBytes(path), before);

    // Changing the password after the repeat was checked is caught at the add too.
    env.clearBoxes();
    // The repeat box is never left here, so only the add's own comparison can catch the mismatch.
    typeOperator(w, QStringLiteral("bob"), QStringLiteral("new"), QStringLiteral("abc"));
    w->Command1_Click();
    QCOMPARE(env.boxes.size(), 1);
    QCOMPARE(env.boxes[0].text, mismatch);
    QCOMPARE(test::FileBytes(path), before);
    // Still only admin.
    QCOMPARE(storedUsers().size(), 1);

    // Agreeing boxes leave no message when the repeat box is left.
    env.clearBoxes();
    // The trailing space does not break agreement, and the box keeps it.
    typeOperator(w, QStringLiteral("bob"), QStringLiteral("abc"), QStringLiteral("abc "));
    w->Text3->setFocus();
    w->Text2->setFocus();
    QVERIFY(env.boxes.isEmpty());
    QCOMPARE(w->Text3->text(), QStringLiteral("abc "));
}

void TestOperator::quoteInNameRefused()
{
    TestEnv env;
    const QString path = env.makeDatabase();
    frmOperator *w = frmOperator::instance();
    // A single quote in the name is refused before any write. Unlike a duplicate, the name is kept
    // for editing.
    typeOperator(w, QStringLiteral("o'b"), QStringLiteral("pw"), QStringLiteral("pw"));
    const QByteArray before = test::FileBytes(path);
    w->Command1_Click();
    QCOMPARE(env.boxes.size(), 1);
    QCOMPARE_BOX(env.boxes[0], QStringLiteral("操作员姓名之中有特殊字符<'>,请删除。"), 48,
                 QStringLiteral("提示："));
    QCOMPARE(test::FileBytes(path), before);
    QCOMPARE(w->Text1->text(), QStringLiteral("o'b"));
}

void TestOperator::failedAddKeepsWhatWasTyped_data()
{
    QTest::addColumn<bool>("databaseGone");
    QTest::newRow("database gone") << true;
    QTest::newRow("insert refused") << false;
}

void TestOperator::failedAddKeepsWhatWasTyped()
{
    QFETCH(bool, databaseGone);
    TestEnv env;
    const QString path = env.makeDatabase();
    frmOperator *w = frmOperator::instance();
    if (databaseGone) {
        // Points g_DbPath at a file that makeDatabase did not create, while the real file stays in
        // place for the byte comparison.
        g_DbPath = env.path(QStringLiteral("gone.zqd"));
    } else {
        Database db(g_DbPath, g_DbConnect);
        // A trigger aborts every insert, so the insert itself fails on a reachable database.
        db.execute(QStringLiteral(
            "CREATE TRIGGER no_add BEFORE INSERT ON User BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    }
    typeOperator(w, QStringLiteral("bob"), QStringLiteral("abc"), QStringLiteral("abc"));
    // Taken after the trigger exists, so only the failed add is compared.
    const QByteArray before = test::FileBytes(path);
    w->Command1_Click();
    QCOMPARE(env.boxes.size(), 1);
    // Only the prefix is fixed; the two causes may add different detail after it.
    QVERIFY(env.boxes[0].text.startsWith(QStringLiteral("操作员没有添加：")));
    QCOMPARE(env.boxes[0].style, 16);
    QCOMPARE(env.boxes[0].title, QStringLiteral("错误"));
    // All three boxes keep what was typed, so the user can retry.
    QCOMPARE(w->Text1->text(), QStringLiteral("bob"));
    QCOMPARE(w->Text2->text(), QStringLiteral("abc"));
    QCOMPARE(w->Text3->text(), QStringLiteral("abc"));
    QCOMPARE(test::FileBytes(path), before);
    // The grid still counts only admin.
    QCOMPARE(w->operatorCount(), 1);
}

void TestOperator::lastOperatorCannotBeDeleted()
{
    TestEnv env;
    const QString path = env.makeDatabase();
    const QString lastOne = QStringLiteral("仅剩下当前用户了,不能继续,请注意!    ");
    frmOperator *w = frmOperator::instance();
    const QByteArray before = test::FileBytes(path);
    // Column 0 and column 2 both select admin's row, so the guard depends on the row, not the
    // cell.
    for (int column : {0, 2}) {
        env.clearBoxes();
        w->Grid1->setCurrentCell(0, column);
        // Triggering the action takes the same path as calling MnuDelete_Click.
        w->MnuDelete->trigger();
        QCOMPARE(env.boxes.size(), 1);
        QCOMPARE_BOX(env.boxes[0], lastOne, 32, QStringLiteral("不能删除"));
    }
    QCOMPARE(test::FileBytes(path), before);

    // Another workstation deleted the other operator after the list was read: the guard holds still.
    insertOperator(QStringLiteral("bob"), EncodePassword(QStringLiteral("x")), QStringLiteral("超级权限"));
    // Unloading and fetching again rereads the list, so the window counts two operators.
    frmOperator::unload();
    w = frmOperator::instance();
    QCOMPARE(w->operatorCount(), 2);
    {
        Database db(g_DbPath, g_DbConnect);
        // Removing bob outside the window leaves the window's list at two while the table holds
        // one.
        db.execute(QStringLiteral("DELETE FROM User WHERE UID = 'bob'"));
    }
    env.clearBoxes();
    w->Grid1->setCurrentCell(0, 0);
    w->MnuDelete_Click();
    // The window still believes another operator remains, so box 0 is the confirmation, with style
    // 276, and the guard's message follows it.
    QCOMPARE(env.boxes.size(), 2);
    QCOMPARE(env.boxes[0].style, 276);
    QCOMPARE_BOX(env.boxes[1], lastOne, 32, QStringLiteral("不能删除"));
    QCOMPARE(storedUsers().size(), 1);
    QCOMPARE(w->operatorCount(), 1);
    // The list is reread after the refusal: one operator plus three empty rows.
    QCOMPARE(w->Grid1->rowCount(), 4);
}

void TestOperator::deleteAsksFirstAndTakesExactlyTheRow()
{
    TestEnv env;
    env.makeDatabase();
    insertOperator(QStringLiteral("Bob"), EncodePassword(QStringLiteral("b1")), QStringLiteral("可以修改"));
    // Bob and bob differ only in case, so the delete must match the exact stored name.
    insertOperator(QStringLiteral("bob"), EncodePassword(QStringLiteral("b2")), QStringLiteral("只能添加"));
    g_CurUser = QStringLiteral("admin");
    frmOperator *w = frmOperator::instance();
    // Row 2 is bob. The password cell is selected, and any cell of the row names the same
    // operator.
    w->Grid1->setCurrentCell(2, 1);

    // vbNo declines, leaving all three rows.
    env.answers = {vbNo};
    w->MnuDelete_Click();
    QCOMPARE(env.boxes.size(), 1);
    QCOMPARE_BOX(env.boxes[0], QStringLiteral("真的要删除[bob]操作员吗（Y/N）？"), 276,
                 QStringLiteral("确认删除"));
    QCOMPARE(storedUsers().size(), 3);

    env.answers = {vbYes};
    // vbYes deletes only the lowercase bob; Bob stays.
    w->MnuDelete_Click();
    QCOMPARE(env.boxes.size(), 2);
    QCOMPARE(storedUsers(), (QList<QStringList>{{"admin", EncodePassword("123456"), "超级权限"},
                                                {"Bob", EncodePassword("b1"), "可以修改"}}));
    QCOMPARE(w->operatorCount(), 2);
    QCOMPARE(w->Grid1->rowCount(), 5);
    // After a delete the current row returns to 0, which is admin.
    QCOMPARE(w->Grid1->currentRow(), 0);

    // The logged-in operator may go while another remains.
    env.answers = {vbYes};
    // Row 0 is admin, the current user set through g_CurUser, and it can be deleted because Bob
    // remains.
    w->MnuDelete_Click();
    QCOMPARE(env.boxes.last().text, QStringLiteral("真的要删除[admin]操作员吗（Y/N）？"));
    QCOMPARE(storedUsers().size(), 1);
    QCOMPARE(gridRow(w->Grid1, 0), (QStringList{"Bob", "b1", "可以修改"}));

    // An empty row: nothing at all.
    env.clearBoxes();
    // With one operator left, row 2 is empty, so the delete neither asks nor writes.
    w->Grid1->setCurrentCell(2, 0);
    w->MnuDelete_Click();
    QVERIFY(env.boxes.isEmpty());
}

void TestOperator::deleteLeavesARowChangedMeanwhile_data()
{
    QTest::addColumn<bool>("caseVariant"); // an older file holding "BOB" beside "bob"
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("state"); // -1: deleted
    const int changed = int(RowState::Changed);
    QTest::newRow("password changed") << false << "UPDATE User SET PWD = 'zz' WHERE UID = 'bob'" << changed;
    QTest::newRow("right changed") << false << "UPDATE User SET 权限 = '超级权限' WHERE UID = 'bob'"
                                   << changed;
    QTest::newRow("letter case changed")
        << false << "UPDATE User SET UID = 'Bob' WHERE UID = 'bob'" << changed;
    QTest::newRow("deleted") << false << "DELETE FROM User WHERE UID = 'bob'" << int(RowState::Gone);
    // Rewriting the same values leaves the row as it was read, so the delete goes through with
    // only the question.
    QTest::newRow("written back as it was") << false << "UPDATE User SET PWD = PWD, 权限 = 权限" << -1;
    QTest::newRow("beside a case-variant, changed")
        << true << "UPDATE User SET PWD = 'zz' WHERE UID = 'bob' COLLATE BINARY" << changed;
    // An empty change means nothing runs between selecting the row and deleting it.
    QTest::newRow("beside a case-variant, as read") << true << "" << -1;
}

// An operator picked in the list and deleted after another workstation changed or deleted that row:
// nothing is written, the list shows the operators as stored, and the next delete goes through.
void TestOperator::deleteLeavesARowChangedMeanwhile()
{
    QFETCH(bool, caseVariant);
    QFETCH(QString, change);
    QFETCH(int, state);
    TestEnv env;
    const QString path = env.makeDatabase();
    insertOperator(QStringLiteral("bob"), EncodePassword(QStringLiteral("b1")), QStringLiteral("可以修改"));
    insertOperator(QStringLiteral("carol"), EncodePassword(QStringLiteral("c1")), QStringLiteral("只能添加"));
    if (caseVariant)
        insertOperator(QStringLiteral("BOB"), EncodePassword(QStringLiteral("b9")),
                       QStringLiteral("不能修改"));
    frmOperator *w = shownWindow();
    QTableWidget *g = w->Grid1;
    // Row 1 is bob in every case because bob is inserted right after admin.
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cellCentre(g, 1, 1));
    QCOMPARE(g->currentRow(), 1);
    if (!change.isEmpty())
        test::DbExec(change);
    // The table as it stands after the change; after a refusal the grid should match it.
    QList<QStringList> before = storedUsers();
    const QByteArray bytes = test::FileBytes(path);
    env.answers = {vbYes};
    // The Delete key reaches the delete through the action's shortcut.
    QTest::keyClick(g, Qt::Key_Delete);
    QVERIFY(!env.boxes.isEmpty());
    QCOMPARE_BOX(env.boxes[0], QStringLiteral("真的要删除[bob]操作员吗（Y/N）？"), 276,
                 QStringLiteral("确认删除"));
    // A state of -1 means the row is as read: only the question appears, and bob's row is the one
    // removed.
    if (state < 0) {
        QCOMPARE(env.boxes.size(), 1);
        before.removeAt(1);
        QCOMPARE(storedUsers(), before);
        return;
    }
    QCOMPARE(env.boxes.size(), 2);
    // The second box's text comes from RecordChangedText for the state, so a changed row and a
    // deleted row get different messages.
    QCOMPARE_BOX(env.boxes[1], RecordChangedText(RowState(state)), 48, QStringLiteral("提示："));
    // The file is byte-identical, so the refused delete wrote nothing.
    QCOMPARE(test::FileBytes(path), bytes);
    QCOMPARE(w->operatorCount(), before.size());
    for (int r = 0; r < before.size(); ++r)
        QCOMPARE(gridRow(g, r), (QStringList{before[r][0], DecodePassword(before[r][1]), before[r][2]}));

    // The list as now shown is what the next delete is tested against.
    env.clearBoxes();
    env.answers = {vbYes};
    // Row 1 now holds whatever the reread list has there, for example carol when bob was deleted.
    // Deleting it needs only the question.
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cellCentre(g, 1, 0));
    QTest::keyClick(g, Qt::Key_Delete);
    QCOMPARE(env.boxes.size(), 1);
    QCOMPARE(env.boxes[0].style, 276);
    before.removeAt(1);
    QCOMPARE(storedUsers(), before);
}

void TestOperator::unsavedEditsAreTheTypedBoxes()
{
    TestEnv env;
    env.makeDatabase();
    frmOperator *w = shownWindow();
    QVERIFY(!w->hasUnsavedEdits());
    for (QLineEdit *box : {w->Text1, w->Text2, w->Text3}) {
        box->setFocus();
        // Typing in any single box counts as an unsaved edit.
        QTest::keyClicks(box, QStringLiteral("ab"));
        QVERIFY(w->hasUnsavedEdits());
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClick(box, Qt::Key_Space); // blanks are no name and no password
        QVERIFY(!w->hasUnsavedEdits());
        // Emptied so that the next box is tested alone.
        box->clear();
    }
    w->cmbAuthority->setCurrentIndex(3); // a right alone is nothing typed
    QVERIFY(!w->hasUnsavedEdits());

    // An added operator empties the boxes; a refused one keeps the password.
    typeOperator(w, QStringLiteral("ann"), QStringLiteral("pw"), QStringLiteral("pw"));
    // The added ann empties the boxes, so nothing is left unsaved.
    QTest::mouseClick(w->Command1, Qt::LeftButton);
    QCOMPARE(storedUsers().size(), 2);
    QVERIFY(!w->hasUnsavedEdits());
    // ANN duplicates ann despite the case. The refusal empties the name but keeps the password,
    // and that still counts as unsaved.
    typeOperator(w, QStringLiteral("ANN"), QStringLiteral("pw"), QStringLiteral("pw"));
    QTest::mouseClick(w->Command1, Qt::LeftButton);
    QCOMPARE(env.boxes.size(), 1);
    QVERIFY(w->hasUnsavedEdits());
}

void TestOperator::popupMenuAndItsState()
{
    TestEnv env;
    env.makeDatabase();
    frmOperator *w = shownWindow();
    QTableWidget *g = w->Grid1;
    // The captions and the Delete shortcut are checked as set on the actions and the grid.
    QCOMPARE(w->MnuOperate->title(), QStringLiteral("帐号操作^&C)"));
    QCOMPARE(w->MnuDelete->text(), QStringLiteral("删除帐号[&D] .."));
    QCOMPARE(w->MnuDelete->shortcut(), QKeySequence(Qt::Key_Delete));
    QCOMPARE(w->MnuAuthority->text(), QStringLiteral("返回首页[&A]..."));
    QCOMPARE(g->toolTip(), QStringLiteral("双击显示菜单!"));

    // A double click on an empty row below the list.
    QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, cellCentre(g, 2, 1));
    // The double click also moves the current row to the empty row.
    QCOMPARE(g->currentRow(), 2);
    QTRY_VERIFY(w->MnuOperate->isVisible());
    // On an empty row both actions are disabled before the menu shows.
    QVERIFY(!w->MnuDelete->isEnabled());
    QVERIFY(!w->MnuAuthority->isEnabled());
    // Opening the menu writes its status-bar text.
    QCOMPARE(LastStatusText(), QStringLiteral("帐号删除、添加操作"));
    w->MnuOperate->hide();

    // A left press on a filled row sets the state but pops nothing up; a right press pops the menu up.
    QTest::mousePress(g->viewport(), Qt::LeftButton, {}, cellCentre(g, 0, 2));
    QTest::mouseRelease(g->viewport(), Qt::LeftButton, {}, cellCentre(g, 0, 2));
    // A filled row enables both actions.
    QVERIFY(w->MnuDelete->isEnabled());
    QVERIFY(w->MnuAuthority->isEnabled());
    QVERIFY(!w->MnuOperate->isVisible());
    // Row 1 lies past the single admin row, so the right press disables delete and then pops the
    // menu up.
    QTest::mousePress(g->viewport(), Qt::RightButton, {}, cellCentre(g, 1, 0));
    QVERIFY(!w->MnuDelete->isEnabled());
    QTRY_VERIFY(w->MnuOperate->isVisible());
    w->MnuOperate->hide();
    // The release comes after the menu is hidden, so press and release stay paired.
    QTest::mouseRelease(g->viewport(), Qt::RightButton, {}, cellCentre(g, 1, 0));
    QVERIFY(env.boxes.isEmpty());
}

void TestOperator::enterMovesOnAndClosing()
{
    TestEnv env;
    env.makeDatabase();
    frmOperator *w = shownWindow();
    w->Text1->setFocus();
    QTest::keyClick(w->Text1, Qt::Key_Return);
    // Return in an empty name box keeps focus there.
    QCOMPARE(QApplication::focusWidget(), w->Text1);
    QTest::keyClicks(w->Text1, QStringLiteral("ann"));
    QTest::keyClick(w->Text1, Qt::Key_Return);
    // With a name present, Return moves on in order: name, password, repeat, right, button.
    QCOMPARE(QApplication::focusWidget(), w->Text2);
    QTest::keyClicks(w->Text2, QStringLiteral("pw"));
    QTest::keyClick(w->Text2, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), w->Text3);
    QTest::keyClicks(w->Text3, QStringLiteral("pw"));
    QTest::keyClick(w->Text3, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), w->cmbAuthority);
    QTest::keyClick(w->cmbAuthority, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), w->Command1);
    // Space presses the focused button and adds ann with the default right.
    QTest::keyClick(w->Command1, Qt::Key_Space);
    QVERIFY(env.boxes.isEmpty());
    QCOMPARE(storedUsers().value(1), (QStringList{"ann", EncodePassword("pw"), "只能添加"}));
    // After an add, focus returns to the name box for the next operator.
    QCOMPARE(QApplication::focusWidget(), w->Text1);

    // The action closes and unloads the window, and the window position is saved under
    // Operator/Left.
    w->MnuAuthority->trigger();
    QCOMPARE(LastStatusText(), QStringLiteral("返回首页"));
    QVERIFY(!frmOperator::isLoaded());
    QVERIFY(!GetSetting(ExeAppName(), "Operator", "Left").isEmpty());

    // A new instance for the second way to close, through Command2.
    w = frmOperator::instance();
    QTest::mouseClick(w->Command2, Qt::LeftButton);
    // Closing this way restores the idle status text.
    QCOMPARE(LastStatusText(), kIdleText);
    QVERIFY(!frmOperator::isLoaded());
}

QTEST_MAIN(TestOperator)
#include "tst_operator.moc"
