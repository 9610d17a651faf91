// The rules every window shares for keys and typed text: Enter on a focused button, a default button,
// and the number boxes.

#include "admin/ConfigForm.h"
#include "admin/NetData.h"
#include "admin/qixda.h"
#include "admin/frmOperator.h"
#include "app/Globals.h"
#include "app/Seams.h"
#include "app/frmMain.h"
#include "data/Database.h"
#include "journal/frmCatalog.h"
#include "journal/frmManager.h"
#include "journal/frmModifyForm.h"
#include "journal/frmNewForm.h"
#include "journal/modqix.h"
#include "reports/Frmbook.h"
#include "reports/frmSearchForm.h"
#include "tests/common/TestSupport.h"

#include <QApplication>
#include <QFrame>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <vector>

using namespace tv;
using tv::test::TestEnv;

namespace {

// 浦发银行 in the starter category with one purchase, loaded in the manager window.
frmManager *openJournal(TestEnv &env)
{
    // makeDatabase creates the file and sets g_DbPath and g_DbConnect, which DbExec opens, so it
    // must come before the inserts; the user globals are set before the manager opens.
    env.makeDatabase();
    g_CurUser = QStringLiteral("admin");
    g_UserRight = QStringLiteral("超级权限");
    // The security row and the single purchase row below share the code 600000, tying the trade to
    // the security that OpenManager then selects by name.
    test::DbExec(QStringLiteral("INSERT INTO Detail (股东账号, 证券名称, 证券代码, 基本面, 分析评论, 目标价, 市场价格, 涨跌幅, "
                                "更新日期, 止损位, 买入点) VALUES ('A000000001', '浦发银行', '600000', '', '', 12, 11, "
                                "'', '2026-12-09', 9, 9.5)"));
    test::DbExec(QStringLiteral("INSERT INTO rep (证券代码, 交易类别, 交收日期, 成交价格, 成交数量, 证券余额, 成交金额, 资金余额, "
                                "收支金额) VALUES ('600000', '证券买入', '2026-03-02', 10, 100, 100, 1000, 9000, -1000)"));
    // OpenManager shows the main window, presses its Manager toolbar button and clicks the named
    // security's node; it gives null if no manager was opened.
    return test::OpenManager(QStringLiteral("浦发银行"));
}

// The window a row names, opened and made ready for its button: the window holding the controls.
QWidget *openWindow(const QString &name, TestEnv &env)
{
    // Windows outside the journal need only an empty database; for operators Text1 is filled
    // before any button is pressed.
    if (name == QLatin1String("operators")) {
        env.makeDatabase();
        frmOperator *w = frmOperator::instance();
        w->Text1->setText(QStringLiteral("ann"));
        return w;
    }
    if (name == QLatin1String("company")) {
        env.makeDatabase();
        return ConfigForm::instance();
    }
    if (name == QLatin1String("backup")) {
        env.makeDatabase();
        qixda *w = qixda::instance();
        // The backup path box gets the test environment's own folder.
        w->findChild<QLineEdit *>(QStringLiteral("NetDataPath"))->setText(env.dir());
        return w;
    }
    if (name == QLatin1String("data path")) {
        env.makeDatabase();
        return NetData::instance();
    }
    // Every name from here on opens the journal first, and a name matched by no branch below falls
    // through to the catalog window, as "categories" does.
    frmManager *manager = openJournal(env);
    if (name == QLatin1String("entry panel")) {
        // The entry panel lives inside the manager, so the manager itself is returned after
        // munaddqix_Click.
        manager->munaddqix_Click();
        return manager;
    }
    // These three windows are looked up through instance() once the manager and its security are
    // loaded.
    if (name == QLatin1String("add security"))
        return frmNewForm::instance();
    if (name == QLatin1String("modify security"))
        return frmModifyForm::instance();
    if (name == QLatin1String("record edit"))
        return modqix::instance();
    frmCatalog *w = frmCatalog::instance();
    if (name == QLatin1String("trade modes")) {
        // Trade modes: the A股 category is selected, AddB1_Click starts a new mode and its first
        // box gets a name.
        w->ListView1_ItemClick(w->categoryItem(QStringLiteral("A股")));
        w->AddB1_Click();
        w->Text1[0]->setText(QStringLiteral("配股缴款"));
    } else if (name == QLatin1String("categories, adding")) {
        // Adding a category: AddB_Click starts the new row and both boxes are filled, the state in
        // which Enter in the name box saves it.
        w->AddB_Click();
        w->NewTypeName->setText(QStringLiteral("债券"));
        w->Text2->setText(QStringLiteral("Z000000001"));
    }
    return w;
}

// Key clicks and focus act as on a desktop only once the top-level window is shown and active, so
// each test waits for that before it sets any focus.
void activate(QWidget *w)
{
    w->window()->show();
    QApplication::setActiveWindow(w->window());
    QVERIFY(QTest::qWaitForWindowActive(w->window()));
}

} // namespace

