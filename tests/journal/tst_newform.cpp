/*
 * Drives the journal's new-security and modify-security dialogs against a fresh test database,
 * through their slots, focus changes, keys and mouse events. Each test checks the stored Detail
 * rows, the message boxes that TestEnv records, the focus and the globals. The helpers seed a
 * journal with two categories, show a dialog and wait until it is active, and move focus between
 * boxes so the leave-box checks run. Each dialog is a singleton reached through instance() or
 * existing(). When the manager or main window opens one modally, a zero-delay timer queued before
 * that blocking call does the work inside the modal loop.
 */
#include "app/BoxHelpers.h"
#include "app/FormHelpers.h"
#include "app/Globals.h"
#include "app/Seams.h"
#include "app/Shared.h"
#include "app/frmMain.h"
#include "data/Database.h"
#include "data/RowCheck.h"
#include "data/Settings.h"
#include "journal/Catalog.h"
#include "journal/frmManager.h"
#include "journal/frmModifyForm.h"
#include "journal/frmNewForm.h"
#include "tools/quoteserver/HttpServer.h"
#include "tools/quoteserver/QuoteService.h"
#include "tests/common/TestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

using namespace tv;
using tv::test::TestEnv;

namespace {

// Exact texts of the duplicate-code and duplicate-name warnings. Both the leave-box checks and the
// save rechecks raise them, in the new and the modify dialog alike, so the tests compare against
// these constants.
const QString kCodeTaken = QStringLiteral("重复的证券代码,请修改!");
const QString kNameTaken = QStringLiteral("重复的证券名称,请修改!");

// The stored row of a code, column by column in the dialogs' box order, then the account.
QStringList storedRow(const QString &code)
{
    // Opens its own connection on the global path and connect string, so it reads what the dialog
    // wrote rather than any state the dialog keeps.
    Database db(g_DbPath, g_DbConnect);
    // The column order is relied on elsewhere: indexes 0 to 9 match the dialogs' txtFields, and
    // index 10 is the account, read back with value(10).
    const RowSet rs = db.openQuery(QStringLiteral("SELECT 证券代码, 证券名称, 基本面, 分析评论, 目标价, 市场价格, 涨跌幅, "
                                                  "更新日期, 止损位, 买入点, 股东账号 FROM Detail WHERE 证券代码 = ?"),
                                   {code});
    QStringList out;
    // The isEmpty test makes an unknown code give an empty list, and QStringList::value then
    // yields an empty string instead of failing.
    for (int c = 0; !rs.isEmpty() && c < rs.fieldCount(); ++c)
        out << rs.text(0, c);
    return out;
}

// Only the account, name and code vary. The other fields are fixed values that
// modifyOpensWithTheSecurity later expects to find in the boxes.
void addSecurity(const QString &account, const QString &name, const QString &code)
{
    test::DbExec(QStringLiteral("INSERT INTO Detail (股东账号, 证券名称, 证券代码, 基本面, 分析评论, 目标价, 市场价格, 涨跌幅, "
                        "更新日期, 止损位, 买入点) VALUES (?, ?, ?, 'doc.txt', '看好', 12, 11, '-1.2%', '2026-12-01', "
                        "9, 9.5)"),
         {account, name, code});
}

// A股 (A000000001) with 浦发银行 600000 holding three records, and 基金 (J000000001) with 华夏成长.
void makeJournal(TestEnv &env)
{
    // makeDatabase already holds one category; opensWithEveryCategory adds twelve and counts
    // thirteen. So only the second category is inserted here.
    env.makeDatabase();
    test::DbExec(QStringLiteral("INSERT INTO Catalog (证券类别, 股东账号) VALUES ('基金', 'J000000001')"));
    addSecurity(QStringLiteral("A000000001"), QStringLiteral("浦发银行"), QStringLiteral("600000"));
    // This code is stored in lower case, which lets the "code, other case" row show that the
    // duplicate check ignores case.
    addSecurity(QStringLiteral("J000000001"), QStringLiteral("华夏成长"), QStringLiteral("k000001"));
    // These three rep rows let modifySaveReplacesTheRow show that replacing the Detail row leaves
    // the security's records in place.
    for (int i = 0; i < 3; ++i)
        test::DbExec(QStringLiteral("INSERT INTO rep (证券代码, 交易类别, 交收日期, 成交价格, 成交数量, 证券余额, 资金余额, 收支金额) "
                            "VALUES ('600000', '证券买入', '2026-03-02', 10, 100, 100, 1000, -1000)"));
}

template <class T>
T *shown()
{
    // instance() returns the dialog, creating it if needed. It is shown and activated because
    // focus checks through QApplication::focusWidget need an active window.
    T *w = T::instance();
    w->show();
    w->activateWindow();
    // This only warns rather than failing, so the later focus comparisons report what went wrong.
    if (!QTest::qWaitForWindowActive(w))
        qWarning("dialog not active");
    return w;
}

// Leaves box `from` for box `to` the way the operator does, so the leave-box checks run.
void leave(SecurityForm *w, int from, int to)
{
    // Processing events after the first focus change may run checks that close or destroy the
    // dialog. The QPointer turns that into a null test instead of a call through a dangling
    // pointer.
    QPointer<SecurityForm> self(w);
    // `from` takes focus first, so the move to `to` is a real loss of focus for `from`.
    // processEvents delivers the focus events before the caller checks anything.
    w->txtFields[from]->setFocus();
    QCoreApplication::processEvents();
    if (self)
        w->txtFields[to]->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
}

// Sets only the first boxes.size() boxes and leaves the rest as they were. Setting text marks the
// dialog unsaved, as saveStoresTheRowAndStaysOpen checks.
void fill(SecurityForm *w, const QStringList &boxes)
{
    for (int i = 0; i < boxes.size(); ++i)
        w->txtFields[i]->setText(boxes[i]);
}

} // namespace

