/*
 * Qt Test cases for program start through Main(), the login window frmLogin and the password
 * change window qixin. Each case builds a database through TestEnv, adds operators as needed and
 * opens the login, sets a password and presses its buttons. It then checks the recorded boxes,
 * failureCount(), the globals g_CurUser, g_UserRight and g_DbPath, and whether the splash took
 * over or the program ended, counted by forms::programEndCount(). The count starts at 1 and each
 * wrong password adds one; the third wrong try ends the program. Later cases store a data path
 * that every open refuses. The login then names that file at every try, counts nothing against the
 * operator and offers the local database when that one is good.
 */
#include "admin/frmLogin.h"
#include "admin/qixin.h"
#include "app/Forms.h"
#include "app/Globals.h"
#include "app/Seams.h"
#include "app/Shared.h"
#include "app/Startup.h"
#include "app/frmSplash.h"
#include "data/Database.h"
#include "data/Password.h"
#include "data/Schema.h"
#include "data/Settings.h"
#include "tests/common/TestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace tv;
using tv::test::TestEnv;

namespace {
// Appends an operator with its password encoded by EncodePassword. The login lists operators in
// table order, so the first added is at index 1 after admin.
void addOperator(const QString &name, const QString &password, const QString &right)
{
    Database db(g_DbPath, g_DbConnect);
    db.execute(QStringLiteral("INSERT INTO User (UID, PWD, 权限) VALUES (?, ?, ?)"),
               {name, EncodePassword(password), right});
}

frmLogin *openLogin(const QString &password)
{
    // Creating the window reads the operator list from the database the globals name; the password
    // is set without typing and the window is not shown.
    frmLogin *w = frmLogin::instance();
    w->txtPassword->setText(password);
    return w;
}

// What the login says at every try when it has no database to check a password against.
QString unusableText(const QString &trouble)
{
    // The trouble text, a blank line written as two CRLF pairs, then the fixed sentence.
    return trouble + QStringLiteral("\r\n\r\n") + QStringLiteral("没有可用的数据库，不能登录。");
}

QStringList boxTexts(const TestEnv &env)
{
    QStringList out;
    for (const auto &b : env.boxes)
        out << b.text;
    return out;
}
} // namespace

class TestLogin : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void mainPreparesStateAndShowsLogin();
    void twoWrongThenRight();
    void thirdWrongEndsProgramOverBothButtons();
    void trailingBlanksAndEdgeCharacters();
    void passwordChange();
    void passwordChangeMismatch();
    void noOperatorToCheck_data();
    void noOperatorToCheck();
    void everyOperatorListed();
    void firstStartTakesTheLocalFile();
    void storedFileRefused_data();
    void storedFileRefused();
    void refusedFileMendedMeanwhile();
};

void TestLogin::mainPreparesStateAndShowsLogin()
{
    TestEnv env;
    env.makeDatabase();
    QVERIFY(Main());
    QCOMPARE(g_QuoteSource, QStringLiteral("star"));
    // Main() sets the quote source to "star" by default, along with the connect string and the
    // idle flag, and shows the login.
    QCOMPARE(g_DbConnect, QStringLiteral(";UID=;PWD=plovermint"));
    QVERIFY(g_Idle);
    QVERIFY(frmLogin::isLoaded());
    QVERIFY(frmLogin::existing()->isVisible());
    QCOMPARE(frmLogin::existing()->windowTitle(), QStringLiteral("登陆窗口"));
    frmLogin *w = frmLogin::existing();
    QApplication::setActiveWindow(w);
    w->UserTxt->setFocus();
    // Backtab out of the name list still moves focus to the password; QTRY waits because the move
    // may arrive through the event loop.
    QTest::keyClick(w->UserTxt, Qt::Key_Backtab); // leaving the list, even backwards, goes to the password
    QTRY_VERIFY(w->txtPassword->hasFocus());
    forms::destroyAll();
    // A quote source saved under the shared application name is what the next Main() picks up.
    SaveSetting(kAppNameShared, QStringLiteral("frmup"), QStringLiteral("Code"), QStringLiteral("sina"));
    QVERIFY(Main());
    QCOMPARE(g_QuoteSource, QStringLiteral("sina"));
}