class TestWindowKeys : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void enterOnTheFocus_data();
    void enterOnTheFocus();
    void numberBoxesRefuseOtherText_data();
    void numberBoxesRefuseOtherText();
    void mainKeysWhileAChildIsActive_data();
    void mainKeysWhileAChildIsActive();
};

// Where the focus is on a button, Enter clicks that button even if the window names another
// default; only the last row adds a Catalog row, since SaveRecord stores the typed category.
void TestWindowKeys::enterOnTheFocus_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("focus");    // the control that has the focus when Enter is pressed
    QTest::addColumn<QString>("clicked");  // the one button that Enter clicks; "" for none
    QTest::addColumn<int>("newCategories"); // rows the press adds to Catalog
    QTest::newRow("operators, save") << "operators" << "Command1" << "Command1" << 0;
    QTest::newRow("operators, close") << "operators" << "Command2" << "Command2" << 0;
    QTest::newRow("company, save") << "company" << "OkSave" << "OkSave" << 0;
    QTest::newRow("company, cancel") << "company" << "CancelExit" << "CancelExit" << 0;
    QTest::newRow("data path, OK") << "data path" << "OK" << "OK" << 0;
    // With focus in a text box of a window that names no default, Enter clicks nothing.
    QTest::newRow("data path, box: no default") << "data path" << "NetDataPath" << "" << 0;
    // A window that names no default button has none: its first button does not take Enter.
    QTest::newRow("backup, path box: no default") << "backup" << "NetDataPath" << "" << 0;
    QTest::newRow("entry panel, save") << "entry panel" << "Command2" << "Command2" << 0;
    QTest::newRow("entry panel, cancel") << "entry panel" << "Command3" << "Command3" << 0;
    QTest::newRow("add security, save") << "add security" << "SaveAdd" << "SaveAdd" << 0;
    QTest::newRow("modify security, save") << "modify security" << "SaveAdd" << "SaveAdd" << 0;
    QTest::newRow("modify security, close") << "modify security" << "ExitB" << "ExitB" << 0;
    QTest::newRow("record edit, save") << "record edit" << "Command1" << "Command1" << 0;
    QTest::newRow("record edit, cancel") << "record edit" << "Command2" << "Command2" << 0;
    QTest::newRow("trade modes, save") << "trade modes" << "Command1" << "Command1" << 0;
    QTest::newRow("trade modes, cancel") << "trade modes" << "Command2" << "Command2" << 0;
    QTest::newRow("categories, add") << "categories" << "AddB" << "AddB" << 0;
    QTest::newRow("categories, cancel over the default") << "categories, adding" << "CancelRecord" << "CancelRecord" << 0;
    QTest::newRow("categories, close over the default") << "categories, adding" << "ExitB" << "ExitB" << 0;
    QTest::newRow("categories, name box: the default") << "categories, adding" << "NewTypeName" << "SaveRecord" << 1;
}