// Each slot builds its own TestEnv and database, so no test depends on another. The slots from
// modifyOpensWithTheSecurity onward cover frmModifyForm.
class TestNewForm : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void opensWithEveryCategory();
    void opensOnTheCurrentCategory();
    void duplicatesRefusedOnLeaving_data();
    void duplicatesRefusedOnLeaving();
    void quoteRefusedOnLeaving();
    void saveStoresTheRowAndStaysOpen();
    void saveRefusals_data();
    void saveRefusals();
    void saveRechecksDuplicates();
    void closingAsksAboutUnsavedEntry_data();
    void closingAsksAboutUnsavedEntry();
    void closeDuringFetchIsDeferred();
    void lookupOnlyForLongNewCodes();
    void documentChooser();
    void keysOfTheBoxes();
    void managerAddAndLookupOpenTheDialog();

    void modifyOpensWithTheSecurity();
    void modifyDuplicateTests();
    void modifySaveReplacesTheRow();
    void modifySaveRechecksTheName();
    void modifyClosingAsks();
    void managerReloadsOrRebuildsAfterModify();
};

void TestNewForm::opensWithEveryCategory()
{
    TestEnv env;
    env.makeDatabase();
    // i runs from 2 to 13, adding twelve categories to the one already present. That gives 13
    // entries, last index 12, and index 12 maps to account X13.
    for (int i = 2; i <= 13; ++i)
        test::DbExec(QStringLiteral("INSERT INTO Catalog (证券类别, 股东账号) VALUES (?, ?)"),
             {QStringLiteral("类%1").arg(i), QStringLiteral("X%1").arg(i)});
    frmNewForm *w = frmNewForm::instance();
    QCOMPARE(w->Combo1->count(), 13);
    QCOMPARE(w->m_CatLast, 12);
    QCOMPARE(w->m_CatAccounts.value(12), QStringLiteral("X13"));
    // No current category: the second one is taken.
    QCOMPARE(w->Combo1->currentText(), QStringLiteral("类2"));
    QCOMPARE(g_CurCategory, QStringLiteral("类2"));
    QCOMPARE(w->windowTitle(), QStringLiteral("正在 [ 类2 ] 区，添加新项目"));
    // Box 7 starts filled in, while boxes 0 to 6 start empty and the dialog starts neither unsaved
    // nor added.
    QCOMPARE(w->txtFields[7]->text(), QStringLiteral("2026-12-10"));
    for (int i = 0; i <= 6; ++i)
        QVERIFY(w->txtFields[i]->text().isEmpty());
    QVERIFY(!w->m_Unsaved && !w->m_Added && !IsCloseDeferred(w));
    // lengths[i] is the typed-length limit of box i in the new dialog. Boxes 6 and 7 have the
    // limits the other way round in the modify dialog.
    const int lengths[10] = {50, 50, 100, 200, 50, 50, 25, 50, 50, 50};
    for (int i = 0; i < 10; ++i)
        QCOMPARE(TypedLengthLimit(w->txtFields[i]), lengths[i]);
    QVERIFY(w->isModal());
    QVERIFY(env.boxes.isEmpty());

    // The category last saved stays for the next security filed: a last 13th category is chosen.
    w->Combo1->setEditText(QStringLiteral("类13"));
    fill(w, {QStringLiteral("900001"), QStringLiteral("十三")});
    w->SaveAdd_Click();
    QCOMPARE(storedRow(QStringLiteral("900001")).value(10), QStringLiteral("X13"));
}

void TestNewForm::opensOnTheCurrentCategory()
{
    TestEnv env;
    env.makeDatabase();
    // A preset current category decides which entry the combo shows.
    g_CurCategory = QStringLiteral("基金");
    frmNewForm *w = frmNewForm::instance();
    QCOMPARE(w->Combo1->currentText(), QStringLiteral("基金"));
    QCOMPARE(w->windowTitle(), QStringLiteral("正在 [ 基金 ] 区，添加新项目"));
    // Closing and reopening yields a dialog that builds its combo and title afresh from the
    // current globals.
    w->close();
    // With a single category and none current, nothing is chosen.
    g_CurCategory.clear();
    // With only the one category from makeDatabase, nothing is chosen and g_CurCategory stays
    // empty.
    w = frmNewForm::instance();
    QCOMPARE(w->Combo1->currentText(), QString());
    QCOMPARE(g_CurCategory, QString());
    w->close();
    QVERIFY(env.boxes.isEmpty());
}

void TestNewForm::duplicatesRefusedOnLeaving_data()
{
    QTest::addColumn<int>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    // These rows show that the code check ignores letter case and blanks on either side.
    QTest::newRow("code") << 0 << QStringLiteral("600000") << kCodeTaken;
    QTest::newRow("code, other case") << 0 << QStringLiteral("K000001") << kCodeTaken;
    QTest::newRow("code, a blank after") << 0 << QStringLiteral("600000 ") << kCodeTaken;
    QTest::newRow("code, blanks before") << 0 << QStringLiteral("  600000") << kCodeTaken;
    QTest::newRow("name") << 1 << QStringLiteral("浦发银行") << kNameTaken;
}