void TestLogin::twoWrongThenRight()
{
    TestEnv env;
    env.makeDatabase();
    frmLogin *w = openLogin(QStringLiteral("wrong"));
    QCOMPARE(w->UserTxt->currentText(), QStringLiteral("admin"));
    QTest::mouseClick(w->cmdOK, Qt::LeftButton);
    QTest::mouseClick(w->cmdOK, Qt::LeftButton);
    // The count starts at 1, so two wrong tries give 3.
    QCOMPARE(w->failureCount(), 3);
    // After a failure the whole password is selected for retyping, and the box shows one star per
    // character.
    QCOMPARE(w->txtPassword->selectedText(), QStringLiteral("wrong"));
    QCOMPARE(w->txtPassword->displayText(), QStringLiteral("*****"));
    w->txtPassword->setText(QStringLiteral("123456"));
    QTest::mouseClick(w->cmdOK, Qt::LeftButton);
    // Each wrong try shows a style 32 box titled "登录". The right password for admin closes the
    // login, loads the splash and sets the user and right.
    QCOMPARE(boxTexts(env), QStringList(2, QStringLiteral("无效的密码，再试一次！")));
    QCOMPARE(env.boxes[0].style, 32);
    QCOMPARE(env.boxes[0].title, QStringLiteral("登录"));
    QVERIFY(!frmLogin::isLoaded());
    QVERIFY(frmSplash::isLoaded());
    QCOMPARE(g_CurUser, QStringLiteral("admin"));
    QCOMPARE(g_UserRight, QStringLiteral("超级权限"));
    // The short wait lets deferred events run, proving that no program end was queued.
    QTest::qWait(10);
    QCOMPARE(forms::programEndCount(), 0); // the splash took over before the program could end
}

void TestLogin::thirdWrongEndsProgramOverBothButtons()
{
    TestEnv env;
    env.makeDatabase();
    const int ends = forms::programEndCount();
    frmLogin *w = openLogin(QStringLiteral("bad"));
    QTest::mouseClick(w->cmdOK, Qt::LeftButton);
    // Command1, the password change button, checks the password too, and a wrong one counts as a
    // failure.
    QTest::mouseClick(w->Command1, Qt::LeftButton);
    QVERIFY(frmLogin::isLoaded());
    QTest::mouseClick(w->cmdOK, Qt::LeftButton);
    QCOMPARE(boxTexts(env), (QStringList{"无效的密码，再试一次！", "无效的密码，再试一次！", "无效的密码，再试一次！",
                                         "对不起，您不能使用该系统！"}));
    // The third failure shows its own style 64 box and closes every window. The program end is
    // queued, so QTRY waits for it.
    QCOMPARE(env.boxes[3].style, 64);
    QCOMPARE(env.boxes[3].title, QStringLiteral("登录失败"));
    QVERIFY(!frmLogin::isLoaded());
    QVERIFY(!qixin::isLoaded());
    QVERIFY(!frmSplash::isLoaded());
    QTRY_COMPARE(forms::programEndCount(), ends + 1);
}

void TestLogin::trailingBlanksAndEdgeCharacters()
{
    TestEnv env;
    env.makeDatabase();
    // Blanks around the typed password do not stop a match.
    frmLogin *w = openLogin(QStringLiteral("  123456   "));
    w->cmdOK_Click();
    QVERIFY(env.boxes.isEmpty());
    // The successful login closed the window, so every window is cleared before the next one.
    forms::destroyAll();

    // "#" encodes to a blank and "*" to a single quote: both are stored and matched as they are.
    addOperator(QStringLiteral("edge"), QStringLiteral("#a*b#"), QStringLiteral("可以修改"));
    w = openLogin(QStringLiteral("#a*b#"));
    // Index 1 is the operator added after admin.
    w->UserTxt->setCurrentIndex(1);
    w->cmdOK_Click();
    QVERIFY(env.boxes.isEmpty());
    QCOMPARE(g_CurUser, QStringLiteral("edge"));
    QCOMPARE(g_UserRight, QStringLiteral("可以修改"));
}

