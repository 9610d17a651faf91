/*
 * Qt Test suite for the securities category window, which lists categories with their accounts
 * and, for the picked category, its trade modes with their fee figures. Each test builds a fresh
 * database through TestEnv, drives the window either by calling its handlers directly or by real
 * mouse and key events on the shown window, then checks the messages recorded in env.boxes, the
 * enabled state of the six commands and the rows stored. The helpers read back through a Database
 * of their own on g_DbPath, so they see only what the window committed. Replies to the window's
 * questions are queued in env.answers before the handler runs. The later tests change rows behind
 * a picked category or trade mode to check that a write compares the row as the window read it.
 */
#include "app/Globals.h"
#include "app/Seams.h"
#include "app/Shared.h"
#include "app/VbCompat.h"
#include "app/frmMain.h"
#include "data/Database.h"
#include "data/RowCheck.h"
#include "data/Settings.h"
#include "journal/Catalog.h"
#include "journal/frmCatalog.h"
#include "journal/frmManager.h"
#include "tests/common/TestSupport.h"

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QClipboard>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

using namespace tv;
using tv::test::TestEnv;

namespace {

// Category name the made database holds, and the account stored with it; the tests rely on A股
// starting with ten trade modes.
const QString kA = QStringLiteral("A股");
const QString kAccountA = QStringLiteral("A000000001");
// Refusal raised when a box holds a single quote; compared in full, trailing blanks included, so
// the strings here must match the window's character for character.
const QString kSpecial = QStringLiteral("该项目之中有特殊字符<'>,请删除。");
// Duplicate refusal used by category renames and trade-mode adds or modifies; adding a category
// uses a different text, given inline in addRefusals_data.
const QString kTypeExists = QStringLiteral("该证券类型已经存在，请重新列入。    ");
const QString kAccountTaken = QStringLiteral("该证券账号已经属于其它证券类型，请重新输入。    ");

// Returns the first column of every row in query order, as text; a query with no rows gives an
// empty list. A new connection per call means it sees only committed data.
QStringList column(const QString &sql, const QVariantList &args = {})
{
    Database db(g_DbPath, g_DbConnect);
    const RowSet rs = db.openQuery(sql, args);
    QStringList out;
    for (int i = 0; i < rs.recordCount(); ++i)
        out << rs.text(i, 0);
    return out;
}

// One Detail row under the account, priced 10 with its other targets 0, then `records` buy records
// in rep for the code, each 100 at 10; zero records inserts none. addSecondCategory's calls give
// rep 2 + 1 + 3 = 6 rows, the count the rename and delete tests check.
void addSecurity(const QString &account, const QString &name, const QString &code, int records)
{
    test::DbExec(QStringLiteral("INSERT INTO Detail (股东账号, 证券名称, 证券代码, 目标价, 市场价格, 止损位, 买入点) "
                        "VALUES (?, ?, ?, 0, 10, 0, 0)"),
         {account, name, code});
    for (int i = 0; i < records; ++i)
        test::DbExec(QStringLiteral("INSERT INTO rep (证券代码, 交易类别, 交收日期, 成交价格, 成交数量) "
                            "VALUES (?, '证券买入', '2026-03-02', 10, 100)"),
             {code});
}

// A second category B股 with two securities that have trade records and one trade mode.
void addSecondCategory()
{
    // B股 gets its own account, so its securities can be told apart from A股's by account in Detail.
    test::DbExec(QStringLiteral("INSERT INTO Catalog (证券类别, 股东账号) VALUES ('B股', 'B000000001')"));
    // Exactly one trade mode for B股, which modeNames then shows as a single-item list.
    test::DbExec(QStringLiteral("INSERT INTO machcom (证券类别, 交易方式, 手续费) VALUES ('B股', '证券买入', 0.003)"));
    addSecurity(QStringLiteral("B000000001"), QStringLiteral("万科B"), QStringLiteral("200002"), 2);
    addSecurity(QStringLiteral("B000000001"), QStringLiteral("张裕B"), QStringLiteral("200869"), 1);
    // A股 gets a security with three records, so the delete tests can show that A股's data survives
    // a B股 cascade.
    addSecurity(kAccountA, QStringLiteral("浦发银行"), QStringLiteral("600000"), 3);
}

QStringList listTexts(frmCatalog *w)
{
    QStringList out;
    for (int i = 0; i < w->ListView1->count(); ++i)
        out << w->ListView1->item(i)->text();
    return out;
}

// Names of the children of the tree's first top-level item, in the tree's order; an empty tree
// gives an empty list because the null root ends the loop.
QStringList modeNames(frmCatalog *w)
{
    QStringList out;
    QTreeWidgetItem *root = w->TreeView1->topLevelItem(0);
    for (int i = 0; root && i < root->childCount(); ++i)
        out << root->child(i)->text(0);
    return out;
}

// First child whose text equals the name exactly, blanks included; nullptr when the tree is empty
// or no child matches.
QTreeWidgetItem *modeNode(frmCatalog *w, const QString &name)
{
    QTreeWidgetItem *root = w->TreeView1->topLevelItem(0);
    for (int i = 0; root && i < root->childCount(); ++i)
        if (root->child(i)->text(0) == name)
            return root->child(i);
    return nullptr;
}

// Picks a category by calling the click handler itself, so the window need not be shown; the
// lookup goes through categoryItem by name.
frmCatalog *openOn(const QString &category)
{
    frmCatalog *w = frmCatalog::instance();
    w->ListView1_ItemClick(w->categoryItem(category));
    return w;
}

// The enabled state of AddB, cmdModify, DeleteB, AddB1, cmdModify1, DeleteB1 as a word of six letters.
QString commands(frmCatalog *w)
{
    // Example: "111100" means the three category commands and the trade-mode add are on, while the
    // trade-mode modify and delete are off.
    QString s;
    for (QPushButton *b : {w->AddB, w->cmdModify, w->DeleteB, w->AddB1, w->cmdModify1, w->DeleteB1})
        s += b->isEnabled() ? u'1' : u'0';
    return s;
}

// setText, not key presses: the boxes' change handlers still run, but no per-key filtering is
// applied.
void typeCategory(frmCatalog *w, const QString &name, const QString &account)
{
    w->NewTypeName->setText(name);
    w->Text2->setText(account);
}

// boxes.value(i) gives an empty string past the list's end, so a short list also clears the boxes
// after it; box 0 holds the name, the rest the fee figures.
void typeMode(frmCatalog *w, const QStringList &boxes)
{
    for (int i = 0; i < 9; ++i)
        w->Text1[i]->setText(boxes.value(i));
}

// An empty list when LoadTradeMode finds no row, which the delete cases use to tell that the trade
// mode is gone.
QList<double> storedFees(const QString &category, const QString &mode)
{
    Database db(g_DbPath, g_DbConnect);
    TradeModeRow row;
    if (!LoadTradeMode(db, category, mode, row))
        return {};
    return QList<double>(row.fees.begin(), row.fees.end());
}

// Every row of a table, its columns joined by '|', in stored order.
QStringList tableRows(const QString &table)
{
    Database db(g_DbPath, g_DbConnect);
    // Ordering by rowid makes two snapshots comparable line by line: any update, delete or
    // reinsert between them shows up as a difference.
    const RowSet rs = db.openQuery(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" ORDER BY rowid"));
    QStringList out;
    for (int i = 0; i < rs.recordCount(); ++i)
        out << RowTexts(rs, i).join(u'|');
    return out;
}

QStringList allTables()
{
    QStringList out;
    // One line per table, covering the four tables a category rename or delete can touch.
    for (const char *table : {"Catalog", "Detail", "rep", "machcom"})
        out << QString::fromLatin1(table) + QStringLiteral(": ") + tableRows(QString::fromLatin1(table)).join(u';');
    return out;
}

// The window shown, for the mouse and the keys.
frmCatalog *shownCatalog()
{
    frmCatalog *w = frmCatalog::instance();
    w->show();
    // nullptr when the window does not become active; callers QVERIFY it before using real mouse
    // and key events.
    return QTest::qWaitForWindowActive(w) ? w : nullptr;
}