void TestNewForm::duplicatesRefusedOnLeaving()
{
    QFETCH(int, box);
    QFETCH(QString, text);
    QFETCH(QString, message);
    TestEnv env;
    makeJournal(env);
    frmNewForm *w = shown<frmNewForm>();
    w->txtFields[box]->setText(text);
    // Moving toward box 3 takes focus away from box 0 or box 1, so the same call serves both the
    // code and the name rows.
    leave(w, box, 3);
    QCOMPARE(env.boxes.size(), 1);
    QCOMPARE_BOX(env.boxes[0], message, 48, QStringLiteral("警告!"));
    // A duplicate empties the box and puts focus back into it, so the operator cannot move on with
    // it.
    QVERIFY(w->txtFields[box]->text().isEmpty());
    QCOMPARE(QApplication::focusWidget(), w->txtFields[box]);
    // A new one passes.
    w->txtFields[box]->setText(QStringLiteral("60000"));
    leave(w, box, 3);
    QCOMPARE(env.boxes.size(), 1);
}

void TestNewForm::quoteRefusedOnLeaving()
{
    TestEnv env;
    makeJournal(env);
    frmNewForm *w = shown<frmNewForm>();
    // An apostrophe is refused when the box is left. Unlike a duplicate, the text is kept and only
    // the focus is returned.
    w->txtFields[3]->setText(QStringLiteral("it's"));
    leave(w, 3, 4);
    QCOMPARE(env.boxes.size(), 1);
    QCOMPARE_BOX(env.boxes[0], QStringLiteral("该项目之中有特殊字符<'>,请删除。"), 48, QStringLiteral("提示："));
    QCOMPARE(QApplication::focusWidget(), w->txtFields[3]);
    QCOMPARE(w->txtFields[3]->text(), QStringLiteral("it's"));
}

void TestNewForm::saveStoresTheRowAndStaysOpen()
{
    TestEnv env;
    makeJournal(env);
    g_CurCategory = QStringLiteral("基金");
    frmNewForm *w = frmNewForm::instance();
    QVERIFY(!w->m_Unsaved);
    // The inputs show how saving normalises. The name keeps its blanks, "8.80" becomes "8.8", the
    // non-number "abc" and the empty stop point become "0", and "1.20" becomes "1.2".
    fill(w, {QStringLiteral("k161005"), QStringLiteral(" 富国天惠 "), QStringLiteral("/docs/a.pdf"), QStringLiteral("长期"),
             QStringLiteral("8.80"), QStringLiteral("abc"), QStringLiteral("+1.5%"), QStringLiteral("2026-12-10"),
             QString(), QStringLiteral("1.20")});
    QVERIFY(w->m_Unsaved);
    w->SaveAdd_Click();
    QVERIFY(env.boxes.isEmpty());
    QCOMPARE(storedRow(QStringLiteral("k161005")),
             (QStringList{"k161005", " 富国天惠 ", "/docs/a.pdf", "长期", "8.8", "0", "+1.5%", "2026-12-10", "0",
                          "1.2", "J000000001"}));
    // Saving sets the current account to the chosen category's account.
    QCOMPARE(g_CurAccount, QStringLiteral("J000000001"));
    // After a save, boxes 0 to 6 are emptied, the date box is kept, and boxes 8 and 9 keep their
    // normalised values for the next entry.
    for (int i = 0; i <= 6; ++i)
        QVERIFY2(w->txtFields[i]->text().isEmpty(), qPrintable(QString::number(i)));
    QCOMPARE(w->txtFields[7]->text(), QStringLiteral("2026-12-10"));
    QCOMPARE(w->txtFields[8]->text(), QStringLiteral("0"));
    QCOMPARE(w->txtFields[9]->text(), QStringLiteral("1.2"));
    QCOMPARE(w->Combo1->currentText(), QStringLiteral("基金"));
    // m_Added with m_Unsaved clear is the state in which closing asks nothing.
    QVERIFY(!w->m_Unsaved && w->m_Added);
    QVERIFY(frmNewForm::isLoaded());
    // Closing now asks nothing.
    w->ExitB_Click();
    QVERIFY(!frmNewForm::isLoaded());
    QVERIFY(env.boxes.isEmpty());
    QCOMPARE(LastStatusText(), kIdleText);
}

void TestNewForm::saveRefusals_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("style");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("account"); // the category's account is taken before the boxes are tested
    // Blank code and blank name both select A股 first, so the account becomes A000000001 before the
    // box test refuses the save.
    QTest::newRow("blank code") << QStringLiteral("  ") << QStringLiteral("新股") << QStringLiteral("A股")
                                << QStringLiteral("证券代码不能空，且不能重复,不能保存!") << 64
                                << QStringLiteral("证券代码有错误") << QStringLiteral("txtFields_0")
                                << QStringLiteral("A000000001");
    QTest::newRow("blank name") << QStringLiteral("600001") << QStringLiteral(" ") << QStringLiteral("A股")
                                << QStringLiteral("证券名称不能空，且不能重复   ") << 64
                                << QStringLiteral("证券名称有错误") << QStringLiteral("txtFields_1")
                                << QStringLiteral("A000000001");
    // A typed category that is none of the list would file the security under some other account.
    QTest::newRow("unknown category") << QStringLiteral("600001") << QStringLiteral("新股") << QStringLiteral("港股")
                                      << QStringLiteral("没有这个证券类别，请从列表中选择证券类别!") << 48
                                      << QStringLiteral("证券类别有错误") << QStringLiteral("Combo1")
                                      << QStringLiteral("J000000001");
}