void TestLogin::passwordChange()
{
    TestEnv env;
    env.makeDatabase();
    addOperator(QStringLiteral("second"), QStringLiteral("abc"), QStringLiteral("只能添加"));
    frmLogin *w = openLogin(QStringLiteral("wrong"));
    // One failure, so 740 can show the count is not carried through the change.
    w->cmdOK_Click(); // one failure before the change
    w->UserTxt->setCurrentIndex(1);
    w->txtPassword->setText(QStringLiteral("abc"));
    // A right password through Command1 closes the login and opens qixin for that operator.
    w->Command1_Click();
    QVERIFY(!frmLogin::isLoaded());
    QVERIFY(qixin::isLoaded());
    qixin *q = qixin::existing();
    // The two entries differ only by a trailing blank and count as the same; "xyz9" is stored.
    q->Text1->setText(QStringLiteral("xyz9 "));
    q->Text2->setText(QStringLiteral("xyz9"));
    QCOMPARE(q->Text2->displayText(), QStringLiteral("****"));
    QTest::mouseClick(q->cmdOK, Qt::LeftButton);
    QVERIFY(!qixin::isLoaded());
    QVERIFY(frmLogin::isLoaded());
    w = frmLogin::existing();
    QCOMPARE(w->failureCount(), 1);
    {
        Database db(g_DbPath, g_DbConnect);
        const RowSet users = db.openTable(QStringLiteral("User"));
        QCOMPARE(users.recordCount(), 2);
        // The changed operator keeps its place and right, and admin's password is untouched.
        QCOMPARE(users.text(1, 0), QStringLiteral("second")); // same place in the list
        QCOMPARE(users.text(1, 1), EncodePassword(QStringLiteral("xyz9")));
        QCOMPARE(users.text(1, 2), QStringLiteral("只能添加"));
        QCOMPARE(users.text(0, 1), EncodePassword(QStringLiteral("123456")));
    }
    w->UserTxt->setCurrentIndex(1);
    w->txtPassword->setText(QStringLiteral("abc"));
    w->cmdOK_Click();
    // The old password now fails and adds the second box.
    QCOMPARE(env.boxes.size(), 2); // the old password no longer matches
    w->txtPassword->setText(QStringLiteral("xyz9"));
    w->cmdOK_Click();
    QCOMPARE(env.boxes.size(), 2);
    QCOMPARE(g_UserRight, QStringLiteral("只能添加"));
    QVERIFY(frmSplash::isLoaded());
}

void TestLogin::passwordChangeMismatch()
{
    TestEnv env;
    const QString path = env.makeDatabase();
    // qixin changes the password of g_CurUser, which is set here because no login ran.
    g_CurUser = QStringLiteral("admin");
    qixin *q = qixin::instance();
    q->Text1->setText(QStringLiteral("one"));
    q->Text2->setText(QStringLiteral("two"));
    const QByteArray before = test::FileBytes(path);
    q->cmdOK_Click();
    QCOMPARE(env.boxes.size(), 1);
    // Different entries give a style 64 box, empty both boxes and keep the window open without
    // writing.
    QCOMPARE_BOX(env.boxes[0], QStringLiteral("两次口令不符，请重新再来    "), 64, QStringLiteral("口令不符"));
    QVERIFY(q->Text1->text().isEmpty() && q->Text2->text().isEmpty());
    QVERIFY(qixin::isLoaded());
    QCOMPARE(test::FileBytes(path), before);

    // A database that cannot be written: a message, nothing changed, the window stays for another try.
    g_DbPath = env.path(QStringLiteral("gone.zqd"));
    q->Text1->setText(QStringLiteral("new"));
    q->Text2->setText(QStringLiteral("new"));
    q->cmdOK_Click();
    QCOMPARE(env.boxes.size(), 2);
    QCOMPARE(env.boxes[1].style, 16);
    QVERIFY(qixin::isLoaded());
    QVERIFY(!frmLogin::isLoaded());
    // Cancel leaves qixin and brings the login back.
    q->cmdCancel_Click();
    QVERIFY(frmLogin::isLoaded());
}