void TestWindowKeys::enterOnTheFocus()
{
    QFETCH(QString, window);
    QFETCH(QString, focus);
    QFETCH(QString, clicked);
    QFETCH(int, newCategories);
    TestEnv env;
    QWidget *w = openWindow(window, env);
    activate(w);
    // Catalog is counted before the key so the check below compares a change, not a fixed row
    // count.
    const int categories = test::DbCount(QStringLiteral("SELECT COUNT(*) FROM Catalog"));

    // Every push button gets a spy before the key is sent, so a click on any button, not only the
    // focused one, is caught; a QSignalSpy is a QObject and cannot be copied, hence unique_ptr,
    // and names keeps the same index as spies.
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    QStringList names;
    for (QPushButton *b : w->findChildren<QPushButton *>()) {
        spies.push_back(std::make_unique<QSignalSpy>(b, &QPushButton::clicked));
        names << b->objectName();
    }
    QWidget *target = w->findChild<QWidget *>(focus);
    // The control must exist, be enabled and visible, or setFocus would not take and the key would
    // go to another widget.
    QVERIFY(target && target->isEnabled() && target->isVisible());
    target->setFocus(Qt::TabFocusReason);
    // Confirms the focus really moved, since the key means something only if it reaches the
    // control the row names.
    QCOMPARE(QApplication::focusWidget(), target);
    QTest::keyClick(target, Qt::Key_Return);

    // One name per recorded click: a button clicked twice appears twice and fails the comparison
    // with the single expected name.
    QStringList pressed;
    for (size_t i = 0; i < spies.size(); ++i)
        for (int n = 0; n < spies[i]->count(); ++n)
            pressed << names[i];
    QCOMPARE(pressed, clicked.isEmpty() ? QStringList{} : QStringList{clicked});
    // Example: the name-box row starts with some count c and expects c + 1 after SaveRecord.
    QCOMPARE(test::DbCount(QStringLiteral("SELECT COUNT(*) FROM Catalog")), categories + newCategories);
}

void TestWindowKeys::numberBoxesRefuseOtherText_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QStringList>("numberBoxes");
    QTest::addColumn<QString>("textBox"); // a box of the same window that takes any text
    QStringList entry, edit, fees;
    // Text1_1 to Text1_9 go to the entry panel and Text1_10 to the record edit list, which the
    // next line prefixes with the nine, giving Text1_1 to Text1_10.
    for (int i = 1; i <= 10; ++i)
        (i <= 9 ? entry : edit) << QStringLiteral("Text1_%1").arg(i);
    edit = entry + edit;
    // The trade-mode fee boxes are Text1_1 to Text1_8, while Text1_0 of the same window takes any
    // text.
    for (int i = 1; i <= 8; ++i)
        fees << QStringLiteral("Text1_%1").arg(i);
    const QStringList security = {"txtFields_4", "txtFields_5", "txtFields_8", "txtFields_9"};
    QTest::newRow("entry panel") << "entry panel" << entry << "Text1_10";
    QTest::newRow("record edit") << "record edit" << edit << "Text1_11";
    QTest::newRow("add security") << "add security" << security << "txtFields_6";
    QTest::newRow("modify security") << "modify security" << security << "txtFields_6";
    QTest::newRow("trade modes") << "trade modes" << fees << "Text1_0";
}

void TestWindowKeys::numberBoxesRefuseOtherText()
{
    QFETCH(QString, window);
    QFETCH(QStringList, numberBoxes);
    QFETCH(QString, textBox);
    TestEnv env;
    QWidget *w = openWindow(window, env);
    activate(w);
    // commit puts "1" in the box with the cursor at its end, delivers the text as an input-method
    // commit, the path text takes without key events, and returns what the box then holds.
    auto commit = [](QLineEdit *box, const QString &text) {
        box->setFocus();
        box->setText(QStringLiteral("1"));
        box->end(false);
        QInputMethodEvent e;
        e.setCommitString(text);
        QCoreApplication::sendEvent(box, &e);
        return box->text();
    };
    for (const QString &name : numberBoxes) {
        auto *box = w->findChild<QLineEdit *>(name);
        QVERIFY2(box, qPrintable(name));
        // A number box must keep "1" when 十元 is committed.
        QVERIFY2(commit(box, QStringLiteral("十元")) == QStringLiteral("1"), qPrintable(name));
        // A box the window computes (the entry panel's holding and cash) takes no typing at all.
        QCOMPARE(commit(box, QStringLiteral("5")), box->isReadOnly() ? QStringLiteral("1") : QStringLiteral("15"));
    }
    // The ordinary box takes the same commit as "1十元", so the refusal above comes from the number
    // boxes and not from the commit route.
    QCOMPARE(commit(w->findChild<QLineEdit *>(textBox), QStringLiteral("十元")), QStringLiteral("1十元"));
}