void TestNewForm::saveRefusals()
{
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(QString, category);
    QFETCH(QString, message);
    QFETCH(int, style);
    QFETCH(QString, title);
    QFETCH(QString, focus);
    QFETCH(QString, account);
    TestEnv env;
    makeJournal(env);
    // The preset account differs from A股's, which lets the account column tell whether the
    // category lookup ran.
    g_CurAccount = QStringLiteral("J000000001");
    frmNewForm *w = shown<frmNewForm>();
    w->Combo1->setEditText(category);
    fill(w, {code, name});
    w->SaveAdd_Click();
    QCOMPARE(env.boxes.size(), 1);
    QCOMPARE_BOX(env.boxes[0], message, style, title);
    // No refused save may leave a row under the new code or name.
    QCOMPARE(test::DbCount(QStringLiteral("SELECT count(*) FROM Detail WHERE 证券名称 = '新股' OR 证券代码 = '600001'")), 0);
    // Focus is compared by object name so one column can name a text box or the combo.
    QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    QCOMPARE(g_CurAccount, account);
    // A refused save keeps the entry pending, so closing would still ask about it.
    QVERIFY(w->m_Unsaved && !w->m_Added);
}

void TestNewForm::saveRechecksDuplicates()
{
    TestEnv env;
    makeJournal(env);
    frmNewForm *w = shown<frmNewForm>();
    w->Combo1->setEditText(QStringLiteral("A股"));
    // Boxes filled without leaving them (or another workstation stored the security meanwhile).
    fill(w, {QStringLiteral("600000"), QStringLiteral("新名字")});
    w->SaveAdd_Click();
    // The second attempt uses a free code but a name stored under the other category. The name
    // check therefore spans all categories.
    fill(w, {QStringLiteral("600009"), QStringLiteral("华夏成长")});
    w->SaveAdd_Click();
    QCOMPARE(env.boxes.size(), 2);
    QCOMPARE_BOX(env.boxes[0], kCodeTaken, 48, QStringLiteral("警告!"));
    QCOMPARE_BOX(env.boxes[1], kNameTaken, 48, QStringLiteral("警告!"));
    QCOMPARE(QApplication::focusWidget(), w->txtFields[1]);
    QCOMPARE(test::DbCount(QStringLiteral("SELECT count(*) FROM Detail WHERE 证券代码 IN ('600000', '600009')")), 1);
    QCOMPARE(test::DbCount(QStringLiteral("SELECT count(*) FROM Detail WHERE 证券名称 IN ('新名字', '华夏成长')")), 1);
    QVERIFY(!w->m_Added);

    // Calls AddSecurity directly without the dialog. The first call saves. Repeating it reports
    // CodeTaken although both code and name are taken, so the code is tested first. A new code
    // with the same name then gives NameTaken.
    Database db(g_DbPath, g_DbConnect);
    SecurityRow row;
    row.boxes = {QStringLiteral("600009"), QStringLiteral("新名字")};
    row.account = QStringLiteral("A000000001");
    QCOMPARE(AddSecurity(db, row), SecurityOutcome::Saved);
    QCOMPARE(AddSecurity(db, row), SecurityOutcome::CodeTaken);
    row.boxes[0] = QStringLiteral("600010");
    QCOMPARE(AddSecurity(db, row), SecurityOutcome::NameTaken);
}

void TestNewForm::closingAsksAboutUnsavedEntry_data()
{
    QTest::addColumn<int>("answer");
    // Each answer is queued in env.answers and consumed by the next message box that asks a
    // question.
    QTest::newRow("yes saves") << int(vbYes);
    QTest::newRow("no discards") << int(vbNo);
}

void TestNewForm::closingAsksAboutUnsavedEntry()
{
    QFETCH(int, answer);
    TestEnv env;
    makeJournal(env);
    // An empty name opens the manager with no security loaded, so the test can watch its tree gain
    // the new node.
    frmManager *manager = test::OpenManager(QString());
    g_CurCategory = QStringLiteral("A股");
    frmNewForm *w = frmNewForm::instance();
    fill(w, {QStringLiteral("600036"), QStringLiteral("招商银行")});
    // The answer must be queued before close(), which asks synchronously.
    env.answers << answer;
    // close() is the close box, not the exit button, and it runs the same unsaved-entry question.
    w->close();
    QVERIFY(!frmNewForm::isLoaded());
    QCOMPARE(env.boxes.size(), 1);
    QCOMPARE_BOX(env.boxes[0], QStringLiteral("有添加记录，需要保存码？(Y/N)"), 36, QStringLiteral("未保存"));
    const bool saved = answer == vbYes;
    QCOMPARE(test::DbCount(QStringLiteral("SELECT count(*) FROM Detail WHERE 证券代码 = '600036'")), saved ? 1 : 0);
    // The manager's tree shows the new security once it is stored.
    QCOMPARE(manager->securityNode(QStringLiteral("招商银行")) != nullptr, saved);

    // A refused save at closing shows its message and the dialog closes all the same.
    env.clearBoxes();
    w = frmNewForm::instance();
    // The code is filled but the name is empty, so answering yes leads to a save that is refused.
    fill(w, {QStringLiteral("600037"), QString()});
    env.answers << vbYes;
    w->close();
    QVERIFY(!frmNewForm::isLoaded());
    // The first box is the question and the second is the refusal. The dialog is gone all the same
    // and nothing is stored.
    QCOMPARE(env.boxes.size(), 2);
    QCOMPARE(env.boxes[1].text, QStringLiteral("证券名称不能空，且不能重复   "));
    QCOMPARE(test::DbCount(QStringLiteral("SELECT count(*) FROM Detail WHERE 证券代码 = '600037'")), 0);
}