void TestLogin::noOperatorToCheck_data()
{
    QTest::addColumn<bool>("emptyTable");
    QTest::newRow("empty User table") << true;
    QTest::newRow("typed name matching no operator") << false;
}

void TestLogin::noOperatorToCheck()
{
    QFETCH(bool, emptyTable);
    TestEnv env;
    env.makeDatabase();
    if (emptyTable) {
        Database db(g_DbPath, g_DbConnect);
        db.execute(QStringLiteral("DELETE FROM User"));
    }
    frmLogin *w = openLogin(emptyTable ? QString() : QStringLiteral("123456"));
    if (emptyTable) {
        // With no operators the list is empty and nothing is selected, and an empty password is
        // checked.
        QCOMPARE(w->UserTxt->count(), 0);
        QCOMPARE(w->UserTxt->currentIndex(), -1);
    } else {
        // A capitalised name matches no operator, since the stored name is "admin".
        w->UserTxt->setEditText(QStringLiteral("Admin"));
    }
    w->cmdOK_Click();
    // Either way there is one wrong-password box, the count goes to 2 and no user is set.
    QCOMPARE(boxTexts(env), QStringList{QStringLiteral("无效的密码，再试一次！")});
    QCOMPARE(w->failureCount(), 2);
    QVERIFY(g_CurUser.isEmpty());
    QVERIFY(frmLogin::isLoaded());
}

void TestLogin::everyOperatorListed()
{
    TestEnv env;
    env.makeDatabase();
    for (int i = 2; i <= 25; ++i)
        addOperator(QStringLiteral("op%1").arg(i), QStringLiteral("p%1").arg(i), QStringLiteral("可以修改"));
    frmLogin *w = openLogin(QStringLiteral("p25"));
    // Admin plus the 24 added operators are all listed, and the last one can log in.
    QCOMPARE(w->UserTxt->count(), 25);
    QCOMPARE(w->UserTxt->itemText(24), QStringLiteral("op25"));
    w->UserTxt->setCurrentIndex(24);
    w->cmdOK_Click();
    QVERIFY(env.boxes.isEmpty());
    QCOMPARE(g_CurUser, QStringLiteral("op25"));
}

void TestLogin::firstStartTakesTheLocalFile()
{
    TestEnv env;
    env.makeDatabase(); // the connect string
    // An empty stored data path with a local database present.
    SaveSetting(ExeAppName(), QStringLiteral("Data"), QStringLiteral("Path"), QString());
    const QString local = env.makeLocalDatabase();
    frmLogin *w = frmLogin::instance();
    // The login shows NetworkPathMessage once, lists the local operator and takes the local file
    // as the data path.
    QCOMPARE(boxTexts(env), QStringList{NetworkPathMessage()});
    QCOMPARE(w->UserTxt->count(), 1);
    QCOMPARE(g_DbPath, local);

    // Without a local file either, the login says which file it did not find.
    forms::destroyAll();
    env.clearBoxes();
    QVERIFY(QFile::remove(local));
    SaveSetting(ExeAppName(), QStringLiteral("Data"), QStringLiteral("Path"), QString());
    w = frmLogin::instance();
    // Without the local file, the path message comes first, then a style 16 error naming the
    // missing file.
    QCOMPARE(env.boxes.size(), 2);
    QCOMPARE_BOX(env.boxes[1], QStringLiteral("不能读取操作员名单：找不到数据库文件：") + local, 16,
                 QStringLiteral("错误"));
    QCOMPARE(w->UserTxt->count(), 0);
    w->txtPassword->setText(QStringLiteral("123456"));
    QTest::mouseClick(w->cmdOK, Qt::LeftButton);
    // A try with no database gives the unusable-database text titled "登录" and leaves the count at
    // 1.
    QCOMPARE(env.boxes.size(), 3);
    QCOMPARE_BOX(env.boxes[2], unusableText(QStringLiteral("找不到数据库文件：") + local), 16,
                 QStringLiteral("登录"));
    QCOMPARE(w->failureCount(), 1);
}