void clickCategory(frmCatalog *w, const QString &name)
{
    QListWidgetItem *item = w->categoryItem(name);
    // A real click at the item's centre, so the selection goes through the view's own signals
    // instead of the handler being called directly; the window must be shown.
    QTest::mouseClick(w->ListView1->viewport(), Qt::LeftButton, {}, w->ListView1->visualItemRect(item).center());
}

void clickMode(frmCatalog *w, const QString &name)
{
    QTreeWidgetItem *node = modeNode(w, name);
    QTest::mouseClick(w->TreeView1->viewport(), Qt::LeftButton, {}, w->TreeView1->visualItemRect(node).center());
}


// Sorted because the tree lists trade modes sorted by text, so this can be compared with modeNames
// directly.
QStringList storedModeNames(const QString &category)
{
    QStringList names = column(QStringLiteral("SELECT 交易方式 FROM machcom WHERE 证券类别 = ?"), {category});
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

// Each slot runs as its own test with a fresh TestEnv; each _data slot feeds rows to the slot of
// the same name.
class TestCatalog : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void loadsListAndStartsBrowsing();
    void addStoresTrimmedAndStaysOpen();
    void addRefusals_data();
    void addRefusals();
    void renameNameCarriesTradeModes();
    void renameAccountMovesSecurities();
    void renameRefusals_data();
    void renameRefusals();
    void renameUnchangedWritesNothing();
    void deleteCascadesOverEveryTable();
    void deleteRefusedOrDeclinedWritesNothing_data();
    void deleteRefusedOrDeclinedWritesNothing();
    void failedDeleteIsRolledBackAndShown();
    void saveButtonAndQuoteRefusal();
    void rightsKeepModifyAndDeleteOff();
    void tradeModeAddNormalisesRates();
    void tradeModeDuplicatesRefused();
    void tradeModeModifyAndDelete();
    void tradeModeCommandStates();
    void rateRetypedOverTheSelection();
    void keysPickWhatTheyHighlight();
    void closeRebuildsManagerOnlyAfterChange();
    void positionAndMainMenu();
    void tradeModesTypedOneAfterAnotherByKeys();
    void neitherMinimisedNorMaximised();
    void tradeModeWriteChecksTheRowAsRead_data();
    void tradeModeWriteChecksTheRowAsRead();
    void categoryWriteChecksTheRowAsRead_data();
    void categoryWriteChecksTheRowAsRead();
};

void TestCatalog::loadsListAndStartsBrowsing()
{
    TestEnv env;
    env.makeDatabase();
    addSecondCategory();
    frmCatalog *w = frmCatalog::instance();
    QCOMPARE(w->windowTitle(), QStringLiteral("证券分类"));
    QCOMPARE(listTexts(w), (QStringList{kA, QStringLiteral("B股")}));
    // The item key is "qix" followed by the category's account.
    QCOMPARE(frmCatalog::itemKey(w->ListView1->item(1)), QStringLiteral("qixB000000001"));
    // Before any category is picked, only the category add is on.
    QCOMPARE(commands(w), QStringLiteral("100000"));
    QVERIFY(w->ExitB->isEnabled());
    QVERIFY(w->AddPicture->isHidden() && !w->picDraw->isHidden());
    QVERIFY(w->Picture2->isHidden() && !w->Picture3->isHidden());
    QVERIFY(w->m_Category.isEmpty() && !w->m_Changed);

    // Picking a category records its name and account and fills the tree under a root named after
    // it, expanded.
    w->ListView1_ItemClick(w->categoryItem(kA));
    QCOMPARE(w->m_Category, kA);
    QCOMPARE(w->m_Account, kAccountA);
    QCOMPARE(commands(w), QStringLiteral("111100"));
    QCOMPARE(w->TreeView1->topLevelItem(0)->text(0), kA);
    QCOMPARE(w->TreeView1->topLevelItem(0)->data(0, Qt::UserRole).toString(), QStringLiteral("SFile"));
    QVERIFY(w->TreeView1->topLevelItem(0)->isExpanded());
    QStringList expected = column(QStringLiteral("SELECT 交易方式 FROM machcom WHERE 证券类别 = 'A股'"));
    // The made database gives A股 ten trade modes; later counts of 10, 9 and 11 start from this.
    QCOMPARE(expected.size(), 10);
    std::sort(expected.begin(), expected.end());
    QCOMPARE(modeNames(w), expected); // sorted by text
    QVERIFY(env.boxes.isEmpty());
}

void TestCatalog::addStoresTrimmedAndStaysOpen()
{
    TestEnv env;
    env.makeDatabase();
    frmCatalog *w = openOn(kA);
    // Adding hides the tree and turns every command off until the panel is saved or cancelled.
    w->AddB_Click();
    QCOMPARE(w->Label1->text(), QStringLiteral("请输入新的证券类型"));
    QVERIFY(!w->AddPicture->isHidden() && w->picDraw->isHidden());
    QCOMPARE(commands(w), QStringLiteral("000000"));
    QCOMPARE(w->TreeView1->topLevelItemCount(), 0);
    // Blanks around both values are dropped on store: "  基金 " is stored as 基金 and " J01  " as J01,
    // which gives the key qixJ01.
    typeCategory(w, QStringLiteral("  基金 "), QStringLiteral(" J01  "));
    w->SaveRecord_Click();
    QVERIFY(env.boxes.isEmpty());
    QCOMPARE(column(QStringLiteral("SELECT 证券类别 || '|' || 股东账号 FROM Catalog ORDER BY rowid")),
             (QStringList{"A股|A000000001", "基金|J01"}));
    QCOMPARE(frmCatalog::itemKey(w->categoryItem(QStringLiteral("基金"))), QStringLiteral("qixJ01"));
    QVERIFY(w->m_Changed);
    // Still adding, emptied for the next one.
    QVERIFY(!w->AddPicture->isHidden());
    QVERIFY(w->NewTypeName->text().isEmpty() && w->Text2->text().isEmpty());
    QCOMPARE(commands(w), QStringLiteral("000000"));
}

void TestCatalog::addRefusals_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focusBox");
    // The name check ignores case and surrounding blanks, so " a股 " counts as the existing A股.
    QTest::newRow("name, other case and blanks")
        << QStringLiteral(" a股 ") << QStringLiteral("X1") << QStringLiteral("该证券证券已经存在，请重新输入。    ")
        << QStringLiteral("NewTypeName");
    // The account check does the same, so " a000000001" counts as A股's account.
    QTest::newRow("account of another category")
        << QStringLiteral("新类") << QStringLiteral(" a000000001") << kAccountTaken << QStringLiteral("Text2");
    QTest::newRow("quote in the account") << QStringLiteral("新类") << QStringLiteral("X'1") << kSpecial
                                          << QStringLiteral("Text2");
}

void TestCatalog::addRefusals()
{
    QFETCH(QString, name);
    QFETCH(QString, account);
    QFETCH(QString, message);
    QFETCH(QString, focusBox);
    TestEnv env;
    env.makeDatabase();
    frmCatalog *w = frmCatalog::instance();
    // Shown and active so that the focus the refusal sets can be read from focusWidget.
    w->show();
    QVERIFY(QTest::qWaitForWindowActive(w));
    w->AddB_Click();
    typeCategory(w, name, account);
    // Drops anything raised while typing, since a quote is reported as soon as it is typed, so
    // only the save's own refusal is counted.
    env.clearBoxes();
    w->SaveRecord_Click();
    QCOMPARE(env.boxes.size(), 1);
    QCOMPARE_BOX(env.boxes[0], message, 48, QStringLiteral("提示："));
    QCOMPARE(test::DbCount(QStringLiteral("SELECT count(*) FROM Catalog")), 1);
    QCOMPARE(w->NewTypeName->text(), name); // the panel keeps its input
    QCOMPARE(w->Text2->text(), account);
    // The focus goes to the box that holds the refused value, named by the row.
    QCOMPARE(QApplication::focusWidget()->objectName(), focusBox);
    QVERIFY(!w->m_Changed);
}