void TestNewForm::closeDuringFetchIsDeferred()
{
    TestEnv env;
    makeJournal(env);
    frmNewForm *w = shown<frmNewForm>();
    {
        IdleGuard fetch; // a quote fetch is running
        // While the guard lives, the exit button only records the close and the dialog stays
        // visible.
        w->ExitB_Click();
        QVERIFY(frmNewForm::isLoaded() && w->isVisible());
        QVERIFY(IsCloseDeferred(w));
        w->close(); // the close box
        QVERIFY(frmNewForm::isLoaded());
        fill(w, {QStringLiteral("600036"), QStringLiteral("招商银行")});
        leave(w, 0, 1); // no lookup while the fetch runs
        QVERIFY(frmNewForm::isLoaded());
    }
    // Once the fetch has returned, the recorded close is carried out, once.
    env.answers << vbNo;
    QTRY_VERIFY(!frmNewForm::isLoaded());
    QCOMPARE(env.boxes.size(), 1);
    QCOMPARE(env.boxes[0].text, QStringLiteral("有添加记录，需要保存码？(Y/N)"));
}

void TestNewForm::lookupOnlyForLongNewCodes()
{
    TestEnv env;
    makeJournal(env);
    test::HttpServer server;
    // ServeQuotes must succeed, or lookups would not reach this server and the request counts
    // below would say nothing.
    QVERIFY(test::ServeQuotes(server));
    test::QuoteBook book;
    // The quote book entry gives the code, name, price, an empty field and the change. The dialog
    // fills the name box and box 5 from it.
    book.stocks.insert("600036", {"600036", "招商银行", "10.50", {}, "1.00%"});
    server.setHandler(test::QuoteHandler(book));
    frmNewForm *w = shown<frmNewForm>();
    SetStatusText(QString());
    // Five characters start no request and leave the status text untouched.
    w->txtFields[0]->setText(QStringLiteral("60003"));
    leave(w, 0, 1);
    QCOMPARE(LastStatusText(), QString());
    QCOMPARE(server.requestCount(), 0);
    w->txtFields[0]->setText(QStringLiteral("600036"));
    // A six-character code not yet stored starts one request. The status bar shows the query text,
    // and price "10.50" arrives in box 5 as "10.5".
    leave(w, 0, 1);
    QCOMPARE(LastStatusText(), QStringLiteral("查询股票"));
    QCOMPARE(server.requestCount(), 1);
    QCOMPARE(w->txtFields[1]->text(), QStringLiteral("招商银行")); // filled from the quote
    QCOMPARE(w->txtFields[5]->text(), QStringLiteral("10.5"));
    // The blanks around a code typed are not asked for.
    w->txtFields[0]->setText(QStringLiteral("600036 "));
    leave(w, 0, 1);
    QCOMPARE(server.requestCount(), 2);
    QVERIFY2(!server.requests().last().path.contains("%20") && server.requests().last().path.contains("600036"),
             server.requests().last().path.constData());
    QVERIFY(g_Idle); // given back after the fetch
    // During another fetch no second one is started, and the busy state is left to its owner.
    g_Idle = false;
    leave(w, 0, 1);
    QVERIFY(!g_Idle);
    g_Idle = true;
    // A stored code is emptied before any lookup.
    SetStatusText(QString());
    // A stored code is refused and emptied by the duplicate check before any lookup, so the status
    // text stays empty.
    w->txtFields[0]->setText(QStringLiteral("600000"));
    leave(w, 0, 1);
    QCOMPARE(LastStatusText(), QString());
    QVERIFY(w->txtFields[0]->text().isEmpty());
}

void TestNewForm::documentChooser()
{
    TestEnv env;
    makeJournal(env);
    // The Config/Add setting holds the last chosen document and gives the chooser its starting
    // path.
    SaveSetting(ExeAppName(), QStringLiteral("Config"), QStringLiteral("Add"), QStringLiteral("/old/b.doc"));
    QStringList asked;
    QString answer = QStringLiteral("/docs/report.pdf");
    // Replaces the file dialog. Each call appends the caption and the start path, so asked.size()
    // divided by two counts the openings. The call returns the current `answer`, where empty means
    // cancelled.
    seams::openFile = [&](QWidget *, const QString &caption, const QString &dir, const QString &) {
        asked << caption << dir;
        return answer;
    };
    frmNewForm *w = shown<frmNewForm>();
    w->picEditFile_Click();
    QCOMPARE(asked, (QStringList{"请选择文件", "/old/b.doc"}));
    QCOMPARE(w->txtFields[2]->text(), QStringLiteral("/docs/report.pdf"));
    // A chosen file is written back to the setting and focus moves on to box 3.
    QCOMPARE(GetSetting(ExeAppName(), QStringLiteral("Config"), QStringLiteral("Add")), QStringLiteral("/docs/report.pdf"));
    QCOMPARE(QApplication::focusWidget(), w->txtFields[3]);
    // Cancelled: the focus goes to the document box when it holds something.
    answer.clear();
    w->picEditFile_Click();
    QCOMPARE(QApplication::focusWidget(), w->txtFields[2]);
    // With box 2 cleared, a double-click opens the chooser a third time, and a cancel now moves
    // focus to box 3.
    w->txtFields[2]->clear();
    QTest::mouseDClick(w->txtFields[2], Qt::LeftButton);
    QCOMPARE(asked.size(), 6);
    QCOMPARE(QApplication::focusWidget(), w->txtFields[3]);
    // Enter in the name box opens it too.
    w->txtFields[1]->setFocus();
    // Return in the name box opens the chooser, the fourth opening.
    QTest::keyClick(w->txtFields[1], Qt::Key_Return);
    QCOMPARE(asked.size(), 8);
    QVERIFY(env.boxes.isEmpty());

    // The picture button's frame: a press swaps the top and bottom lines only; the release opens it.
    const auto colours = [w] {
        QStringList out;
        for (QFrame *line : {w->lLeft, w->lTop, w->lRight, w->lBottom})
            out << line->palette().color(QPalette::WindowText).name();
        return out;
    };
    QCOMPARE(colours(), (QStringList{"#808080", "#ffffff", "#ffffff", "#808080"}));
    // A press swaps only the top and bottom colours. The release restores them and opens the
    // chooser, the fifth opening, which makes asked 10 entries long.
    QTest::mousePress(w->picEditFile, Qt::LeftButton);
    QCOMPARE(colours(), (QStringList{"#808080", "#808080", "#ffffff", "#ffffff"}));
    QTest::mouseRelease(w->picEditFile, Qt::LeftButton);
    QCOMPARE(colours(), (QStringList{"#808080", "#ffffff", "#ffffff", "#808080"}));
    QCOMPARE(asked.size(), 10);
}