void TestLogin::storedFileRefused_data()
{
    QTest::addColumn<QString>("kind");  // of the stored file
    QTest::addColumn<QString>("local"); // the local file: "good", "refused", "none", or "stored" itself
    // The answer queued for the question about the local file; 0 queues none, since then no
    // question is asked.
    QTest::addColumn<int>("answer");
    QTest::newRow("another program's file, the local one taken") << "wal"
                                                                 << "good" << int(vbYes);
    QTest::newRow("a text file, the local one declined") << "text"
                                                         << "good" << int(vbNo);
    QTest::newRow("another password, the local one not ours either") << "password"
                                                                     << "refused" << 0;
    QTest::newRow("a damaged database, no local one") << "damaged"
                                                      << "none" << 0;
    QTest::newRow("the local file itself not ours") << "hot"
                                                    << "stored" << 0;
}

// A stored data path that every open refuses is named at the login, left as it is, and the local
// database is offered in its place when that one is good; a refused local file is never offered.
void TestLogin::storedFileRefused()
{
    QFETCH(QString, kind);
    QFETCH(QString, local);
    QFETCH(int, answer);
    TestEnv env;
    env.makeDatabase(); // the connect string
    const QString localPath = env.makeLocalDatabase();
    QString stored = env.path(QStringLiteral("share/File.zqd"));
    QVERIFY(QDir().mkpath(env.path(QStringLiteral("share"))));
    if (local == u"refused")
        test::MakeRefusedFile(QStringLiteral("text"), localPath);
    else if (local == u"none")
        QVERIFY(QFile::remove(localPath));
    // For "stored", the local path itself is the refused file, so no good local file exists.
    if (local == u"stored") {
        stored = localPath;
        QVERIFY(QFile::remove(localPath));
    }
    test::MakeRefusedFile(kind, stored);
    SaveSetting(ExeAppName(), QStringLiteral("Data"), QStringLiteral("Path"), stored);
    // Cleared so the login must resolve the data path from the stored setting.
    g_DbPath.clear();
    // The file and the files beside it, so any write or sidecar made by an open shows up.
    const QMap<QString, QByteArray> before = test::FileWithSides(stored);
    const int ends = forms::programEndCount();
    if (answer)
        env.answers << answer;

    frmLogin *w = frmLogin::instance();
    const QString trouble = test::RefusedFileText(kind, stored, false);
    QCOMPARE(env.boxes.size(), 1);
    // A good local file turns the message into a question, style 36 and titled "数据库错误"; otherwise
    // it is a plain style 16 error.
    if (local == u"good")
        QCOMPARE_BOX(env.boxes[0], UseLocalDatabaseQuestion(trouble), 36, QStringLiteral("数据库错误"));
    else
        QCOMPARE_BOX(env.boxes[0], trouble, 16, QStringLiteral("错误"));
    QCOMPARE(test::FileWithSides(stored), before);

    env.clearBoxes();
    w->show();
    w->txtPassword->setText(QStringLiteral("123456"));
    QTest::mouseClick(w->cmdOK, Qt::LeftButton);
    // Yes switches the data path to the local file, stores it in the settings and lets the right
    // password through.
    if (answer == vbYes) {
        QVERIFY(env.boxes.isEmpty());
        QVERIFY(frmSplash::isLoaded());
        QCOMPARE(g_DbPath, localPath);
        QCOMPARE(GetSetting(ExeAppName(), QStringLiteral("Data"), QStringLiteral("Path")), localPath);
    } else {
        // Nothing listed from a refused file, and the stored path stays for the next start. Every try, by
        // Enter, by the mouse or through 修改密码, names the file and counts nothing against the operator;
        // the right password never passes for a wrong one.
        QCOMPARE(w->UserTxt->count(), 0);
        QApplication::setActiveWindow(w);
        w->txtPassword->setFocus();
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(w->txtPassword, Qt::Key_Return);
        QTest::mouseClick(w->cmdOK, Qt::LeftButton);
        QTest::mouseClick(w->Command1, Qt::LeftButton);
        QCOMPARE(boxTexts(env), QStringList(6, unusableText(trouble)));
        QCOMPARE(env.boxes[0].style, 16);
        QCOMPARE(env.boxes[0].title, QStringLiteral("登录"));
        QCOMPARE(w->failureCount(), 1);
        QVERIFY(frmLogin::isLoaded());
        QVERIFY(!frmSplash::isLoaded() && !qixin::isLoaded());
        QTest::qWait(10);
        QCOMPARE(forms::programEndCount(), ends);
        QCOMPARE(g_DbPath, stored);
        QCOMPARE(GetSetting(ExeAppName(), QStringLiteral("Data"), QStringLiteral("Path")), stored);
        QCOMPARE(test::FileWithSides(stored), before);
        // Cancel ends the program, and no box is added on the way out.
        QTest::mouseClick(w->cmdCancel, Qt::LeftButton); // the way out stays open
        QVERIFY(!frmLogin::isLoaded());
        QTRY_COMPARE(forms::programEndCount(), ends + 1);
        QCOMPARE(env.boxes.size(), 6);
    }
    QCOMPARE(test::FileWithSides(stored), before);
}