void TestCatalog::renameNameCarriesTradeModes()
{
    TestEnv env;
    env.makeDatabase();
    addSecondCategory();
    frmCatalog *w = openOn(kA);
    // Modifying fills the boxes with the picked category and hides the tree.
    w->cmdModify_Click();
    QCOMPARE(w->Label1->text(), QStringLiteral("输入修改的证券类型"));
    QCOMPARE(w->NewTypeName->text(), kA);
    QCOMPARE(w->Text2->text(), kAccountA);
    QCOMPARE(w->TreeView1->topLevelItemCount(), 0);
    w->NewTypeName->setText(QStringLiteral(" 沪A "));
    w->SaveRecord_Click();
    QVERIFY(env.boxes.isEmpty());
    // The trimmed new name replaces the old one in the same row; B股 is left as it was.
    QCOMPARE(column(QStringLiteral("SELECT 证券类别 FROM Catalog ORDER BY rowid")),
             (QStringList{"沪A", "B股"}));
    // The fee schedules went with the name: the category's securities can still be traded.
    QCOMPARE(test::DbCount(QStringLiteral("SELECT count(*) FROM machcom WHERE 证券类别 = '沪A'")), 10);
    QCOMPARE(test::DbCount(QStringLiteral("SELECT count(*) FROM machcom WHERE 证券类别 = 'A股'")), 0);
    QCOMPARE(test::DbCount(QStringLiteral("SELECT count(*) FROM machcom WHERE 证券类别 = 'B股'")), 1);
    // Detail rows are keyed by account, which did not change, so A股's security stays where it was.
    QCOMPARE(test::DbCount(QStringLiteral("SELECT count(*) FROM Detail WHERE 股东账号 = 'A000000001'")), 1);
    // A successful rename clears the picked category, so the trade-mode add goes off ("111000")
    // until one is picked again.
    QVERIFY(w->m_Category.isEmpty());
    QVERIFY(w->m_Changed);
    QVERIFY(w->AddPicture->isHidden());
    QCOMPARE(commands(w), QStringLiteral("111000"));
    QCOMPARE(listTexts(w), (QStringList{"沪A", "B股"}));
    w->ListView1_ItemClick(w->categoryItem(QStringLiteral("沪A")));
    QCOMPARE(modeNames(w).size(), 10);
}

void TestCatalog::renameAccountMovesSecurities()
{
    TestEnv env;
    env.makeDatabase();
    addSecondCategory();
    frmCatalog *w = openOn(QStringLiteral("B股"));
    w->cmdModify_Click();
    // Only the account changes; the trailing blank is trimmed away on store.
    w->Text2->setText(QStringLiteral("B2 "));
    w->SaveRecord_Click();
    QVERIFY(env.boxes.isEmpty());
    QCOMPARE(column(QStringLiteral("SELECT 股东账号 FROM Catalog ORDER BY rowid")),
             (QStringList{"A000000001", "B2"}));
    // Securities follow the account, in their original order.
    QCOMPARE(column(QStringLiteral("SELECT 证券名称 FROM Detail WHERE 股东账号 = 'B2' ORDER BY rowid")),
             (QStringList{"万科B", "张裕B"}));
    QCOMPARE(test::DbCount(QStringLiteral("SELECT count(*) FROM Detail WHERE 股东账号 = 'B000000001'")), 0);
    // rep is keyed by security code, so all 2 + 1 + 3 rows stay.
    QCOMPARE(test::DbCount(QStringLiteral("SELECT count(*) FROM rep")), 6); // records follow their codes
    QCOMPARE(test::DbCount(QStringLiteral("SELECT count(*) FROM machcom WHERE 证券类别 = 'B股'")), 1);
    QCOMPARE(frmCatalog::itemKey(w->categoryItem(QStringLiteral("B股"))), QStringLiteral("qixB2"));
}

// Every row edits B股: a name matching A股 in any case is refused as existing, and so is A股's
// account typed in lowercase with B股's own name.
void TestCatalog::renameRefusals_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("message");
    QTest::newRow("name and account of one row") << QStringLiteral("a股") << QStringLiteral("A000000001")
                                                 << kTypeExists;
    QTest::newRow("name of another category") << QStringLiteral("A股") << QStringLiteral("B000000001")
                                              << kTypeExists;
    QTest::newRow("account of another category") << QStringLiteral("B股") << QStringLiteral("a000000001")
                                                 << kAccountTaken;
}

void TestCatalog::renameRefusals()
{
    QFETCH(QString, name);
    QFETCH(QString, account);
    QFETCH(QString, message);
    TestEnv env;
    env.makeDatabase();
    addSecondCategory();
    frmCatalog *w = openOn(QStringLiteral("B股"));
    w->cmdModify_Click();
    typeCategory(w, name, account);
    w->SaveRecord_Click();
    QCOMPARE(env.boxes.size(), 1);
    QCOMPARE_BOX(env.boxes[0], message, 48, QStringLiteral("提示："));
    QCOMPARE(column(QStringLiteral("SELECT 证券类别 || '|' || 股东账号 FROM Catalog ORDER BY rowid")),
             (QStringList{"A股|A000000001", "B股|B000000001"}));
    QCOMPARE(test::DbCount(QStringLiteral("SELECT count(*) FROM Detail WHERE 股东账号 = 'B000000001'")), 2);
    // After a refusal the modify panel stays open with the input kept, and nothing is written.
    QVERIFY(!w->AddPicture->isHidden());
    QVERIFY(!w->m_Changed);
}

void TestCatalog::renameUnchangedWritesNothing()
{
    TestEnv env;
    env.makeDatabase();
    frmCatalog *w = openOn(kA);
    w->cmdModify_Click();
    // Equal to the current name once trimmed, so nothing is written, no message is shown and the
    // category stays picked, unlike after a real rename.
    w->NewTypeName->setText(QStringLiteral(" A股  "));
    w->SaveRecord_Click();
    QVERIFY(env.boxes.isEmpty());
    QVERIFY(!w->m_Changed);
    QCOMPARE(w->m_Category, kA);
    QVERIFY(w->AddPicture->isHidden() && !w->picDraw->isHidden());
    QCOMPARE(commands(w), QStringLiteral("111000"));
}

void TestCatalog::deleteCascadesOverEveryTable()
{
    TestEnv env;
    env.makeDatabase();
    addSecondCategory();
    frmCatalog *w = openOn(QStringLiteral("B股"));
    // No answer is queued; the test shows that this lets the delete go on after its question.
    w->DeleteB_Click();
    QCOMPARE(env.boxes.size(), 1);
    QCOMPARE_BOX(env.boxes[0], QStringLiteral("真的要删除[B股]类型,及其所有文件吗？（Y/N）    "), 276,
                 QStringLiteral("确认"));
    QCOMPARE(column(QStringLiteral("SELECT 证券类别 FROM Catalog")), QStringList{kA});
    // The cascade removes B股's securities by account and their rep records by code: 6 rep rows
    // become A股's 3.
    QCOMPARE(column(QStringLiteral("SELECT 证券名称 FROM Detail")), QStringList{"浦发银行"});
    QCOMPARE(column(QStringLiteral("SELECT DISTINCT 证券代码 FROM rep")), QStringList{"600000"});
    QCOMPARE(test::DbCount(QStringLiteral("SELECT count(*) FROM rep")), 3);
    // B股's single trade mode goes with it; A股's ten remain.
    QCOMPARE(test::DbCount(QStringLiteral("SELECT count(*) FROM machcom WHERE 证券类别 = 'B股'")), 0);
    QCOMPARE(test::DbCount(QStringLiteral("SELECT count(*) FROM machcom")), 10);
    QCOMPARE(listTexts(w), QStringList{kA});
    QVERIFY(!w->ListView1->isHidden());
    QVERIFY(w->m_Category.isEmpty() && w->m_Changed);
    QCOMPARE(w->TreeView1->topLevelItemCount(), 0);
    // Nothing is picked after the delete, so every command is off.
    QCOMPARE(commands(w), QStringLiteral("000000"));
}

void TestCatalog::deleteRefusedOrDeclinedWritesNothing_data()
{
    QTest::addColumn<bool>("second");
    QTest::addColumn<bool>("select");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("style");
    QTest::addColumn<QString>("title");
    // A lone category is refused before any question is asked.
    QTest::newRow("last category") << false << true << QStringLiteral("仅剩下一个证券类型,不能继续,请注意!    ") << 32
                                   << QStringLiteral("不能删除");
    // With two categories but none picked, the refusal comes before the question.
    QTest::newRow("no selection") << true << false << QStringLiteral("请先选择一个证券类型，然后按删除按钮。     ")
                                  << 48 << QStringLiteral("证券管理系统");
    // The question is asked and answered No.
    QTest::newRow("answered No") << true << true << QStringLiteral("真的要删除[A股]类型,及其所有文件吗？（Y/N）    ")
                                 << 276 << QStringLiteral("确认");
}

