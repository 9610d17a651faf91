// Windows open while the database moves under them: a restore (F7), a change of the data path (F8) and
// another workstation's writes. A restore or a new path first closes every window that holds rows of the
// database in use, asking where typed work would be lost; a write by key acts only on the row the window
// showed. Afterwards every row of both files is what the operator last saw written.

#include "admin/ConfigForm.h"
#include "admin/NetData.h"
#include "admin/qixrsda.h"
#include "app/Globals.h"
#include "app/Seams.h"
#include "app/Shared.h"
#include "app/frmMain.h"
#include "data/Backup.h"
#include "data/Database.h"
#include "data/RowCheck.h"
#include "data/Schema.h"
#include "journal/TradeEntry.h"
#include "journal/TradeGrid.h"
#include "journal/frmManager.h"
#include "journal/frmModifyForm.h"
#include "journal/modqix.h"
#include "reports/Frmbook.h"
#include "reports/frmSearchForm.h"
#include "tests/common/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <functional>

using namespace tv;
using tv::test::TestEnv;

namespace {

// Every row of every table of a file, as text.
QList<QStringList> everyRow(const QString &path)
{
    Database db(path, g_DbConnect);
    QList<QStringList> out;
    for (const TableDef &t : Tables()) {
        const RowSet rs = db.openTable(t.name);
        for (int r = 0; r < rs.recordCount(); ++r)
            out << (QStringList{t.name} + RowTexts(rs, r));
    }
    return out;
}

QString repText(const QString &path, const QString &sql)
{
    Database db(path, g_DbConnect);
    return db.scalar(sql).toString();
}

// A database of its own in `folder`/File.zqd: 招商银行 (target 12, price 10.5) with a transfer (repid 1) and
// a purchase of `purchase` (repid 2), a snapshot of `snapshot`, the company `company`.
QString makeFile(TestEnv &env, const QString &folder, double purchase, double snapshot, const QString &company)
{
    QDir(env.dir()).mkpath(folder);
    const QString path = env.makeDatabase(folder + QStringLiteral("/File.zqd"));
    Database db(path, g_DbConnect);
    test::AddSecurity(db, QStringLiteral("招商银行"), QStringLiteral("600036"), 10.5);
    const QString rep = QStringLiteral(
        "INSERT INTO rep (证券代码, 交易类别, 交收日期, 成交价格, 成交数量, 证券余额, 成交金额, 资金余额, 手续费, 印花税, "
        "过户费, 其它费用, 收支金额, 合同号, 录入者) VALUES ('600036', ?, ?, ?, ?, ?, ?, ?, 0, 0, 0, 0, ?, '1', 'clerk')");
    db.execute(rep, {"银行转券商", "2026-12-01", 0, 0, 0, 100000, 100000, 100000});
    db.execute(rep, {"证券买入", "2026-12-02", 10, purchase, purchase, 10 * purchase, 100000 - 10 * purchase,
                     -10 * purchase});
    db.execute(QStringLiteral("INSERT INTO qixst (资金余额, 证券市值, 资产总值, 日期, 上证指数, 涨跌幅, 备注) "
                              "VALUES (?, 0, ?, '2026-12-05', 3000, '0.1%', 'admin')"),
               {snapshot, snapshot});
    db.execute(QStringLiteral("UPDATE Config SET 公司名称 = ?, 公司传真 = '010-1'"), {company});
    return path;
}

struct Files
{
    QString a, b, backup;
};

// B first, then A, which the program then uses; a backup of A as it stands.
Files makeFiles(TestEnv &env)
{
    Files f;
    f.b = makeFile(env, QStringLiteral("b"), 2000, 777777, QStringLiteral("乙公司"));
    f.a = makeFile(env, QStringLiteral("a"), 100, 150, QStringLiteral("甲公司"));
    g_CurUser = QStringLiteral("admin");
    g_UserRight = QStringLiteral("超级权限");
    f.backup = env.path(QStringLiteral("26-12-10.zQdb"));
    BackupDatabase(f.a, g_DbConnect, f.backup);
    return f;
}

// A row of the journal's grid clicked, as the record commands need it.
void clickGridRow(frmManager *w, int gridRow)
{
    const QRect cell = w->my1->visualRect(w->my1->model()->index(gridRow - 1, 0));
    QTest::mouseClick(w->my1->viewport(), Qt::LeftButton, {}, cell.center());
}

// The journal on 招商银行 with its grid's row 2 (the purchase) current.
frmManager *journalOnPurchase()
{
    frmManager *w = test::OpenManager(QStringLiteral("招商银行"));
    w->setCurrentGridRow(2);
    return w;
}

modqix *openRecordEdit(frmManager *w)
{
    w->setCurrentGridRow(2);
    frmMain::instance()->Toolbar1_ButtonClick(QStringLiteral("Modify"));
    return modqix::existing();
}

// Every window that can stay open over the database, each with something typed where it takes typing: the
// journal with a trade typed in its panel, the record edit of the purchase, the query window, the notebook
// and the company dialog with a fax typed.
void openEveryWindow()
{
    frmManager *w = journalOnPurchase();
    modqix *edit = openRecordEdit(w);
    edit->Text1[2]->setText(QStringLiteral("300"));
    frmMain *m = frmMain::instance();
    m->Toolbar1_ButtonClick(QStringLiteral("Add"));
    test::TypeOver(w->Text1[2], QStringLiteral("100"));
    QTest::keyClick(w->Text1[2], Qt::Key_Tab);
    w->MnuSearchFile_Click();
    m->Toolbar1_ButtonClick(QStringLiteral("frmbook"));
    m->MnuCompany_Click();
    ConfigForm::existing()->CC[2]->setText(QStringLiteral("010-2"));
    QCoreApplication::processEvents();
}

bool anyDatabaseWindow()
{
    return frmManager::isLoaded() || modqix::isLoaded() || frmSearchForm::isLoaded() || Frmbook::isLoaded() ||
           ConfigForm::isLoaded();
}

// The main window active, as the operator clicks it to use its keys.
void activateMain()
{
    frmMain *m = frmMain::instance();
    m->activateWindow();
    QVERIFY(QTest::qWaitFor([m] { return QApplication::activeWindow() == m; }));
}

// The restore through its window, F7 from the main window.
void restoreBy(const QString &source)
{
    activateMain();
    QTest::keyClick(frmMain::instance(), Qt::Key_F7);
    qixrsda *r = qixrsda::existing();
    QVERIFY(r);
    test::TypeOver(r->Text1, source);
    QTest::mouseClick(r->Command1, Qt::LeftButton);
}

// Runs `act` on a modal window of class T once it is up, from the event loop that shows it.
template <class T>
void onceShown(const std::function<void(T *)> &act)
{
    auto *poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        T *w = T::existing();
        if (!w || !w->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        act(w);
    });
    poll->start(5);
}