void TestNewForm::keysOfTheBoxes()
{
    TestEnv env;
    makeJournal(env);
    frmNewForm *w = shown<frmNewForm>();
    w->txtFields[0]->setFocus();
    // Return in the code box moves focus to the name box.
    QTest::keyClicks(w->txtFields[0], QStringLiteral("12345"));
    QTest::keyClick(w->txtFields[0], Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), w->txtFields[1]);
    // The numeric boxes drop letters, a second dot and the minus sign: "1a2.3.-4" keeps 1, 2, the
    // first dot, 3 and 4, giving "12.34".
    for (int i : {4, 5, 8, 9}) {
        w->txtFields[i]->setFocus();
        QTest::keyClicks(w->txtFields[i], QStringLiteral("1a2.3.-4"));
        QCOMPARE(w->txtFields[i]->text(), QStringLiteral("12.34"));
    }
    // The change box accepts a minus sign and a percent sign, which the numeric boxes refuse.
    w->txtFields[6]->setFocus();
    QTest::keyClicks(w->txtFields[6], QStringLiteral("-1.5%"));
    QCOMPARE(w->txtFields[6]->text(), QStringLiteral("-1.5%"));
    // Tab order after box 4 runs over the stop and buy points.
    w->txtFields[4]->setFocus();
    // Tab order jumps from box 4 to box 8.
    QTest::keyClick(w->txtFields[4], Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), w->txtFields[8]);
    // Entering colours a box and selects its text.
    QCOMPARE(w->txtFields[8]->palette().color(QPalette::Base), QColor(0xFF, 0xC0, 0xC0));
    // The selection is checked only after pending events have run.
    QCoreApplication::processEvents();
    QCOMPARE(w->txtFields[8]->selectedText(), QStringLiteral("12.34"));
    // The box just left returns to white.
    QCOMPARE(w->txtFields[4]->palette().color(QPalette::Base), QColor(0xFF, 0xFF, 0xFF));
}

void TestNewForm::managerAddAndLookupOpenTheDialog()
{
    TestEnv env;
    makeJournal(env);
    frmManager *manager = test::OpenManager(QStringLiteral("浦发银行"));
    bool seen = false;
    // Queued before offerNewSecurity, which blocks while the dialog is modal, so the lambda runs
    // inside that modal loop. `seen` records that the dialog was modal, visible and prefilled with
    // the offered code. If there is no dialog, the lambda returns without touching it.
    QTimer::singleShot(0, [&] {
        frmNewForm *w = frmNewForm::existing();
        seen = w && w->isModal() && w->isVisible() && w->txtFields[0]->text() == QLatin1String("600099");
        if (!w)
            return;
        w->txtFields[1]->setText(QStringLiteral("新股"));
        w->SaveAdd_Click();
        w->ExitB_Click();
    });
    manager->offerNewSecurity(QStringLiteral("600099"));
    QVERIFY(seen);
    QVERIFY(!frmNewForm::isLoaded());
    // The new security is filed under the category of the manager's loaded security.
    QCOMPARE(storedRow(QStringLiteral("600099")).value(10), QStringLiteral("A000000001"));
    QVERIFY(manager->securityNode(QStringLiteral("新股")));

    // The toolbar key "Content" opens it from the main window.
    seen = false;
    QTimer::singleShot(0, [&] {
        seen = frmNewForm::isLoaded() && frmNewForm::existing()->isVisible();
        if (seen)
            frmNewForm::existing()->ExitB_Click();
    });
    // The main window's "Content" key opens the same dialog, which the queued lambda closes.
    frmMain::instance()->Toolbar1_ButtonClick(QStringLiteral("Content"));
    QVERIFY(seen);
    QVERIFY(!frmNewForm::isLoaded());
}