void TestCatalog::deleteRefusedOrDeclinedWritesNothing()
{
    QFETCH(bool, second);
    QFETCH(bool, select);
    QFETCH(QString, message);
    QFETCH(int, style);
    QFETCH(QString, title);
    TestEnv env;
    env.makeDatabase();
    // Without B股, A股 still gets the same security, so the A股 checks below apply to every row.
    if (second)
        addSecondCategory();
    else
        addSecurity(kAccountA, QStringLiteral("浦发银行"), QStringLiteral("600000"), 3);
    // instance() alone leaves no category picked.
    frmCatalog *w = select ? openOn(kA) : frmCatalog::instance();
    // Used only by the row that reaches the question; in the refusal rows it is never read.
    env.answers << vbNo;
    w->DeleteB_Click();
    QCOMPARE(env.boxes.size(), 1);
    QCOMPARE_BOX(env.boxes[0], message, style, title);
    QCOMPARE(test::DbCount(QStringLiteral("SELECT count(*) FROM Catalog")), second ? 2 : 1);
    QCOMPARE(test::DbCount(QStringLiteral("SELECT count(*) FROM Detail WHERE 股东账号 = 'A000000001'")), 1);
    QCOMPARE(test::DbCount(QStringLiteral("SELECT count(*) FROM rep WHERE 证券代码 = '600000'")), 3);
    QCOMPARE(test::DbCount(QStringLiteral("SELECT count(*) FROM machcom WHERE 证券类别 = 'A股'")), 10);
    QVERIFY(!w->m_Changed);
    QCOMPARE(w->TreeView1->topLevelItemCount(), 0);
    QCOMPARE(commands(w), QStringLiteral("000000")); // off until a category is clicked
    w->ListView1_ItemClick(w->categoryItem(kA));
    QCOMPARE(commands(w), QStringLiteral("111100"));
}

void TestCatalog::failedDeleteIsRolledBackAndShown()
{
    TestEnv env;
    env.makeDatabase();
    addSecondCategory();
    // The last statement of the cascade fails: the statements before it must not stay.
    test::DbExec(QStringLiteral("CREATE TRIGGER refuse BEFORE DELETE ON Catalog BEGIN SELECT RAISE(ABORT, 'locked'); END"));
    frmCatalog *w = openOn(QStringLiteral("B股"));
    w->DeleteB_Click();
    // The question, then the failure report; its text starts with the prefix checked below,
    // followed by the database's error.
    QCOMPARE(env.boxes.size(), 2);
    QCOMPARE(env.boxes[1].style, 16);
    QVERIFY(env.boxes[1].text.startsWith(QStringLiteral("证券类型没有删除：")));
    // Every count is as before the delete: Detail 3, rep 6, and B股's trade mode still there.
    QCOMPARE(test::DbCount(QStringLiteral("SELECT count(*) FROM Catalog")), 2);
    QCOMPARE(test::DbCount(QStringLiteral("SELECT count(*) FROM Detail")), 3);
    QCOMPARE(test::DbCount(QStringLiteral("SELECT count(*) FROM rep")), 6);
    QCOMPARE(test::DbCount(QStringLiteral("SELECT count(*) FROM machcom WHERE 证券类别 = 'B股'")), 1);
    QCOMPARE(listTexts(w), (QStringList{kA, QStringLiteral("B股")}));
    QVERIFY(!w->ListView1->isHidden());
    QVERIFY(!w->m_Changed);
}

void TestCatalog::saveButtonAndQuoteRefusal()
{
    TestEnv env;
    env.makeDatabase();
    frmCatalog *w = frmCatalog::instance();
    w->AddB_Click();
    // Save stays off until both boxes hold text other than blanks.
    QVERIFY(!w->SaveRecord->isEnabled());
    w->NewTypeName->setText(QStringLiteral("基金"));
    QVERIFY(!w->SaveRecord->isEnabled());
    w->Text2->setText(QStringLiteral("   "));
    QVERIFY(!w->SaveRecord->isEnabled());
    w->Text2->setText(QStringLiteral("J1"));
    QVERIFY(w->SaveRecord->isEnabled());
    // As the default button it is what Enter triggers on the panel.
    QVERIFY(w->SaveRecord->isDefault());
    QVERIFY(env.boxes.isEmpty());
    // A quote typed shows the refusal at once and leaves the Save button as it was.
    w->NewTypeName->setText(QStringLiteral("基'金"));
    QCOMPARE(env.boxes.size(), 1);
    QCOMPARE_BOX(env.boxes[0], kSpecial, 48, QStringLiteral("提示："));
    QVERIFY(w->SaveRecord->isEnabled());
    w->SaveRecord_Click();
    // Saving with the quote still there refuses again, so there are two messages and Catalog keeps
    // its one row.
    QCOMPARE(env.boxes.size(), 2);
    QCOMPARE(test::DbCount(QStringLiteral("SELECT count(*) FROM Catalog")), 1);
    // Cancel closes the panel and brings the commands back.
    w->CancelRecord_Click();
    QVERIFY(w->AddPicture->isHidden());
    QVERIFY(w->NewTypeName->text().isEmpty());
    // Cancel empties the name box but leaves the account box as typed.
    QCOMPARE(w->Text2->text(), QStringLiteral("J1"));
    QCOMPARE(commands(w), QStringLiteral("111000"));
}

void TestCatalog::rightsKeepModifyAndDeleteOff()
{
    for (const QString &right : {QStringLiteral("只能添加"), QStringLiteral("不能修改")}) {
        TestEnv env;
        env.makeDatabase();
        // A fresh TestEnv per round, and destroyAll at its end, so each round's window is built
        // under its own right.
        g_UserRight = right;
        frmCatalog *w = openOn(kA);
        QCOMPARE(commands(w), QStringLiteral("100100"));
        // Picking a trade mode still records it, but its modify and delete stay off.
        w->TreeView1_NodeClick(modeNode(w, QStringLiteral("证券买入")));
        QCOMPARE(commands(w), QStringLiteral("100100"));
        QCOMPARE(w->m_TradeMode, QStringLiteral("证券买入"));
        w->AddB_Click();
        w->CancelRecord_Click();
        // Once the add panel is cancelled no category is picked, so only the category add remains
        // on.
        QCOMPARE(commands(w), QStringLiteral("100000"));
        // Adding stays possible.
        w->AddB1_Click();
        typeMode(w, {QStringLiteral("新方式")});
        w->Command1_Click();
        QCOMPARE(test::DbCount(QStringLiteral("SELECT count(*) FROM machcom WHERE 交易方式 = '新方式'")), 1);
        // Cancelling the trade-mode panel leaves only the trade-mode add on.
        w->Command2_Click();
        QCOMPARE(commands(w), QStringLiteral("000100"));
        forms::destroyAll();
    }
}