// 配置网络数据 with a folder typed; its window is modal, so it is driven once it is up.
void newPathBy(const QString &folder)
{
    onceShown<NetData>([folder](NetData *d) {
        test::TypeOver(d->NetDataPath, folder);
        QTest::mouseClick(d->OK, Qt::LeftButton);
        if (NetData::isLoaded())
            d->close();
    });
    activateMain();
    QTest::keyClick(frmMain::instance(), Qt::Key_F8);
}

} // namespace

class TestStaleWindows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void restoreAndNewPathCloseTheWindowsFirst_data();
    void restoreAndNewPathCloseTheWindowsFirst();
    void restoreAsksOnlyWhereTypedWorkIsLost();
    void restoreHandsOutNoKeyTwice();
    void journalWritesActOnTheRowsShown_data();
    void journalWritesActOnTheRowsShown();
    void modifySecurityReadsItAfresh();
    void entryTakesTheCategoryAsItStands_data();
    void entryTakesTheCategoryAsItStands();
    void movedBalancesBlameNobody();
};

// F7 and F8 with every window open: Yes closes them all before anything changes; No changes nothing and
// keeps them. Neither file gets a row from a window of the other.
void TestStaleWindows::restoreAndNewPathCloseTheWindowsFirst_data()
{
    QTest::addColumn<bool>("restore");
    QTest::addColumn<bool>("yes");
    QTest::newRow("F7, yes") << true << true;
    QTest::newRow("F7, no") << true << false;
    QTest::newRow("F8, yes") << false << true;
    QTest::newRow("F8, no") << false << false;
}