// A refused file put right while the login waits (the database copied back, another workstation done
// with it) is read at the next try: the name typed meanwhile counts, and the password is checked.
void TestLogin::refusedFileMendedMeanwhile()
{
    TestEnv env;
    // The good database holds the operator "second", added at 963.
    const QString good = env.makeDatabase(QStringLiteral("good.zqd"));
    addOperator(QStringLiteral("second"), QStringLiteral("abc"), QStringLiteral("只能添加"));
    env.makeLocalDatabase();
    const QString stored = env.path(QStringLiteral("share.zqd"));
    test::MakeRefusedFile(QStringLiteral("text"), stored);
    SaveSetting(ExeAppName(), QStringLiteral("Data"), QStringLiteral("Path"), stored);
    g_DbPath.clear();
    // The local database is declined, so the login keeps the refused path.
    env.answers << vbNo;
    frmLogin *w = frmLogin::instance();
    w->show();
    QTest::keyClicks(w->UserTxt, QStringLiteral("second"));
    w->txtPassword->setText(QStringLiteral("abc"));
    QTest::mouseClick(w->cmdOK, Qt::LeftButton);
    // The first box is the question, the second the unusable text for this try.
    QCOMPARE(env.boxes.size(), 2);
    QCOMPARE(env.boxes[1].text, unusableText(test::RefusedFileText(QStringLiteral("text"), stored)));

    QVERIFY(QFile::remove(stored));
    // The refused file is replaced by a copy of the good database while the login stays open.
    QVERIFY(QFile::copy(good, stored));
    // The next try reads the mended file: no new box, "second" logs in with its right, and the
    // data path stays the stored one.
    QTest::mouseClick(w->cmdOK, Qt::LeftButton);
    QCOMPARE(env.boxes.size(), 2);
    QVERIFY(frmSplash::isLoaded());
    QCOMPARE(g_CurUser, QStringLiteral("second"));
    QCOMPARE(g_UserRight, QStringLiteral("只能添加"));
    QCOMPARE(g_DbPath, stored);
}

QTEST_MAIN(TestLogin)
#include "tst_login.moc"