void TestCatalog::tradeModeAddNormalisesRates()
{
    TestEnv env;
    env.makeDatabase();
    frmCatalog *w = openOn(kA);
    w->AddB1_Click();
    QCOMPARE(w->Label3->text(), QStringLiteral("请输入证券交易方式"));
    QVERIFY(!w->Picture2->isHidden() && w->Picture3->isHidden());
    QVERIFY(!w->Command1->isEnabled());
    // The name, then eight fee boxes: blank, "-", ".", and "abc" are stored as 0, "0.00300" as
    // 0.003, "1.50" as 1.5, and "-2.5x" as -2.5.
    typeMode(w, {QStringLiteral(" 融资买入 "), QStringLiteral("0.00300"), QStringLiteral("5"), QString(),
                 QStringLiteral("-"), QStringLiteral("."), QStringLiteral("1.50"), QStringLiteral("abc"),
                 QStringLiteral("-2.5x")});
    QVERIFY(w->Command1->isEnabled());
    w->Command1_Click();
    QVERIFY(env.boxes.isEmpty());
    // The name is stored as typed, the numbers as numbers.
    QCOMPARE(storedFees(kA, QStringLiteral(" 融资买入 ")), (QList<double>{0.003, 5, 0, 0, 0, 1.5, 0, -2.5}));
    QCOMPARE(NormaliseNumberText(QStringLiteral("0.00300")), QStringLiteral("0.003"));
    QCOMPARE(NormaliseNumberText(QStringLiteral("8.80")), QStringLiteral("8.8"));
    QCOMPARE(NormaliseNumberText(QStringLiteral("-")), QStringLiteral("0"));
    // Unlike category names, trade-mode names are stored with their blanks.
    QVERIFY(modeNames(w).contains(QStringLiteral(" 融资买入 ")));
    // Still adding, emptied.
    QVERIFY(!w->Picture2->isHidden());
    for (QLineEdit *box : w->Text1)
        QVERIFY(box->text().isEmpty());
    // Adding a trade mode does not mark the window changed, so it alone causes no rebuild on
    // close.
    QVERIFY(!w->m_Changed);

    // Enter moves on; the fee boxes take numbers only.
    w->show();
    QVERIFY(QTest::qWaitForWindowActive(w));
    w->Text1[1]->setFocus();
    QTest::keyClicks(w->Text1[1], QStringLiteral("1a.2.5"));
    // Keys that would not make a number are dropped: the letter and the second point, so "1a.2.5"
    // becomes "1.25".
    QCOMPARE(w->Text1[1]->text(), QStringLiteral("1.25"));
    QTest::keyClick(w->Text1[1], Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), w->Text1[2]);
    QCOMPARE(test::DbCount(QStringLiteral("SELECT count(*) FROM Catalog")), 1); // Enter saved nothing
}

void TestCatalog::tradeModeDuplicatesRefused()
{
    TestEnv env;
    env.makeDatabase();
    test::DbExec(QStringLiteral("INSERT INTO machcom (证券类别, 交易方式) VALUES ('A股', ' 融资买入 ')"));
    frmCatalog *w = openOn(kA);
    w->AddB1_Click();
    // The check trims both sides: " 证券买入  " matches the stored 证券买入, and "融资买入" matches the stored
    // " 融资买入 ".
    for (const QString &name : {QStringLiteral(" 证券买入  "), QStringLiteral("融资买入")}) {
        env.clearBoxes();
        typeMode(w, {name, QStringLiteral("1")});
        w->Command1_Click();
        QCOMPARE(env.boxes.size(), 1);
        QCOMPARE_BOX(env.boxes[0], kTypeExists, 48, QStringLiteral("提示："));
        QCOMPARE(w->Text1[0]->text(), name);
        QCOMPARE(w->Text1[1]->text(), QStringLiteral("1"));
    }
    // Ten from the made database plus the one inserted above; both refusals wrote nothing.
    QCOMPARE(test::DbCount(QStringLiteral("SELECT count(*) FROM machcom WHERE 证券类别 = 'A股'")), 11);
    // The same name in another category is another trade mode.
    test::DbExec(QStringLiteral("INSERT INTO Catalog (证券类别, 股东账号) VALUES ('B股', 'B1')"));
    // Closing unloads the window, so openOn builds one that lists the B股 just inserted into
    // Catalog.
    w->close();
    w = openOn(QStringLiteral("B股"));
    w->AddB1_Click();
    typeMode(w, {QStringLiteral("证券买入")});
    env.clearBoxes();
    w->Command1_Click();
    QVERIFY(env.boxes.isEmpty());
    QCOMPARE(modeNames(w), QStringList{"证券买入"});
}

void TestCatalog::tradeModeModifyAndDelete()
{
    TestEnv env;
    env.makeDatabase();
    test::DbExec(QStringLiteral("INSERT INTO rep (证券代码, 交易类别, 交收日期) VALUES ('600000', '利息归本', '2026-03-02')"));
    frmCatalog *w = openOn(kA);
    // A trade mode the made database gives A股; a rep record is given the same name first.
    w->TreeView1_NodeClick(modeNode(w, QStringLiteral("利息归本")));
    w->cmdModify1_Click();
    QCOMPARE(w->Label3->text(), QStringLiteral("请输入修改证券交易方式"));
    QCOMPARE(w->Text1[0]->text(), QStringLiteral("利息归本"));
    QVERIFY(w->Command1->isEnabled());
    // While the modify panel is open every command is off.
    QCOMPARE(commands(w), QStringLiteral("000000"));

    // Into a name the category has already: refused, nothing written, the panel keeps the input.
    w->Text1[0]->setText(QStringLiteral("证券卖出 "));
    w->Command1_Click();
    QCOMPARE(env.boxes.size(), 1);
    QCOMPARE_BOX(env.boxes[0], kTypeExists, 48, QStringLiteral("提示："));
    QCOMPARE(test::DbCount(QStringLiteral("SELECT count(*) FROM machcom WHERE 交易方式 = '利息归本'")), 1);
    QCOMPARE(test::DbCount(QStringLiteral("SELECT count(*) FROM machcom WHERE trim(交易方式) = '证券卖出'")), 1);
    QVERIFY(!w->Picture2->isHidden());

    // A successful modify replaces the row under the new name: the old one is gone and the count
    // stays at 10.
    w->Text1[0]->setText(QStringLiteral("存息归本"));
    w->Text1[1]->setText(QStringLiteral("0.0100"));
    w->Text1[2]->setText(QStringLiteral("2"));
    env.clearBoxes();
    w->Command1_Click();
    QVERIFY(env.boxes.isEmpty());
    QCOMPARE(test::DbCount(QStringLiteral("SELECT count(*) FROM machcom WHERE 交易方式 = '利息归本'")), 0);
    // "0.0100" is stored as 0.01; the boxes left empty are stored as 0.
    QCOMPARE(storedFees(kA, QStringLiteral("存息归本")).mid(0, 3), (QList<double>{0.01, 2, 0}));
    QCOMPARE(test::DbCount(QStringLiteral("SELECT count(*) FROM machcom WHERE 证券类别 = 'A股'")), 10);
    QVERIFY(w->Picture2->isHidden() && !w->Picture3->isHidden());
    // The modify closes the panel, leaving the trade-mode add on.
    QCOMPARE(commands(w), QStringLiteral("000100"));
    QVERIFY(!w->m_Changed);
    // Records entered with the old name keep it.
    QCOMPARE(test::DbCount(QStringLiteral("SELECT count(*) FROM rep WHERE 交易类别 = '利息归本'")), 1);

    // Keeping its own name is no duplicate.
    w->TreeView1_NodeClick(modeNode(w, QStringLiteral("存息归本")));
    w->cmdModify1_Click();
    w->Text1[1]->setText(QStringLiteral("0.02"));
    w->Command1_Click();
    QVERIFY(env.boxes.isEmpty());
    QCOMPARE(storedFees(kA, QStringLiteral("存息归本")).value(0), 0.02);

    // Delete asks first; No writes nothing.
    w->TreeView1_NodeClick(modeNode(w, QStringLiteral("存息归本")));
    // Declined: the row stays and the window is not marked changed.
    env.answers << vbNo;
    w->DeleteB1_Click();
    QCOMPARE_BOX(env.boxes.value(0), QStringLiteral("真的要删除[存息归本]类型,及其所有文件吗？（Y/N）    "), 276,
                 QStringLiteral("确认"));
    QCOMPARE(test::DbCount(QStringLiteral("SELECT count(*) FROM machcom WHERE 证券类别 = 'A股'")), 10);
    QVERIFY(!w->m_Changed);
    w->TreeView1_NodeClick(modeNode(w, QStringLiteral("存息归本")));
    // No answer is queued, so this time the delete goes ahead.
    w->DeleteB1_Click();
    QCOMPARE(test::DbCount(QStringLiteral("SELECT count(*) FROM machcom WHERE 证券类别 = 'A股'")), 9);
    QVERIFY(!modeNames(w).contains(QStringLiteral("存息归本")));
    // Unlike adds and modifies, deleting a trade mode marks the window changed and clears the
    // picked trade mode.
    QVERIFY(w->m_TradeMode.isEmpty() && w->m_Changed);
    QCOMPARE(commands(w), QStringLiteral("000000"));
}