void TestStaleWindows::restoreAndNewPathCloseTheWindowsFirst()
{
    QFETCH(bool, restore);
    QFETCH(bool, yes);
    TestEnv env;
    const Files f = makeFiles(env);
    // A trade saved after the backup: a restore takes it back.
    test::DbExec(QStringLiteral("INSERT INTO rep (证券代码, 交易类别, 交收日期, 成交数量, 证券余额, 资金余额) "
                                "VALUES ('600036', '证券买入', '2026-12-03', 100, 200, 98000)"));
    openEveryWindow();
    const QList<QStringList> a = everyRow(f.a), b = everyRow(f.b), backup = everyRow(f.backup);
    env.clearBoxes();
    env.answers = {yes ? vbYes : vbNo};
    if (restore)
        restoreBy(f.backup);
    else
        newPathBy(env.path(QStringLiteral("b")));
    QCoreApplication::processEvents();

    QCOMPARE(env.boxes.value(0).style, 36);
    QCOMPARE(env.boxes.value(0).title, QStringLiteral("请确认..."));
    QVERIFY(env.boxes.value(0).text.contains(restore ? QStringLiteral("恢复备份") : QStringLiteral("更换数据库路径")));
    if (!yes) {
        QCOMPARE(env.boxes.size(), 1);
        QVERIFY(frmManager::existing()->Frame2->isVisible());
        QVERIFY(modqix::isLoaded() && frmSearchForm::isLoaded() && Frmbook::isLoaded() && ConfigForm::isLoaded());
        QCOMPARE(g_DbPath, f.a);
        QCOMPARE(everyRow(f.a), a);
        QCOMPARE(everyRow(f.b), b);
        if (restore)
            QVERIFY(qixrsda::isLoaded()); // for another try
        qixrsda::unload();
        return;
    }
    QVERIFY(!anyDatabaseWindow());
    QCOMPARE(everyRow(f.b), b);
    if (restore) {
        QCOMPARE(g_DbPath, f.a);
        QCOMPARE(everyRow(f.a), backup);
        QVERIFY(!qixrsda::isLoaded());
    } else {
        QCOMPARE(g_DbPath, f.b);
        QCOMPARE(everyRow(f.a), a);
        QCOMPARE(frmMain::instance()->panelText(7), QStringLiteral("使用者：乙公司"));
    }
    // The journal opened again shows the file in use.
    frmManager *w = journalOnPurchase();
    QCOMPARE(w->gridText(2, 3), restore ? QStringLiteral("100") : QStringLiteral("2000"));
}

// Windows that hold nothing typed close without a question: the journal with its panel opened and nothing
// entered yet, the query window and the notebook.
void TestStaleWindows::restoreAsksOnlyWhereTypedWorkIsLost()
{
    TestEnv env;
    const Files f = makeFiles(env);
    frmManager *w = journalOnPurchase();
    frmMain::instance()->Toolbar1_ButtonClick(QStringLiteral("Add"));
    QVERIFY(w->Frame2->isVisible() && !w->hasTypedWork());
    w->MnuSearchFile_Click();
    frmMain::instance()->Toolbar1_ButtonClick(QStringLiteral("frmbook"));
    env.clearBoxes();
    restoreBy(f.backup);
    QVERIFY(env.boxes.isEmpty());
    QVERIFY(!anyDatabaseWindow());
    QVERIFY(!qixrsda::isLoaded());
}