// QTEST_MAIN generates main for this class; the moc output is included because the Q_OBJECT class
// is declared in this .cpp.
QTEST_MAIN(TestWindowKeys)
#include "tst_windowkeys.moc"

void TestWindowKeys::mainKeysWhileAChildIsActive_data()
{
    QTest::addColumn<QString>("child");
    QTest::addColumn<bool>("maximised");
    // Three children, each in a normal and a maximised sub-window, give six rows, named for
    // example "query, maximised".
    for (const char *child : {"journal", "query", "notebook"}) {
        QTest::newRow(QByteArray(child).append(", normal").constData()) << child << false;
        QTest::newRow(QByteArray(child).append(", maximised").constData()) << child << true;
    }
}

// F5 and F9 work wherever the focus is inside a child window, also while the journal's menus stand in
// the menu bar instead of the main menus.
void TestWindowKeys::mainKeysWhileAChildIsActive()
{
    QFETCH(QString, child);
    QFETCH(bool, maximised);
    TestEnv env;
    frmManager *journal = openJournal(env);
    QVERIFY(journal);
    frmMain *m = frmMain::instance();
    // The journal is the child unless the row asks for the query window, opened from the journal's
    // menu, or the notebook, opened from the main toolbar.
    QWidget *open = journal;
    if (child == QLatin1String("query")) {
        journal->MnuSearchFile_Click();
        open = frmSearchForm::existing();
    } else if (child == QLatin1String("notebook")) {
        m->Toolbar1_ButtonClick(QStringLiteral("frmbook"));
        open = Frmbook::existing();
    }
    QVERIFY(open);
    // Events are processed so the new window is placed in its MDI sub-window before its parent is
    // read.
    QCoreApplication::processEvents();
    // Each child must sit directly in a QMdiSubWindow of the main window's area for the activation
    // below to apply.
    auto *sub = qobject_cast<QMdiSubWindow *>(open->parentWidget());
    QVERIFY(sub);
    if (maximised)
        sub->showMaximized();
    // Activating the sub-window is what brings the child's menus into the main window; events are
    // processed so that switch is done before the check.
    m->mdiArea()->setActiveSubWindow(sub);
    QCoreApplication::processEvents();
    if (open == journal) // the journal's own menus stand in the menu bar
        QVERIFY(!m->menuBar()->actions().contains(m->menuItem(QStringLiteral("MnuGuestManager"))));
    // Keys start from the child's focused control, or the child itself when it has none, so they
    // are sent inside the child and not to the main window.
    QWidget *focus = open->focusWidget() ? open->focusWidget() : open;
    focus->setFocus();

    // F9 asks the exit question; No keeps everything as it was.
    env.answers = {vbNo};
    QTest::keyClick(focus, Qt::Key_F9);
    QCOMPARE(env.boxes.size(), 1);
    QCOMPARE(env.boxes.last().text, QStringLiteral("真的退出该系统吗(Y/N)？    "));
    QVERIFY(frmMain::isLoaded());

    // F5 is the journal toggle: it closes the journal, and with it the query window or the notebook.
    QPointer<QWidget> gone = open;
    QTest::keyClick(focus, Qt::Key_F5);
    // QTRY_VERIFY keeps processing events until its condition holds or its timeout ends, since
    // closing can finish after the key click returns.
    QTRY_VERIFY(!frmManager::isLoaded());
    QTRY_VERIFY(!gone);
    QCOMPARE(m->toolbarButton(1)->text(), QStringLiteral("证券交易"));
}