// 证券买入 → 修改: the commission rate selected with Ctrl+A and a new one typed is the rate saved, and a rate
// pasted over it keeps only what typing would keep.
void TestCatalog::rateRetypedOverTheSelection()
{
    TestEnv env;
    env.makeDatabase();
    frmCatalog *w = shownCatalog();
    QVERIFY(w);
    clickCategory(w, kA);
    clickMode(w, QStringLiteral("证券买入"));
    QTest::mouseClick(w->cmdModify1, Qt::LeftButton);
    // The commission rate the made database holds for A股's 证券买入.
    QCOMPARE(w->Text1[1]->text(), QStringLiteral("0.00025"));
    QTest::mouseClick(w->Text1[1], Qt::LeftButton);
    // Ctrl+A selects the whole box, so the typed rate replaces it instead of being appended.
    QTest::keyClick(w->Text1[1], Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(w->Text1[1], QStringLiteral("0.0003"));
    QCOMPARE(w->Text1[1]->text(), QStringLiteral("0.0003"));
    QTest::mouseClick(w->Command1, Qt::LeftButton);
    QCOMPARE(storedFees(kA, QStringLiteral("证券买入")).value(0), 0.0003);

    QTest::qWait(QApplication::doubleClickInterval() + 20); // a second click on the node, not a double one
    clickMode(w, QStringLiteral("证券买入"));
    QVERIFY(w->cmdModify1->isEnabled());
    QTest::mouseClick(w->cmdModify1, Qt::LeftButton);
    // Text with letters around the number, to show that a paste is filtered like typing.
    QApplication::clipboard()->setText(QStringLiteral("费率 0.0004 元"));
    QTest::mouseClick(w->Text1[1], Qt::LeftButton);
    QTest::keyClick(w->Text1[1], Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(w->Text1[1], Qt::Key_V, Qt::ControlModifier);
    // The letters and the trailing " 元" are dropped; the stored value below shows the leading
    // blank does not stop the number being read.
    QCOMPARE(w->Text1[1]->text(), QStringLiteral(" 0.0004")); // the first blank over the selection, as typed
    QTest::mouseClick(w->Command1, Qt::LeftButton);
    QCOMPARE(storedFees(kA, QStringLiteral("证券买入")).value(0), 0.0004);
}

void TestCatalog::tradeModeCommandStates()
{
    TestEnv env;
    env.makeDatabase();
    frmCatalog *w = openOn(kA);
    // With both a category and a trade mode picked, all six commands are on.
    w->TreeView1_NodeClick(modeNode(w, QStringLiteral("证券买入")));
    QCOMPARE(commands(w), QStringLiteral("111111"));
    // Picking the root turns off the trade-mode modify and delete.
    w->TreeView1_NodeClick(w->TreeView1->topLevelItem(0));
    QCOMPARE(commands(w), QStringLiteral("111100"));
    QCOMPARE(w->m_TradeMode, QStringLiteral("证券买入")); // kept, but nothing can use it
    w->AddB1_Click();
    QCOMPARE(commands(w), QStringLiteral("000000"));
    w->Command2_Click();
    QCOMPARE(commands(w), QStringLiteral("000100"));
    QVERIFY(w->Picture2->isHidden());
    // Without a selected trade mode.
    w->ListView1_ItemClick(w->categoryItem(kA));
    w->cmdModify1_Click();
    QCOMPARE_BOX(env.boxes.value(0), QStringLiteral("请先选择一个证券交易方式，然后按修改按钮。     "), 64,
                 QStringLiteral("证券管理系统"));
    w->DeleteB1_Click();
    QCOMPARE_BOX(env.boxes.value(1), QStringLiteral("请先选择一个证券交易方式，然后按删除按钮。     "), 48,
                 QStringLiteral("证券管理系统"));
    QCOMPARE(commands(w), QStringLiteral("000000"));
    QVERIFY(w->ExitB->isEnabled());
    // An apostrophe in the name box shows again at a change of any box.
    w->AddB1_Click();
    w->Text1[0]->setText(QStringLiteral("a'b"));
    w->Text1[3]->setText(QStringLiteral("1"));
    // Two messages from above, one when the quote was typed and one more when box 3 changed: the
    // quote check runs again at a change of any box.
    QCOMPARE(env.boxes.size(), 4);
    QCOMPARE(env.boxes[3].text, kSpecial);
    // Images of the root follow expanding and collapsing.
    QTreeWidgetItem *root = w->TreeView1->topLevelItem(0);
    root->setExpanded(false);
    // The root's image key is kept in UserRole + 2 and swaps with each expand and collapse.
    QCOMPARE(root->data(0, Qt::UserRole + 2).toString(), QStringLiteral("SClosed"));
    root->setExpanded(true);
    QCOMPARE(root->data(0, Qt::UserRole + 2).toString(), QStringLiteral("SOpen"));
}

void TestCatalog::keysPickWhatTheyHighlight()
{
    TestEnv env;
    env.makeDatabase();
    addSecondCategory();
    frmCatalog *w = openOn(kA);
    w->show();
    // The list must be in an active window with focus for the arrow key to reach it.
    QApplication::setActiveWindow(w);
    w->ListView1->setFocus();
    // An arrow that highlights the next category picks it, as a click would: 修改 and 删除 then act on it.
    QTest::keyClick(w->ListView1, Qt::Key_Right);
    QCOMPARE(w->ListView1->currentItem(), w->categoryItem(QStringLiteral("B股")));
    QCOMPARE(w->m_Category, QStringLiteral("B股"));
    QCOMPARE(w->m_Account, QStringLiteral("B000000001"));
    QCOMPARE(modeNames(w), QStringList{"证券买入"});
    QCOMPARE(QApplication::focusWidget(), w->ListView1);
    env.answers << vbNo;
    // The question names B股, confirming that the delete acts on what the arrow picked; No is
    // queued so nothing is removed.
    w->DeleteB_Click();
    QCOMPARE(env.boxes.value(0).text, QStringLiteral("真的要删除[B股]类型,及其所有文件吗？（Y/N）    "));

    // In the trade modes, the arrow picks the mode it lands on.
    w->ListView1_ItemClick(w->categoryItem(kA));
    QTreeWidgetItem *first = w->TreeView1->topLevelItem(0)->child(0);
    // Picked and made current, so the Down key starts from the first trade mode.
    w->TreeView1_NodeClick(first);
    w->TreeView1->setCurrentItem(first);
    w->TreeView1->setFocus();
    QTest::keyClick(w->TreeView1, Qt::Key_Down);
    // The trade mode the arrow lands on becomes the picked one.
    QCOMPARE(w->m_TradeMode, w->TreeView1->topLevelItem(0)->child(1)->text(0));
    QVERIFY(w->cmdModify1->isEnabled());
}

void TestCatalog::closeRebuildsManagerOnlyAfterChange()
{
    TestEnv env;
    env.makeDatabase();
    // The manager window must be open for the closing catalog window to rebuild its tree.
    frmManager *manager = test::OpenManager();
    QVERIFY(manager && g_ManagerOpen);

    // Only trade-mode adds: no rebuild.
    frmCatalog *w = openOn(kA);
    w->AddB1_Click();
    typeMode(w, {QStringLiteral("新方式")});
    w->Command1_Click();
    // A category inserted directly, so it can reach the manager only through a rebuild that reads
    // the database.
    test::DbExec(QStringLiteral("INSERT INTO Catalog (证券类别, 股东账号) VALUES ('外来', 'W1')"));
    w->ExitB_Click();
    QVERIFY(!frmCatalog::isLoaded());
    // Only a trade mode was added, so the window was not marked changed and ExitB did not rebuild.
    QVERIFY(!manager->categoryNode(QStringLiteral("W1")));

    // A category added, closed by the close box: no rebuild.
    w = frmCatalog::instance();
    w->AddB_Click();
    typeCategory(w, QStringLiteral("基金"), QStringLiteral("J1"));
    w->SaveRecord_Click();
    // Closed by the close box: the category add marked the window changed, yet the manager is not
    // rebuilt.
    w->close();
    QVERIFY(!frmCatalog::isLoaded());
    QVERIFY(!manager->categoryNode(QStringLiteral("J1")));

    // The same with the Close button (or Esc): the tree is rebuilt.
    w = frmCatalog::instance();
    w->AddB_Click();
    typeCategory(w, QStringLiteral("债券"), QStringLiteral("Z1"));
    w->SaveRecord_Click();
    w->reject();
    QVERIFY(!frmCatalog::isLoaded());
    // reject() rebuilds from the database, so J1, saved in the round before, appears as well as
    // Z1.
    QVERIFY(manager->categoryNode(QStringLiteral("Z1")));
    QVERIFY(manager->categoryNode(QStringLiteral("J1")));
}

void TestCatalog::positionAndMainMenu()
{
    TestEnv env;
    env.makeDatabase();
    frmCatalog *w = frmCatalog::instance();
    // A fresh environment has no saved position, and the window opens at the origin.
    QCOMPARE(w->pos(), QPoint(0, 0));
    w->move(40, 30);
    w->close();
    // The position is stored as 15 times the pixel value: 40 becomes 600 and 30 becomes 450.
    QCOMPARE(GetSetting(ExeAppName(), QStringLiteral("Type"), QStringLiteral("Left")), QStringLiteral("600"));
    QCOMPARE(GetSetting(ExeAppName(), QStringLiteral("Type"), QStringLiteral("Top")), QStringLiteral("450"));

    // The main window's menu item shows the window modally and waits for it.
    frmMain *main = frmMain::instance();
    bool shown = false;
    // The menu item shows the window modally and waits, so this check runs from inside its modal
    // loop and closes the window there, letting trigger() return.
    QTimer::singleShot(0, [&] {
        shown = frmCatalog::isLoaded() && frmCatalog::existing()->isModal() && frmCatalog::existing()->isVisible();
        // Reopened at the position saved above.
        QCOMPARE(frmCatalog::existing()->pos(), QPoint(40, 30));
        frmCatalog::existing()->ExitB_Click();
    });
    main->menuItem(QStringLiteral("MnuGuestType"))->trigger();
    QVERIFY(shown);
    QVERIFY(!frmCatalog::isLoaded());
    // The status text set after the modal window has closed.
    QCOMPARE(LastStatusText(), QStringLiteral("证券类型有：买入、卖出等"));
}

// Trade modes typed with the keys only: Enter through the boxes and on 保存 saves one, and the focus is
// then where the next is typed, so the next Enter does not cancel the panel.
void TestCatalog::tradeModesTypedOneAfterAnotherByKeys()
{
    TestEnv env;
    env.makeDatabase();
    frmCatalog *w = openOn(kA);
    w->show();
    QVERIFY(QTest::qWaitForWindowActive(w));
    QTest::mouseClick(w->AddB1, Qt::LeftButton);
    QTest::mouseClick(w->Text1[0], Qt::LeftButton);
    // Enter goes to whatever holds the focus, so the path the focus takes is what is under test.
    const auto enter = [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); };
    for (const char *mode : {"rzmr", "rqmc"}) {
        QCOMPARE(QApplication::focusWidget(), w->Text1[0]);
        QTest::keyClicks(w->Text1[0], QString::fromLatin1(mode));
        enter();
        QTest::keyClicks(w->Text1[1], QStringLiteral("0.003"));
        // Eight Enters walk from the rate box through the last fee box to 保存.
        for (int box = 1; box < 9; ++box)
            enter();
        QCOMPARE(QApplication::focusWidget(), w->Command1);
        // Enter on 保存 saves the trade mode; the panel stays open and the focus returns to the name
        // box, as the next round checks first.
        enter();
        QVERIFY(modeNames(w).contains(QString::fromLatin1(mode)));
        QVERIFY(!w->Picture2->isHidden());
    }
    QCOMPARE(storedFees(kA, QStringLiteral("rqmc")).value(0), 0.003);
    QVERIFY(env.boxes.isEmpty());

    // A modification saved closes the panel; the focus goes to adding the next one.
    w->TreeView1_NodeClick(modeNode(w, QStringLiteral("rzmr")));
    QTest::mouseClick(w->cmdModify1, Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), w->Text1[0]);
    // Nine Enters walk from the name box to 保存, and the tenth saves.
    for (int box = 0; box < 9; ++box)
        enter();
    enter();
    QVERIFY(w->Picture2->isHidden());
    QCOMPARE(QApplication::focusWidget(), w->AddB1);
}