// Keys handed out before a restore are not handed out again after it: a trade saved after the backup and
// lost with the restore leaves its key unused.
void TestStaleWindows::restoreHandsOutNoKeyTwice()
{
    TestEnv env;
    const Files f = makeFiles(env);
    frmManager *w = journalOnPurchase();
    w->munaddqix_Click();
    test::TypeOver(w->Text1[2], QStringLiteral("100"));
    QTest::mouseClick(w->Command2, Qt::LeftButton);
    QCOMPARE(repText(f.a, QStringLiteral("SELECT MAX(repid) FROM rep")), QStringLiteral("3"));
    env.answers = {vbYes};
    restoreBy(f.backup);
    QVERIFY(!frmManager::isLoaded());
    QCOMPARE(repText(f.a, QStringLiteral("SELECT MAX(repid) FROM rep")), QStringLiteral("2"));

    w = journalOnPurchase();
    w->munaddqix_Click();
    test::TypeOver(w->Text1[2], QStringLiteral("200"));
    QTest::mouseClick(w->Command2, Qt::LeftButton);
    QCOMPARE(repText(f.a, QStringLiteral("SELECT repid FROM rep WHERE 成交数量 = 200")), QStringLiteral("4"));
}

// The journal's writes by key with the row changed meanwhile by another workstation (a second
// connection): the record edit, 删除记录 and 删除证券 write nothing over a row they did not show, say so
// and read afresh; with nothing changed they act as before.
void TestStaleWindows::journalWritesActOnTheRowsShown_data()
{
    QTest::addColumn<QString>("write");
    QTest::addColumn<QStringList>("meanwhile");
    QTest::addColumn<int>("state");
    const QStringList changed = {"UPDATE rep SET 成交数量 = 2000 WHERE repid = 2"};
    const QStringList deleted = {"DELETE FROM rep WHERE repid = 2"};
    // After a restore another workstation's transfer took the key of the purchase shown.
    const QStringList reused = {
        "DELETE FROM rep WHERE repid = 2",
        "INSERT INTO rep (repid, 证券代码, 交易类别, 交收日期, 成交数量, 证券余额, 成交金额, 资金余额, 收支金额) "
        "VALUES (2, '000001', '银行转券商', '2026-12-02', 0, 0, 5000, 105000, 5000)"};
    const QStringList untouched = {"UPDATE rep SET 成交数量 = 成交数量 WHERE repid = 2"};
    const QStringList detailChanged = {"UPDATE Detail SET 目标价 = 15, 分析评论 = '看好' WHERE 证券代码 = '600036'"};
    for (const char *write : {"record edit", "删除记录"}) {
        QTest::addRow("%s, nothing changed", write) << write << untouched << int(RowState::AsRead);
        QTest::addRow("%s, changed", write) << write << changed << int(RowState::Changed);
        QTest::addRow("%s, deleted", write) << write << deleted << int(RowState::Gone);
        QTest::addRow("%s, key taken by another trade", write) << write << reused << int(RowState::Changed);
    }
    QTest::newRow("删除证券, nothing changed") << "删除证券" << QStringList{} << int(RowState::AsRead);
    QTest::newRow("删除证券, changed") << "删除证券" << detailChanged << int(RowState::Changed);
}

void TestStaleWindows::journalWritesActOnTheRowsShown()
{
    QFETCH(QString, write);
    QFETCH(QStringList, meanwhile);
    QFETCH(int, state);
    TestEnv env;
    const Files f = makeFiles(env);
    {
        Database db(g_DbPath, g_DbConnect);
        test::AddSecurity(db, QStringLiteral("平安银行"), QStringLiteral("000001"), 12);
    }
    frmManager *w = journalOnPurchase();
    clickGridRow(w, 2);
    const QList<QStringList> other = everyRow(f.b);
    modqix *edit = write == QLatin1String("record edit") ? openRecordEdit(w) : nullptr;
    for (const QString &sql : meanwhile)
        test::DbExec(sql);
    const QList<QStringList> before = everyRow(f.a);
    env.clearBoxes();

    if (edit) {
        edit->Text1[11]->setText(QStringLiteral("99"));
        QTest::mouseClick(edit->Command1, Qt::LeftButton);
        QVERIFY(!modqix::isLoaded());
    } else {
        env.answers = {vbYes};
        QTest::keyClick(w->my1, write == QStringLiteral("删除记录") ? Qt::Key_Z : Qt::Key_D, Qt::ControlModifier);
        QCOMPARE(env.boxes.value(0).style, 276);
        env.boxes.removeFirst();
    }

    if (state == int(RowState::AsRead)) {
        QVERIFY(env.boxes.isEmpty());
        QVERIFY(everyRow(f.a) != before);
    } else {
        QCOMPARE(env.boxes.size(), 1);
        QCOMPARE_BOX(env.boxes[0], RecordChangedText(RowState(state)), 48, QStringLiteral("提示："));
        QCOMPARE(everyRow(f.a), before);
        if (write != QStringLiteral("删除证券")) {
            // The grid reads afresh: the purchase's row as it now stands, or no longer.
            Database db(g_DbPath, g_DbConnect);
            QCOMPARE(w->gridModel()->grid().rows, LoadTradeGrid(db, QStringLiteral("600036")).rows);
        }
    }
    QCOMPARE(everyRow(f.b), other);
}