void TestNewForm::modifyOpensWithTheSecurity()
{
    TestEnv env;
    makeJournal(env);
    test::OpenManager(QStringLiteral("浦发银行"));
    // instance() opens on the security that the manager has loaded.
    frmModifyForm *w = frmModifyForm::instance();
    QCOMPARE(w->windowTitle(), QStringLiteral("正在 [ A股 ] 区，修改 [ 浦发银行 ] 证券"));
    QStringList boxes;
    for (QLineEdit *box : w->txtFields)
        boxes << box->text();
    // The boxes follow storedRow's column order. The date box differs from the stored value, and
    // the save below writes the shown date back.
    QCOMPARE(boxes, (QStringList{"600000", "浦发银行", "doc.txt", "看好", "12", "11", "-1.2%", "2026-12-10", "9", "9.5"}));
    QCOMPARE(w->Combo1->currentText(), QStringLiteral("A股"));
    // The code cannot be edited in this dialog and is shown on grey.
    QVERIFY(w->txtFields[0]->isReadOnly());
    QCOMPARE(w->txtFields[0]->palette().color(QPalette::Base), QColor(0xE0, 0xE0, 0xE0));
    // Boxes 6 and 7 have the opposite length limits to the new dialog's.
    QCOMPARE(TypedLengthLimit(w->txtFields[6]), 50);
    QCOMPARE(TypedLengthLimit(w->txtFields[7]), 25);
    QCOMPARE(w->Label1->text(), QStringLiteral("==>>禁止修改!"));
    QVERIFY(!w->m_Unsaved);
    // The label answers a click with a notice. value(0) gives an empty record if no box was shown.
    w->Label1_Click();
    QCOMPARE_BOX(env.boxes.value(0), QStringLiteral("此项不能修改，请注意！"), 64, QStringLiteral("提示:"));
    // Enter moves on from the read-only code box.
    w->show();
    QVERIFY(QTest::qWaitForWindowActive(w));
    w->txtFields[0]->setFocus();
    QTest::keyClick(w->txtFields[0], Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), w->txtFields[1]);
    QCOMPARE(w->txtFields[0]->palette().color(QPalette::Base), QColor(0xE0, 0xE0, 0xE0));
    // Opening and saving without an edit rewrites the row with today's date and asks nothing.
    env.clearBoxes();
    // Saving with no edit closes the dialog without a question. A count of one shows the row was
    // replaced, not duplicated.
    w->SaveAdd_Click();
    QVERIFY(env.boxes.isEmpty());
    QVERIFY(!frmModifyForm::isLoaded());
    QCOMPARE(storedRow(QStringLiteral("600000")),
             (QStringList{"600000", "浦发银行", "doc.txt", "看好", "12", "11", "-1.2%", "2026-12-10", "9", "9.5",
                          "A000000001"}));
    QCOMPARE(test::DbCount(QStringLiteral("SELECT count(*) FROM Detail WHERE 证券代码 = '600000'")), 1);
}

void TestNewForm::modifyDuplicateTests()
{
    TestEnv env;
    makeJournal(env);
    test::OpenManager(QStringLiteral("浦发银行"));
    frmModifyForm *w = shown<frmModifyForm>();
    // Its own name and code pass.
    leave(w, 1, 2);
    leave(w, 0, 2);
    QVERIFY(env.boxes.isEmpty());
    // Another security's name is refused; the comparison with its own name is exact.
    w->txtFields[1]->setText(QStringLiteral("华夏成长"));
    leave(w, 1, 2);
    QCOMPARE(env.boxes.size(), 1);
    QCOMPARE_BOX(env.boxes[0], kNameTaken, 48, QStringLiteral("警告!"));
    QVERIFY(w->txtFields[1]->text().isEmpty());
    QCOMPARE(QApplication::focusWidget(), w->txtFields[1]);
    // A prefix of its own name passes, so the own-name test is an exact comparison, not a prefix
    // match.
    w->txtFields[1]->setText(QStringLiteral("浦发"));
    leave(w, 1, 2);
    QCOMPARE(env.boxes.size(), 1);
}

void TestNewForm::modifySaveReplacesTheRow()
{
    TestEnv env;
    makeJournal(env);
    frmManager *manager = test::OpenManager(QStringLiteral("浦发银行"));
    frmModifyForm *w = frmModifyForm::instance();
    // Renames, changes the target price, clears the stop point, which is stored as "0", and moves
    // the security to the other category's account.
    w->txtFields[1]->setText(QStringLiteral("浦发"));
    w->txtFields[4]->setText(QStringLiteral("8.80"));
    w->txtFields[8]->clear();
    w->Combo1->setEditText(QStringLiteral("基金"));
    w->SaveAdd_Click();
    QVERIFY(env.boxes.isEmpty());
    QVERIFY(!frmModifyForm::isLoaded());
    QCOMPARE(storedRow(QStringLiteral("600000")),
             (QStringList{"600000", "浦发", "doc.txt", "看好", "8.8", "11", "-1.2%", "2026-12-10", "0", "9.5",
                          "J000000001"}));
    QCOMPARE(test::DbCount(QStringLiteral("SELECT count(*) FROM Detail WHERE 证券代码 = '600000'")), 1);
    // The three rep records survive the replace of the Detail row.
    QCOMPARE(test::DbCount(QStringLiteral("SELECT count(*) FROM rep WHERE 证券代码 = '600000'")), 3);
    // The manager's caption follows the new name.
    QCOMPARE(manager->lblFileCaption->text(), QStringLiteral("浦发"));
    QCOMPARE(g_CurAccount, QStringLiteral("J000000001"));
    QCOMPARE(LastStatusText(), kIdleText);

    // Refusals come name first, then code, then an unknown category.
    w = frmModifyForm::instance();
    // With the code cleared and the name blank, the name is refused first. The code message's text
    // differs from the new dialog's.
    w->txtFields[0]->clear();
    w->txtFields[1]->setText(QStringLiteral(" "));
    w->SaveAdd_Click();
    QCOMPARE_BOX(env.boxes.value(0), QStringLiteral("证券名称不能空，且不能重复   "), 64, QStringLiteral("证券名称有错误"));
    w->txtFields[1]->setText(QStringLiteral("浦发"));
    w->SaveAdd_Click();
    QCOMPARE_BOX(env.boxes.value(1), QStringLiteral("证券代码不能空 ，且不能重复  "), 64, QStringLiteral("证券代码有错误"));
    // The third refusal is the unknown category. The dialog stays open and the stored name is
    // unchanged.
    w->Combo1->setEditText(QStringLiteral("港股"));
    w->SaveAdd_Click();
    QCOMPARE(env.boxes.value(2).title, QStringLiteral("证券类别有错误"));
    QVERIFY(frmModifyForm::isLoaded());
    QCOMPARE(storedRow(QStringLiteral("600000")).value(1), QStringLiteral("浦发"));
}