// The window has neither a minimise nor a maximise button: it asks for none, has one size that holds
// either panel, and comes straight back should a window manager minimise it anyway.
void TestCatalog::neitherMinimisedNorMaximised()
{
    TestEnv env;
    env.makeDatabase();
    frmCatalog *w = openOn(kA);
    const Qt::WindowFlags flags = w->windowFlags();
    QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    // Equal minimum and maximum sizes fix the window's size for both panels.
    QCOMPARE(w->minimumSize(), w->maximumSize());

    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    const QList<std::pair<QPushButton *, QWidget *>> panels = {{w->AddB, w->AddPicture},
                                                               {w->AddB1, w->Picture2}};
    for (const auto &[opener, panel] : panels) {
        w->ListView1_ItemClick(w->categoryItem(kA));
        QTest::mouseClick(opener, Qt::LeftButton);
        // The panel and then the window lay out again, each at its own posted request.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QVERIFY(panel->isVisible());
        QVERIFY(panel->height() >= panel->minimumSizeHint().height());
        // The panel lies fully inside the fixed window.
        QVERIFY(w->rect().contains(panel->geometry()));
    }

    w->showMinimized();
    QCoreApplication::processEvents();
    // Minimising is undone as soon as the pending events are handled.
    QVERIFY(!(w->windowState() & Qt::WindowMinimized));
    QVERIFY(w->isVisible());
}

// Another workstation changes the trade modes while one is picked (and, to modify, opened): the modify or
// delete of a trade mode no longer as the window read it writes nothing, says so, and the window reads
// the trade modes afresh; a change to any other row does not stop it.
void TestCatalog::tradeModeWriteChecksTheRowAsRead_data()
{
    QTest::addColumn<bool>("modify");
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<int>("state"); // -1: written
    const QString changed =
        QStringLiteral("UPDATE machcom SET 印花税 = 0.002 WHERE 证券类别 = 'A股' AND 交易方式 = '证券买入'");
    const QString deleted = QStringLiteral("DELETE FROM machcom WHERE 证券类别 = 'A股' AND 交易方式 = '证券买入'");
    // A row deleted and reinserted under its key with the category in other case counts as
    // changed, not gone: the key match ignores case.
    const QString replaced = deleted + QStringLiteral(
        "; INSERT INTO machcom (证券类别, 交易方式, 手续费, 手续费下) VALUES ('a股', '证券买入', 0.0003, 5)");
    // B股 has a 证券买入 of its own; A股 another trade mode.
    const QString others = QStringLiteral(
        "UPDATE machcom SET 手续费 = 0.004 WHERE 证券类别 = 'B股'; "
        "UPDATE machcom SET 印花税 = 0.002 WHERE 证券类别 = 'A股' AND 交易方式 = '证券卖出'");
    for (const bool modify : {true, false}) {
        const char *verb = modify ? "modify" : "delete";
        QTest::addRow("%s, a column changed", verb) << modify << changed << int(RowState::Changed);
        QTest::addRow("%s, the row deleted", verb) << modify << deleted << int(RowState::Gone);
        QTest::addRow("%s, a new row under its key", verb) << modify << replaced << int(RowState::Changed);
        // Written: these changes touch neither A股's 证券买入 nor the read copy the write is checked
        // against.
        QTest::addRow("%s, other rows changed", verb) << modify << others << -1;
        QTest::addRow("%s, untouched", verb) << modify << QString() << -1;
    }
}