// 修改证券 shows the security as it is stored, not the journal's boxes read before new alert points were
// saved; its save keeps them. A change while the dialog is open is not overwritten.
void TestStaleWindows::modifySecurityReadsItAfresh()
{
    TestEnv env;
    const Files f = makeFiles(env);
    frmManager *w = journalOnPurchase();
    QCOMPARE(w->txtFields[3]->text(), QStringLiteral("12"));
    test::DbExec(QStringLiteral("UPDATE Detail SET 目标价 = 15, 止损位 = 8, 分析评论 = '看好', 市场价格 = 11.8 "
                                "WHERE 证券代码 = '600036'"));
    onceShown<frmModifyForm>([](frmModifyForm *d) {
        QCOMPARE(d->txtFields[4]->text(), QStringLiteral("15"));
        QCOMPARE(d->txtFields[3]->text(), QStringLiteral("看好"));
        QCOMPARE(d->txtFields[5]->text(), QStringLiteral("11.8"));
        QTest::mouseClick(d->SaveAdd, Qt::LeftButton);
    });
    QTest::keyClick(w->TreeView, Qt::Key_L, Qt::ControlModifier);
    QCOMPARE(repText(f.a, QStringLiteral("SELECT 目标价 || '|' || 止损位 || '|' || 分析评论 || '|' || 市场价格 FROM Detail "
                                         "WHERE 证券代码 = '600036'")),
             QStringLiteral("15.0|8.0|看好|11.8"));
    QCOMPARE(w->txtFields[3]->text(), QStringLiteral("15"));

    // Another workstation sets the target while the dialog is open: the save writes nothing and shows it.
    env.clearBoxes();
    bool shown = false;
    onceShown<frmModifyForm>([&env, &shown](frmModifyForm *d) {
        shown = true;
        test::DbExec(QStringLiteral("UPDATE Detail SET 目标价 = 20 WHERE 证券代码 = '600036'"));
        d->txtFields[9]->setText(QStringLiteral("9"));
        QTest::mouseClick(d->SaveAdd, Qt::LeftButton);
        QCOMPARE(env.boxes.size(), 1);
        QCOMPARE_BOX(env.boxes[0], RecordChangedText(RowState::Changed), 48, QStringLiteral("提示："));
        QCOMPARE(d->txtFields[4]->text(), QStringLiteral("20"));
        d->ExitB_Click();
    });
    activateMain();
    QTest::keyClick(w->TreeView, Qt::Key_L, Qt::ControlModifier);
    QVERIFY(shown);
    QCOMPARE(repText(f.a, QStringLiteral("SELECT 目标价 || '|' || 买入点 FROM Detail WHERE 证券代码 = '600036'")),
             QStringLiteral("20.0|9.5"));
}