void TestNewForm::modifySaveRechecksTheName()
{
    TestEnv env;
    makeJournal(env);
    test::OpenManager(QStringLiteral("浦发银行"));
    frmModifyForm *w = frmModifyForm::instance();
    w->txtFields[1]->setText(QStringLiteral("华夏成长")); // never left, so not yet tested
    w->SaveAdd_Click();
    QCOMPARE(env.boxes.size(), 1);
    QCOMPARE_BOX(env.boxes[0], kNameTaken, 48, QStringLiteral("警告!"));
    QVERIFY(frmModifyForm::isLoaded());
    QCOMPARE(test::DbCount(QStringLiteral("SELECT count(*) FROM Detail WHERE 证券名称 = '华夏成长'")), 1);
    QCOMPARE(storedRow(QStringLiteral("600000")).value(1), QStringLiteral("浦发银行"));

    // ReplaceSecurity takes the row as read. read() rereads it before each call so every call
    // starts from the current stored state.
    Database db(g_DbPath, g_DbConnect);
    const auto read = [&db] {
        return ReadRowAsRead(db, QStringLiteral("Detail"), {QStringLiteral("证券代码")}, {QStringLiteral("600000")});
    };
    SecurityRow row;
    row.boxes = {QStringLiteral("600000"), QStringLiteral("浦发银行")};
    row.account = QStringLiteral("A000000001");
    QCOMPARE(ReplaceSecurity(db, read(), row), SecurityOutcome::Saved);
    row.boxes[0] = QStringLiteral("k000001");
    // Changing the code to another security's code gives CodeTaken.
    QCOMPARE(ReplaceSecurity(db, read(), row), SecurityOutcome::CodeTaken);
    // A failed insert after the delete leaves the row where it was.
    test::DbExec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Detail BEGIN SELECT RAISE(ABORT, 'full'); END"));
    row.boxes = {QStringLiteral("600000"), QStringLiteral("浦发")};
    QVERIFY_THROWS_EXCEPTION(DbError, ReplaceSecurity(db, read(), row));
    QCOMPARE(storedRow(QStringLiteral("600000")).value(1), QStringLiteral("浦发银行"));
}

void TestNewForm::modifyClosingAsks()
{
    TestEnv env;
    makeJournal(env);
    test::OpenManager(QStringLiteral("浦发银行"));
    // Answers no, then yes. Each round opens a fresh dialog and edits the target price in box 4.
    for (int answer : {int(vbNo), int(vbYes)}) {
        env.clearBoxes();
        frmModifyForm *w = frmModifyForm::instance();
        w->txtFields[4]->setText(QStringLiteral("20"));
        env.answers << answer;
        w->ExitB_Click();
        QVERIFY(!frmModifyForm::isLoaded());
        QCOMPARE(env.boxes.size(), 1);
        QCOMPARE_BOX(env.boxes[0], QStringLiteral("有修改记录，需要保存码？(Y/N)"), 36, QStringLiteral("未保存"));
        QCOMPARE(storedRow(QStringLiteral("600000")).value(4), answer == vbYes ? QStringLiteral("20") : QStringLiteral("12"));
    }
    // Closing also writes the Modify/Left setting checked here.
    QCOMPARE(GetSetting(ExeAppName(), QStringLiteral("Modify"), QStringLiteral("Left")), QStringLiteral("0"));
}

void TestNewForm::managerReloadsOrRebuildsAfterModify()
{
    TestEnv env;
    makeJournal(env);
    frmManager *manager = test::OpenManager(QStringLiteral("浦发银行"));
    // Name and category kept: the security is reloaded in place.
    QTimer::singleShot(0, [] {
        frmModifyForm *w = frmModifyForm::existing();
        w->txtFields[4]->setText(QStringLiteral("13.5"));
        w->SaveAdd_Click();
    });
    manager->MnuModifyFile_Click();
    QVERIFY(!frmModifyForm::isLoaded());
    // The manager's box 3 shows the target price that the dialog holds in box 4.
    QCOMPARE(manager->txtFields[3]->text(), QStringLiteral("13.5"));
    // A kept m_LoadedName means the security was reloaded in place. After a rebuild it is empty.
    QCOMPARE(manager->m_LoadedName, QStringLiteral("浦发银行"));
    QCOMPARE(manager->txtFields[7]->text(), QStringLiteral("2026-12-10"));

    // A new name: the tree is rebuilt and shows it.
    QTimer::singleShot(0, [] {
        frmModifyForm *w = frmModifyForm::existing();
        w->txtFields[1]->setText(QStringLiteral("浦发"));
        w->SaveAdd_Click();
    });
    manager->MnuModifyFile_Click();
    QVERIFY(manager->m_LoadedName.isEmpty());
    QVERIFY(manager->securityNode(QStringLiteral("浦发")));
    QVERIFY(!manager->securityNode(QStringLiteral("浦发银行")));

    // Another category: rebuilt under the new one.
    manager->TreeView_NodeClick(manager->securityNode(QStringLiteral("浦发")));
    QTimer::singleShot(0, [] {
        frmModifyForm *w = frmModifyForm::existing();
        w->Combo1->setEditText(QStringLiteral("基金"));
        w->SaveAdd_Click();
    });
    manager->MnuModifyFile_Click();
    QVERIFY(manager->m_LoadedName.isEmpty());
    // The node now hangs under the category node keyed by the other account.
    QCOMPARE(manager->securityNode(QStringLiteral("浦发"))->parent(),
             manager->categoryNode(QStringLiteral("J000000001")));
    QVERIFY(env.boxes.isEmpty());
}

// The moc include is needed because TestNewForm is declared with Q_OBJECT in this .cpp.
QTEST_MAIN(TestNewForm)
#include "tst_newform.moc"