void TestCatalog::tradeModeWriteChecksTheRowAsRead()
{
    QFETCH(bool, modify);
    QFETCH(QString, meanwhile);
    QFETCH(int, state);
    TestEnv env;
    env.makeDatabase();
    addSecondCategory();
    frmCatalog *w = shownCatalog();
    QVERIFY(w);
    clickCategory(w, kA);
    // The pick, and for a modify its boxes, are read before the other workstation's statements
    // run.
    clickMode(w, QStringLiteral("证券买入"));
    QCOMPARE(w->m_TradeMode, QStringLiteral("证券买入"));
    if (modify) {
        QTest::mouseClick(w->cmdModify1, Qt::LeftButton);
        QCOMPARE(w->Text1[1]->text(), QStringLiteral("0.00025"));
    }
    for (const QString &sql : meanwhile.split(QStringLiteral("; "), Qt::SkipEmptyParts))
        test::DbExec(sql);
    // Taken after those statements, so a refused write must leave the table exactly as this
    // snapshot.
    const QStringList before = tableRows(QStringLiteral("machcom"));
    const QStringList otherBefore = column(
        QStringLiteral("SELECT 手续费 || '|' || 印花税 FROM machcom WHERE 证券类别 = 'B股' OR 交易方式 = '证券卖出'"));

    if (modify) {
        test::TypeOver(w->Text1[1], QStringLiteral("0.0025"));
        QTest::mouseClick(w->Command1, Qt::LeftButton);
    } else {
        QTest::mouseClick(w->DeleteB1, Qt::LeftButton);
    }

    // A delete asks its question first, so its refusal, if any, is the second message.
    const QList<test::RecordedBox> boxes = env.boxes.mid(modify ? 0 : 1); // after the delete's question
    QCOMPARE(w->TreeView1->topLevelItem(0)->text(0), kA);
    // In every case the tree is read afresh from the stored rows.
    QCOMPARE(modeNames(w), storedModeNames(kA)); // the trade modes as they are stored now
    if (state < 0) {
        QVERIFY(boxes.isEmpty());
        const QList<double> fees = storedFees(kA, QStringLiteral("证券买入"));
        if (modify)
            QCOMPARE(fees, (QList<double>{0.0025, 5, 0, 0, 0.0001, 0, 0, 0}));
        else
            QVERIFY(fees.isEmpty());
        // Ten A股 trade modes plus B股's one when modified; one fewer when deleted.
        QCOMPARE(test::DbCount(QStringLiteral("SELECT count(*) FROM machcom")), modify ? 11 : 10);
        // The other workstation's changes stay.
        QCOMPARE(column(QStringLiteral(
                     "SELECT 手续费 || '|' || 印花税 FROM machcom WHERE 证券类别 = 'B股' OR 交易方式 = '证券卖出'")),
                 otherBefore);
        return;
    }
    const auto refused = RowState(state);
    QCOMPARE(boxes.size(), 1);
    QCOMPARE_BOX(boxes[0], RecordChangedText(refused), 48, QStringLiteral("提示："));
    QCOMPARE(tableRows(QStringLiteral("machcom")), before); // nothing written, nothing brought back
    if (!modify) {
        // A refused delete drops the picked trade mode, so every command goes off.
        QVERIFY(w->m_TradeMode.isEmpty());
        QCOMPARE(commands(w), QStringLiteral("000000"));
        return;
    }
    // A modify of a gone row closes the panel, leaving only the trade-mode add on.
    if (refused == RowState::Gone) {
        QVERIFY(w->Picture2->isHidden());
        QCOMPARE(commands(w), QStringLiteral("000100"));
        return;
    }
    // Still modifying, the boxes showing the trade mode as stored now; a second save is then taken.
    QVERIFY(!w->Picture2->isHidden());
    QCOMPARE(w->Text1[0]->text(), QStringLiteral("证券买入"));
    const QList<double> stored = storedFees(kA, QStringLiteral("证券买入"));
    // Each box holds the stored value in the form NumText gives, so a second save starts from the
    // row as it now is.
    for (int i = 0; i < kFeeValues; ++i)
        QCOMPARE(w->Text1[i + 1]->text(), NumText(stored[i]));
    test::TypeOver(w->Text1[1], QStringLiteral("0.0025"));
    QTest::mouseClick(w->Command1, Qt::LeftButton);
    // The second save raises no further message.
    QCOMPARE(env.boxes.size(), 1);
    QList<double> expected = stored;
    expected[0] = 0.0025;
    QCOMPARE(storedFees(kA, QStringLiteral("证券买入")), expected);
    QVERIFY(w->Picture2->isHidden());
}

// The same for a category's rename and delete, the other workstation acting on B股 as this window would.
void TestCatalog::categoryWriteChecksTheRowAsRead_data()
{
    QTest::addColumn<bool>("rename");
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<int>("state"); // -1: written
    const QString renamed = QStringLiteral(
        "UPDATE Catalog SET 证券类别 = 'B股新' WHERE 证券类别 = 'B股'; "
        "UPDATE machcom SET 证券类别 = 'B股新' WHERE 证券类别 = 'B股'");
    // A new account counts as gone below: the row is matched by account as well as name.
    const QString newAccount = QStringLiteral(
        "UPDATE Catalog SET 股东账号 = 'B9' WHERE 证券类别 = 'B股'; "
        "UPDATE Detail SET 股东账号 = 'B9' WHERE 股东账号 = 'B000000001'");
    const QString deleted = QStringLiteral("DELETE FROM Catalog WHERE 证券类别 = 'B股'");
    // Written: only A股 changes, and B股's row is still as read.
    const QString other = QStringLiteral("UPDATE Catalog SET 证券类别 = 'A股新' WHERE 证券类别 = 'A股'");
    for (const bool rename : {true, false}) {
        const char *verb = rename ? "rename" : "delete";
        QTest::addRow("%s, renamed", verb) << rename << renamed << int(RowState::Changed);
        QTest::addRow("%s, given another account", verb) << rename << newAccount << int(RowState::Gone);
        QTest::addRow("%s, deleted", verb) << rename << deleted << int(RowState::Gone);
        QTest::addRow("%s, another category renamed", verb) << rename << other << -1;
    }
}

void TestCatalog::categoryWriteChecksTheRowAsRead()
{
    QFETCH(bool, rename);
    QFETCH(QString, meanwhile);
    QFETCH(int, state);
    TestEnv env;
    env.makeDatabase();
    addSecondCategory();
    // A third, so that B股 deleted meanwhile does not leave A股 the last category.
    test::DbExec(QStringLiteral("INSERT INTO Catalog (证券类别, 股东账号) VALUES ('C股', 'C1')"));
    frmCatalog *w = shownCatalog();
    QVERIFY(w);
    clickCategory(w, QStringLiteral("B股"));
    QCOMPARE(w->m_Category, QStringLiteral("B股"));
    if (rename) {
        QTest::mouseClick(w->cmdModify, Qt::LeftButton);
        test::TypeOver(w->NewTypeName, QStringLiteral("BX"));
    }
    for (const QString &sql : meanwhile.split(QStringLiteral("; ")))
        test::DbExec(sql);
    // Taken after the other workstation's statements, so a refused write must leave all four
    // tables unchanged.
    const QStringList before = allTables();

    QTest::mouseClick(rename ? w->SaveRecord : w->DeleteB, Qt::LeftButton);

    const QList<test::RecordedBox> boxes = env.boxes.mid(rename ? 0 : 1); // after the delete's question
    // In every case the list is reread from Catalog, the pick is cleared and the panel is closed.
    QCOMPARE(listTexts(w), column(QStringLiteral("SELECT 证券类别 FROM Catalog ORDER BY rowid")));
    QVERIFY(w->m_Category.isEmpty());
    QVERIFY(w->AddPicture->isHidden());
    if (state < 0) {
        QVERIFY(boxes.isEmpty());
        QCOMPARE(column(QStringLiteral("SELECT 证券类别 FROM Catalog ORDER BY rowid")),
                 rename ? QStringList({"A股新", "BX", "C股"}) : QStringList({"A股新", "C股"}));
        // Three securities after the rename; after the delete only A股's 浦发银行 is left.
        QCOMPARE(test::DbCount(QStringLiteral("SELECT count(*) FROM Detail")), rename ? 3 : 1);
        QVERIFY(w->m_Changed);
        return;
    }
    QCOMPARE(boxes.size(), 1);
    QCOMPARE_BOX(boxes[0], RecordChangedText(RowState(state)), 48, QStringLiteral("提示："));
    QCOMPARE(allTables(), before); // no part of the rename or the cascade
    QVERIFY(!w->m_Changed);
}

// Builds the application object these widget tests need and runs each slot in declared order.
QTEST_MAIN(TestCatalog)
#include "tst_catalog.moc"