// A trade typed while its category is renamed, or the security moved to another category, is saved with
// the fees of its quantity from the schedule as it stands; a category gone closes the panel.
void TestStaleWindows::entryTakesTheCategoryAsItStands_data()
{
    QTest::addColumn<QStringList>("meanwhile");
    QTest::addColumn<QString>("fees"); // commission|stamp|transfer stored; "" when nothing is saved
    const QString b = QStringLiteral(
        "INSERT INTO machcom (证券类别, 交易方式, 手续费, 手续费下, 印花税, 印花税下, 过户费, 过户费下, 其它费用, 其它费用下) "
        "VALUES ('B股', '证券买入', 0.002, 1, 0, 0, 0, 0, 0, 0)");
    QTest::newRow("as it was") << QStringList{} << "31.5|10.5|1";
    QTest::newRow("category renamed") << QStringList{"UPDATE Catalog SET 证券类别 = '沪A' WHERE 证券类别 = 'A股'",
                                                     "UPDATE machcom SET 证券类别 = '沪A' WHERE 证券类别 = 'A股'"}
                                      << "31.5|10.5|1";
    QTest::newRow("trade mode deleted") << QStringList{"DELETE FROM machcom WHERE 交易方式 = '证券买入'"} << "0|0|0";
    QTest::newRow("security moved") << QStringList{"INSERT INTO Catalog (证券类别, 股东账号) VALUES ('B股', 'B01')", b,
                                                   "UPDATE Detail SET 股东账号 = 'B01' WHERE 证券代码 = '600036'"}
                                    << "21|0|0";
    QTest::newRow("category gone") << QStringList{"UPDATE Detail SET 股东账号 = 'X01' WHERE 证券代码 = '600036'"}
                                   << "";
}

void TestStaleWindows::entryTakesTheCategoryAsItStands()
{
    QFETCH(QStringList, meanwhile);
    QFETCH(QString, fees);
    TestEnv env;
    const Files f = makeFiles(env);
    test::DbExec(QStringLiteral("UPDATE machcom SET 手续费 = 0.003, 手续费下 = 5, 印花税 = 0.001, 过户费 = 0.001, "
                                "过户费下 = 1 WHERE 交易方式 = '证券买入'"));
    frmManager *w = journalOnPurchase();
    w->munaddqix_Click();
    test::TypeOver(w->Text1[1], QStringLiteral("10.5"));
    test::TypeOver(w->Text1[2], QStringLiteral("100"));
    QTest::keyClick(w->Text1[2], Qt::Key_Tab);
    QCOMPARE(w->Text1[6]->text(), QStringLiteral("5")); // 3.15, raised to the minimum
    for (const QString &sql : meanwhile)
        test::DbExec(sql);
    env.clearBoxes();
    test::TypeOver(w->Text1[2], QStringLiteral("1000"));
    QTest::mouseClick(w->Command2, Qt::LeftButton);
    if (fees.isEmpty()) {
        QVERIFY(!w->Frame2->isVisible());
        QCOMPARE(env.boxes.size(), 1);
        QCOMPARE_BOX(env.boxes[0], CategoryGoneNotice(QStringLiteral("600036")).text, 48, QStringLiteral("提示："));
        QCOMPARE(repText(f.a, QStringLiteral("SELECT COUNT(*) FROM rep")), QStringLiteral("2"));
        return;
    }
    QVERIFY(!w->Frame2->isVisible());
    Database db(g_DbPath, g_DbConnect);
    QCOMPARE(RowTexts(db.openQuery(QStringLiteral("SELECT 手续费, 印花税, 过户费 FROM rep WHERE repid = 3")), 0).join(u'|'),
             fees);
}

// The balances moved under a typed trade: the save says the records changed, without blaming another
// workstation, which it cannot know (this workstation's own record edit moves them as well).
void TestStaleWindows::movedBalancesBlameNobody()
{
    TestEnv env;
    makeFiles(env);
    frmManager *w = journalOnPurchase();
    w->munaddqix_Click();
    test::TypeOver(w->Text1[2], QStringLiteral("100"));
    QTest::keyClick(w->Text1[2], Qt::Key_Tab);
    test::DbExec(QStringLiteral("UPDATE rep SET 资金余额 = 90000 WHERE repid = 2"));
    env.clearBoxes();
    QTest::mouseClick(w->Command2, Qt::LeftButton);
    QCOMPARE(env.boxes.size(), 1);
    QCOMPARE_BOX(env.boxes[0], BalancesMovedNotice().text, 48, QStringLiteral("提示："));
    QVERIFY(!env.boxes[0].text.contains(QStringLiteral("工作站")));
    QVERIFY(w->Frame2->isVisible());
}

QTEST_MAIN(TestStaleWindows)
#include "tst_stalewindows.moc"
