/*
 * Qt Test cases for the company settings window ConfigForm and the save behind it. Each case
 * builds a fresh database through TestEnv and seeds or empties the Config table with the helpers
 * below. It then opens the window with ConfigForm::instance(), which fills the six boxes from the
 * row stored at that moment, and drives the boxes and buttons. Afterwards it checks the stored
 * row, the message boxes recorded in env.boxes (text, style, title) and what the main window
 * shows. The refusal of a save whose row changed since loading is tested through the window and
 * directly through CompanyRowAsRead and SaveCompanyInfo.
 */
#include "admin/CompanyInfo.h"
#include "admin/ConfigForm.h"
#include "admin/SelectFile.h"
#include "app/BoxHelpers.h"
#include "app/FormHelpers.h"
#include "app/Forms.h"
#include "app/Globals.h"
#include "app/frmMain.h"
#include "app/frmSplash.h"
#include "data/Database.h"
#include "data/RowCheck.h"
#include "data/Settings.h"
#include "quotes/frmemail.h"
#include "tests/common/TestSupport.h"

#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace tv;
using tv::test::TestEnv;

namespace {
// Leaves Config holding exactly this one row, in table column order; row needs at least six
// entries. The connection is opened from g_DbPath and g_DbConnect at the call, so it writes to
// whichever database the globals name then.
void storeConfig(const QStringList &row)
{
    Database db(g_DbPath, g_DbConnect);
    db.execute(QStringLiteral("DELETE FROM Config"));
    db.execute(QStringLiteral("INSERT INTO Config VALUES (?, ?, ?, ?, ?, ?)"),
               {row[0], row[1], row[2], row[3], row[4], row[5]});
}

// Returns every Config row as six texts, so a test can compare the whole table. An empty table
// gives an empty list, which is why callers read value(0).value(5) to get an empty string instead
// of failing.
QList<QStringList> storedConfig()
{
    Database db(g_DbPath, g_DbConnect);
    const RowSet rs = db.openTable(QStringLiteral("Config"));
    QList<QStringList> out;
    for (int r = 0; r < rs.recordCount(); ++r) {
        QStringList row;
        for (int i = 0; i < 6; ++i)
            row << rs.text(r, i);
        out << row;
    }
    return out;
}

// The boxes as a Config row, in table order: box 4 holds the address, boxes 1 to 3 the next three columns.
QStringList rowShown(const ConfigForm *w)
{
    // With a stored row {"名称","A","B","C","D",pic}, CC[4] shows "A" and lands second here, so the
    // result compares directly with a storedConfig() row.
    return {w->CC[0]->text(), w->CC[4]->text(), w->CC[1]->text(),
            w->CC[2]->text(), w->CC[3]->text(), w->CC[5]->text()};
}

// Clicked into, everything in it selected and typed over.
void typeOver(QLineEdit *box, const QString &text)
{
    // The click gives the box focus, and Ctrl+A selects its text so the typed keys replace it.
    // Without the selection the keys would be appended. Typed keys are also held to the box's
    // length limit.
    QTest::mouseClick(box, Qt::LeftButton);
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, text);
}

// Shown and activated so that mouse and key events reach the window; a window that does not become
// active only gives a warning, not a failure.
ConfigForm *shownForm()
{
    ConfigForm *w = ConfigForm::instance();
    w->show();
    w->activateWindow();
    if (!QTest::qWaitForWindowActive(w))
        qWarning("company window not active");
    return w;
}

// Writes a 4x4 PNG in one colour into the test directory and returns its path: a file that exists
// and loads as an image.
QString makePicture(TestEnv &env, const QString &name, Qt::GlobalColor colour)
{
    QImage img(4, 4, QImage::Format_RGB32);
    img.fill(colour);
    const QString path = env.path(name);
    img.save(path, "PNG");
    return path;
}
} // namespace

// One slot per case; each slot ending in _data supplies the rows for the slot that follows it.
class TestConfigForm : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void boxesByPositionAndUnchangedSave();
    void blankNameTakesTheDefault();
    void missingPictureFallsBackToTheOpenedOne();
    void notAPictureWritesNothing();
    void pictureFoundIsThePictureLoaded();
    void missingDatabaseDisablesTheWindow();
    void emptyConfigThenSaveCreatesTheRow();
    void failedWriteKeepsTheOldRow();
    void rowChangedMeanwhileIsNotOverwritten_data();
    void rowChangedMeanwhileIsNotOverwritten();
    void saveTestsTheRowUnderItsLock_data();
    void saveTestsTheRowUnderItsLock();
    void unsavedEditsAreWhatTheBoxesGained();
    void boxBehaviour();
    void pictureChooserWritesTheBox();
    void mailboxButtonOpensTheMailbox();
};

void TestConfigForm::boxesByPositionAndUnchangedSave()
{
    TestEnv env;
    env.makeDatabase();
    const QString pic = makePicture(env, QStringLiteral("desk.png"), Qt::blue);
    const QStringList row = {"名称", "A", "B", "C", "D", pic};
    storeConfig(row);
    ConfigForm *w = ConfigForm::instance();
    QCOMPARE(w->CC[0]->text(), QStringLiteral("名称"));
    QCOMPARE(w->CC[1]->text(), QStringLiteral("B"));
    QCOMPARE(w->CC[2]->text(), QStringLiteral("C"));
    QCOMPARE(w->CC[3]->text(), QStringLiteral("D"));
    QCOMPARE(w->CC[4]->text(), QStringLiteral("A"));
    QCOMPARE(w->CC[5]->text(), pic);
    // The typed length limit of each box in CC order; box 3 takes five characters and box 5 takes
    // 100.
    QList<int> lengths;
    for (QLineEdit *box : w->CC)
        lengths << TypedLengthLimit(box);
    QCOMPARE(lengths, (QList<int>{40, 40, 40, 5, 40, 100}));
    // The limits hold for typing; a longer stored or chosen value is kept whole.
    w->show();
    w->CC[3]->clear();
    // Eight typed characters into box 3 keep only the first five, "Li Si".
    QTest::keyClicks(w->CC[3], QStringLiteral("Li Si Wu"));
    QCOMPARE(w->CC[3]->text(), QStringLiteral("Li Si"));
    const QString longPath = QStringLiteral("/") + QString(150, u'p') + QStringLiteral(".png");
    // A 155-character path set from code stays whole, though typing into box 5 stops at 100.
    w->CC[5]->setText(longPath);
    QCOMPARE(w->CC[5]->text(), longPath);
    // Puts the loaded values back, so the save below writes the row it read.
    w->CC[3]->setText(QStringLiteral("D"));
    w->CC[5]->setText(pic);

    // A save with nothing changed shows no box and rewrites the same row. It closes the window,
    // puts the picture on the main window and writes the company name into panel 6. It also stores
    // the window position under the "ConfigForm" settings section.
    QTest::mouseClick(w->OkSave, Qt::LeftButton);
    QVERIFY(env.boxes.isEmpty());
    QCOMPARE(storedConfig(), QList<QStringList>{row});
    QVERIFY(!ConfigForm::isLoaded());
    QVERIFY(frmMain::existing()->hasDesktopPicture());
    QCOMPARE(frmMain::existing()->panelText(6), QStringLiteral("制作单位：名称"));
    QCOMPARE(frmMain::existing()->panelToolTip(6), QStringLiteral("欢迎使用本软件"));
    QVERIFY(!GetSetting(ExeAppName(), "ConfigForm", "Left").isEmpty());
}

void TestConfigForm::blankNameTakesTheDefault()
{
    TestEnv env;
    env.makeDatabase();
    ConfigForm *w = ConfigForm::instance();
    // A name of blanks only counts as no name.
    w->CC[0]->setText(QStringLiteral("   "));
    w->CC[5]->clear();
    // A picture already on the main window, so the test can see that the empty path takes it away.
    frmMain::instance()->setDesktopPicture(makePicture(env, QStringLiteral("old.png"), Qt::red));
    w->OkSave_Click();
    // Two notices, the name first and then the picture, both style 32. The default company name is
    // stored, and panel 6 shows that default.
    QCOMPARE(env.boxes.size(), 2);
    QCOMPARE_BOX(env.boxes[0], QStringLiteral("没有配置公司名称,系统将以缺省的公司名称!"), 32, QStringLiteral("没有填写公司名称"));
    QCOMPARE_BOX(env.boxes[1], QStringLiteral("没有配置桌面图片文件,桌面将不显示图片!"), 32, QStringLiteral("没有图片"));
    QCOMPARE(storedConfig().value(0).value(0), QStringLiteral("Fernwick软件开发工作室"));
    QCOMPARE(storedConfig().value(0).value(5), QString());
    QCOMPARE(frmMain::existing()->panelText(6), QStringLiteral("制作单位：Fernwick软件开发工作室"));
    QVERIFY(!frmMain::existing()->hasDesktopPicture());

    // A path of blanks only is announced as no picture and clears it; it is stored as typed.
    env.boxes.clear();
    frmMain::existing()->setDesktopPicture(makePicture(env, QStringLiteral("old.png"), Qt::red));
    // The save closed the window, so a new instance loads the row just stored, with the default
    // name.
    w = ConfigForm::instance();
    w->CC[5]->setText(QStringLiteral("  "));
    w->OkSave_Click();
    // Only the picture notice this time, since the name loaded from the row is not blank.
    QCOMPARE(env.boxes.size(), 1);
    QCOMPARE_BOX(env.boxes[0], QStringLiteral("没有配置桌面图片文件,桌面将不显示图片!"), 32, QStringLiteral("没有图片"));
    QVERIFY(!ConfigForm::isLoaded());
    QCOMPARE(storedConfig().value(0).value(5), QStringLiteral("  "));
    QVERIFY(!frmMain::existing()->hasDesktopPicture());
}

void TestConfigForm::missingPictureFallsBackToTheOpenedOne()
{
    TestEnv env;
    env.makeDatabase();
    const QString pic = makePicture(env, QStringLiteral("kept.png"), Qt::green);
    // The picture at load time exists; the path typed later does not.
    storeConfig({"公司", "", "", "", "", pic});
    ConfigForm *w = ConfigForm::instance();
    w->CC[5]->setText(env.path(QStringLiteral("nowhere.png")));
    w->OkSave_Click();
    QCOMPARE(env.boxes.size(), 1);
    // A missing file gives a style 48 notice. The stored path stays the one loaded when the window
    // opened, and the main window keeps that picture.
    QCOMPARE_BOX(env.boxes[0], QStringLiteral("配置的图片文件不存在,系统将以缺省的图片放置!"), 48, QStringLiteral("文件没有找到"));
    QCOMPARE(storedConfig().value(0).value(5), pic);
    QVERIFY(frmMain::existing()->hasDesktopPicture());
}

void TestConfigForm::notAPictureWritesNothing()
{
    TestEnv env;
    const QString dbPath = env.makeDatabase();
    const QString pic = makePicture(env, QStringLiteral("kept.png"), Qt::green);
    storeConfig({"公司", "", "", "", "", pic});
    // A file named .bmp that holds text, so it exists but does not load as an image.
    const QString text = env.path(QStringLiteral("notes.bmp"));
    QFile f(text);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
    f.close();
    ConfigForm *w = ConfigForm::instance();
    w->show();
    // Created before the byte snapshot, so the main window's own first write is not taken for a
    // write by the save.
    frmMain::instance(); // its first load writes the index row
    // A snapshot of the whole database file; being equal afterwards means the failed save wrote
    // nothing at all.
    const QByteArray before = test::FileBytes(dbPath);
    // The trailing blank is trimmed in the message, which names the path followed by two spaces.
    w->CC[5]->setText(text + QStringLiteral(" "));
    w->OkSave_Click();
    QCOMPARE(env.boxes.size(), 1);
    QCOMPARE_BOX(env.boxes[0],
                 QStringLiteral("无效的图片文件,支持 BMP、WMF、ICO、JPG、GIF、\n\r\rEMF、RLE 文件类型!系统不能安装 ") + text +
                     QStringLiteral("  图片！"),
                 32, QStringLiteral("图片错误"));
    QCOMPARE(test::FileBytes(dbPath), before);
    // A bad picture keeps the window open.
    QVERIFY(ConfigForm::isLoaded());
    QVERIFY(frmMain::existing()->hasDesktopPicture()); // the picture of the stored path again
    // The trimmed path is selected from position 0, ready to type over; the trailing blank is left
    // out of the selection.
    QCOMPARE(w->CC[5]->selectionStart(), 0);
    QCOMPARE(w->CC[5]->selectedText(), text);
}

// Blanks around a typed path: the file the existence test finds is the one shown, at the save and at
// the next start, while the path is stored as typed.
void TestConfigForm::pictureFoundIsThePictureLoaded()
{
    TestEnv env;
    env.makeDatabase();
    const QString pic = makePicture(env, QStringLiteral("desk.png"), Qt::blue);
    // Two leading blanks and one trailing blank around a path that exists.
    const QString typed = QStringLiteral("  ") + pic + QStringLiteral(" ");
    ConfigForm *w = ConfigForm::instance();
    w->show();
    QVERIFY(QTest::qWaitForWindowActive(w));
    w->CC[5]->setFocus();
    QTest::keyClicks(w->CC[5], typed);
    QTest::mouseClick(w->OkSave, Qt::LeftButton);
    QVERIFY(env.boxes.isEmpty());
    QVERIFY(!ConfigForm::isLoaded());
    QVERIFY(frmMain::existing()->hasDesktopPicture());
    // The path is stored untrimmed, blanks included.
    QCOMPARE(storedConfig().value(0).value(5), typed);

    // Destroying every window and clearing g_CompanyInfo acts as a restart, so the splash has to
    // read the row again.
    forms::destroyAll();
    g_CompanyInfo = {};
    frmSplash::instance(); // reads the row and loads the main window
    // The global holds the stored path with its blanks, yet the picture is still found at 243.
    QCOMPARE(g_CompanyInfo[5], typed);
    QVERIFY(frmMain::existing()->hasDesktopPicture());

    // A missing file puts that path back, and its picture stays on the main window.
    w = ConfigForm::instance();
    // The window loaded the blank-padded path; a missing file puts that path back, not the missing
    // one.
    w->CC[5]->setText(env.path(QStringLiteral("nowhere.png")));
    QTest::mouseClick(w->OkSave, Qt::LeftButton);
    QCOMPARE(env.boxes.size(), 1);
    QCOMPARE(env.boxes[0].title, QStringLiteral("文件没有找到"));
    QCOMPARE(storedConfig().value(0).value(5), typed);
    QVERIFY(frmMain::existing()->hasDesktopPicture());
}

void TestConfigForm::missingDatabaseDisablesTheWindow()
{
    TestEnv env;
    // Points the data path at a file that does not exist before the window is created.
    g_DbPath = env.path(QStringLiteral("missing.zqd"));
    ConfigForm *w = ConfigForm::instance();
    QCOMPARE(env.boxes.size(), 1);
    // Opening gives one style 16 error. The six boxes, OkSave and the picture chooser button
    // Command1 are disabled. The mailbox button Command2 and CancelExit stay usable, and
    // CancelExit still closes the window.
    QCOMPARE_BOX(env.boxes[0], QStringLiteral("配置文件数据库没有找到，请与程序员联系！"), 16, QStringLiteral("配置出错"));
    for (QLineEdit *box : w->CC)
        QVERIFY(!box->isEnabled());
    QVERIFY(!w->OkSave->isEnabled());
    QVERIFY(!w->Command1->isEnabled());
    QVERIFY(w->Command2->isEnabled());
    QVERIFY(w->CancelExit->isEnabled());
    QTest::mouseClick(w->CancelExit, Qt::LeftButton);
    QVERIFY(!ConfigForm::isLoaded());
}

void TestConfigForm::emptyConfigThenSaveCreatesTheRow()
{
    TestEnv env;
    env.makeDatabase();
    {
        // Scoped so the connection closes before the window opens its own.
        Database db(g_DbPath, g_DbConnect);
        db.execute(QStringLiteral("DELETE FROM Config"));
    }
    ConfigForm *w = ConfigForm::instance();
    // An empty table gives a style 16 warning at opening and leaves all six boxes empty.
    QCOMPARE(env.boxes.size(), 1);
    QCOMPARE_BOX(env.boxes[0], QStringLiteral("数据出错,请与设计者联系!"), 16, QStringLiteral("警告!"));
    for (QLineEdit *box : w->CC)
        QVERIFY(box->text().isEmpty());
    w->CC[0]->setText(QStringLiteral("新公司"));
    w->CC[4]->setText(QStringLiteral("北京"));
    w->OkSave_Click();
    // The save inserts the missing row from the boxes, with the address from CC[4] in column 1.
    QCOMPARE(storedConfig(), (QList<QStringList>{{"新公司", "北京", "", "", "", ""}}));
}

void TestConfigForm::failedWriteKeepsTheOldRow()
{
    TestEnv env;
    const QString good = env.makeDatabase();
    frmMain::instance(); // the window is opened from it
    ConfigForm *w = ConfigForm::instance();
    const QList<QStringList> before = storedConfig();
    // The file goes away between opening the window and saving.
    const QString bad = env.path(QStringLiteral("locked.zqd"));
    QFile f(bad);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();
    g_DbPath = bad;
    w->CC[0]->setText(QStringLiteral("改名"));
    // The empty picture path adds a style 32 notice ahead of the failure, so the write error is
    // the second box, with style 16.
    w->CC[5]->clear();
    env.clearBoxes();
    w->OkSave_Click();
    QCOMPARE(env.boxes.size(), 2);
    QCOMPARE(env.boxes[1].style, 16);
    QVERIFY(ConfigForm::isLoaded());
    // Back on the real database: the old row is untouched, and panel 6 did not take the new name.
    g_DbPath = good;
    QCOMPARE(storedConfig(), before);
    QVERIFY(frmMain::existing()->panelText(6) != QStringLiteral("制作单位：改名"));
}

void TestConfigForm::rowChangedMeanwhileIsNotOverwritten_data()
{
    // change names what happens to the stored data between opening the window and saving.
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("state"); // -1: not refused
    QTest::newRow("telephone changed") << "phone" << int(RowState::Changed);
    QTest::newRow("picture path changed") << "picture" << int(RowState::Changed);
    QTest::newRow("row deleted") << "delete" << int(RowState::Gone);
    QTest::newRow("another database in use") << "database" << int(RowState::Changed);
    // With "fill", the table is empty when the window loads and gains a row before the save.
    QTest::newRow("row stored into the empty table") << "fill" << int(RowState::Changed);
    // The same row stored again counts as unchanged, so the save goes through.
    QTest::newRow("same row saved again") << "same" << -1;
}

// The dialog was opened, a fax number typed, and meanwhile the stored row changed (another workstation,
// or the data path now names another database): the save writes nothing, shows the row as it stands,
// and the next save goes through against that row.
void TestConfigForm::rowChangedMeanwhileIsNotOverwritten()
{
    QFETCH(QString, change);
    QFETCH(int, state);
    TestEnv env;
    const QString fileA = env.makeDatabase();
    const QString picA = makePicture(env, QStringLiteral("a.png"), Qt::blue);
    const QString picB = makePicture(env, QStringLiteral("b.png"), Qt::red);
    const QStringList rowA = {"甲公司", "甲地址", "010-1", "010-2", "张三", picA};
    const QStringList rowB = {"乙公司", "乙地址", "020-1", "020-2", "李四", picB};
    // For "fill", the window opens on an empty table, so a name and a picture are typed before the
    // fax number.
    const bool emptyAtLoad = change == QLatin1String("fill");
    if (emptyAtLoad)
        test::DbExec(QStringLiteral("DELETE FROM Config"));
    else
        storeConfig(rowA);
    frmMain *main = frmMain::instance();
    main->setDesktopPicture(QString()); // so a picture put up by a refused save would show
    const QString panel = main->panelText(6);

    ConfigForm *w = shownForm();
    QVERIFY(!w->hasUnsavedEdits());
    if (emptyAtLoad) {
        typeOver(w->CC[0], QStringLiteral("Bing Co"));
        typeOver(w->CC[5], picA);
    }
    // The one edit every row makes before the change.
    typeOver(w->CC[2], QStringLiteral("fax 0101"));
    QVERIFY(w->hasUnsavedEdits());
    // The boxes as a row, which is what a successful save must leave in the table.
    const QStringList typed = rowShown(w);

    if (change == QLatin1String("phone"))
        test::DbExec(QStringLiteral("UPDATE Config SET 公司电话 = '010-9'"));
    else if (change == QLatin1String("picture"))
        test::DbExec(QStringLiteral("UPDATE Config SET 桌面图片路径 = ?"), {picB});
    else if (change == QLatin1String("delete"))
        test::DbExec(QStringLiteral("DELETE FROM Config"));
    else if (change == QLatin1String("database")) {
        // makeDatabase makes B.zqd the database the globals name, so storeConfig and the save
        // below use it while the window still holds A's row.
        env.makeDatabase(QStringLiteral("B.zqd"));
        storeConfig(rowB);
    } else if (change == QLatin1String("fill"))
        storeConfig(rowB);
    else
        storeConfig(rowA);
    // Read after the change, because in the "database" case the data path now names B.zqd.
    const QString file = g_DbPath;
    const QList<QStringList> stored = storedConfig();
    const QByteArray bytes = test::FileBytes(file);
    // Both files are snapshotted, so a refused save must leave both the current database and A
    // unchanged.
    const QByteArray bytesA = test::FileBytes(fileA);
    env.clearBoxes();
    QTest::mouseClick(w->OkSave, Qt::LeftButton);

    if (state < 0) {
        QVERIFY(env.boxes.isEmpty());
        QVERIFY(!ConfigForm::isLoaded());
        QCOMPARE(storedConfig(), QList<QStringList>{typed});
        return;
    }
    QCOMPARE(env.boxes.size(), 1);
    // One style 48 box whose text RecordChangedText gives for the expected RowState.
    QCOMPARE_BOX(env.boxes[0], RecordChangedText(RowState(state)), 48, QStringLiteral("提示："));
    QCOMPARE(test::FileBytes(file), bytes);
    QCOMPARE(test::FileBytes(fileA), bytesA);
    QVERIFY(ConfigForm::isLoaded() && w->isVisible());
    // The refused save reloads the boxes from the row as it now stands; after "delete" that means
    // six empty boxes.
    QCOMPARE(rowShown(w), stored.value(0, QStringList(6, QString())));
    // The picture path kept for later saves follows the reload.
    QCOMPARE(w->savedPicturePath(), stored.value(0).value(5));
    // The reload clears the unsaved-edits flag.
    QVERIFY(!w->hasUnsavedEdits());
    QVERIFY(!main->hasDesktopPicture());
    QCOMPARE(main->panelText(6), panel);

    // The next save is tested against the row now shown.
    env.clearBoxes();
    typeOver(w->CC[2], QStringLiteral("fax 0202"));
    QStringList expected = rowShown(w);
    // After "delete" the reloaded name is empty, so the second save stores the default name.
    if (expected[0].isEmpty())
        expected[0] = QStringLiteral("Fernwick软件开发工作室");
    QTest::mouseClick(w->OkSave, Qt::LeftButton);
    // The only boxes allowed here are the style 32 notices for an empty name or picture after
    // "delete".
    for (const test::RecordedBox &box : env.boxes)
        QVERIFY2(box.style == 32, qPrintable(box.text)); // only the notices of an empty name or picture
    QVERIFY(!ConfigForm::isLoaded());
    QCOMPARE(storedConfig(), QList<QStringList>{expected});
}

void TestConfigForm::saveTestsTheRowUnderItsLock_data()
{
    // rowsAtRead rows are in Config when the row is read; change is SQL run between that read and
    // the save.
    QTest::addColumn<int>("rowsAtRead");
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("state");
    QTest::newRow("as read") << 1 << "" << int(RowState::AsRead);
    QTest::newRow("one column changed") << 1 << "UPDATE Config SET 负责人 = 'x'" << int(RowState::Changed);
    // Changing only the letter case counts as a change, so the comparison is case-sensitive.
    QTest::newRow("letter case changed") << 1 << "UPDATE Config SET 公司名称 = 'ACME'" << int(RowState::Changed);
    QTest::newRow("gone") << 1 << "DELETE FROM Config" << int(RowState::Gone);
    QTest::newRow("none read, still empty") << 0 << "" << int(RowState::AsRead);
    QTest::newRow("none read, a row stored")
        << 0 << "INSERT INTO Config VALUES ('n', '', '', '', '', '')" << int(RowState::Changed);
    // Two rows are no row the window could have meant; a save makes the table whole again.
    QTest::newRow("two rows read, still two") << 2 << "" << int(RowState::AsRead);
    QTest::newRow("two rows read, one left")
        << 2 << "DELETE FROM Config WHERE 公司名称 = 'other'" << int(RowState::Changed);
}

// The rule the save applies inside its transaction, given a row read and what happened to it since.
void TestConfigForm::saveTestsTheRowUnderItsLock()
{
    QFETCH(int, rowsAtRead);
    QFETCH(QString, change);
    QFETCH(int, state);
    TestEnv env;
    const QString path = env.makeDatabase();
    test::DbExec(QStringLiteral("DELETE FROM Config"));
    // The first row is named "acme", any second row "other", so 425 can delete the second row
    // alone.
    for (int i = 0; i < rowsAtRead; ++i)
        test::DbExec(QStringLiteral("INSERT INTO Config VALUES (?, 'a', 'p', 'f', 'h', '')"),
                     {i == 0 ? QStringLiteral("acme") : QStringLiteral("other")});
    RowAsRead read;
    {
        Database db(g_DbPath, g_DbConnect);
        read = CompanyRowAsRead(db.openTable(QStringLiteral("Config")));
    }
    // A row counts as read only when the table held exactly one; zero or two rows read give false.
    QCOMPARE(read.isRead(), rowsAtRead == 1);
    if (!change.isEmpty())
        test::DbExec(change);
    const QByteArray before = test::FileBytes(path);
    const CompanyInfo info = {"新", "b", "q", "g", "i", ""};
    // SaveCompanyInfo returns the RowState it found. With AsRead the table ends with exactly this
    // one row, even when two rows were there before. With any other state the database file keeps
    // its exact bytes.
    QCOMPARE(int(SaveCompanyInfo(info, read)), state);
    if (state == int(RowState::AsRead))
        QCOMPARE(storedConfig(), (QList<QStringList>{{info.begin(), info.end()}}));
    else
        QCOMPARE(test::FileBytes(path), before);
}

void TestConfigForm::unsavedEditsAreWhatTheBoxesGained()
{
    TestEnv env;
    env.makeDatabase();
    storeConfig({"公司", "地址", "电话", "传真", "王五", ""});
    ConfigForm *w = shownForm();
    QVERIFY(!w->hasUnsavedEdits());
    w->CC[3]->setFocus();
    // Adding a space and then deleting it: the flag compares the boxes with the loaded values, not
    // with whether a key was pressed.
    QTest::keyClick(w->CC[3], Qt::Key_End);
    QTest::keyClick(w->CC[3], Qt::Key_Space);
    QVERIFY(w->hasUnsavedEdits());
    QTest::keyClick(w->CC[3], Qt::Key_Backspace);
    QVERIFY(!w->hasUnsavedEdits());
    // Text set from code counts as an edit, just as typed text does.
    w->CC[5]->setText(env.path(QStringLiteral("chosen.png"))); // as the picture chooser writes it
    QVERIFY(w->hasUnsavedEdits());
    // A picture failure keeps the window open with what was typed.
    w->CC[5]->setText(makePicture(env, QStringLiteral("chosen.png"), Qt::green));
    // A valid PNG cut to three bytes, so the file exists but fails to load, giving a "图片错误" box.
    QFile::resize(w->CC[5]->text(), 3);
    env.clearBoxes();
    w->OkSave_Click();
    QCOMPARE(env.boxes.value(0).title, QStringLiteral("图片错误"));
    // After the picture failure, what was typed still counts as unsaved.
    QVERIFY(w->hasUnsavedEdits());
    ConfigForm::unload();

    // An empty table: the load leaves empty boxes, and only typing makes an edit.
    test::DbExec(QStringLiteral("DELETE FROM Config"));
    w = shownForm();
    QVERIFY(!w->hasUnsavedEdits());
    typeOver(w->CC[1], QStringLiteral("1"));
    QVERIFY(w->hasUnsavedEdits());
    ConfigForm::unload();

    // A window opened without a database loads nothing and reports no edits.
    g_DbPath = env.path(QStringLiteral("missing.zqd"));
    QVERIFY(!ConfigForm::instance()->hasUnsavedEdits());
}

void TestConfigForm::boxBehaviour()
{
    TestEnv env;
    env.makeDatabase();
    ConfigForm *w = ConfigForm::instance();
    w->show();
    QVERIFY(QTest::qWaitForWindowActive(w));
    w->CC[1]->setFocus();
    // The focused box gets a blue background with white text.
    QCOMPARE(w->CC[1]->palette().color(QPalette::Base), QColor(0, 0, 0xFF));
    QCOMPARE(w->CC[1]->palette().color(QPalette::Text), QColor(Qt::white));
    QTest::keyClicks(w->CC[1], QStringLiteral("a'b"));
    QTest::keyClick(w->CC[1], Qt::Key_Tab);
    // A single quote in a box is reported with a style 48 box when focus leaves it, and focus
    // stays in that box.
    QCOMPARE(env.boxes.size(), 1);
    QCOMPARE_BOX(env.boxes[0], QStringLiteral("该项目之中有特殊字符<'>,请删除。"), 48, QStringLiteral("提示："));
    QCOMPARE(QApplication::focusWidget(), w->CC[1]);
    w->CC[1]->clear();
    // Up moves to the box before. The box left behind gets its white background back.
    QTest::keyClick(w->CC[1], Qt::Key_Up);
    QCOMPARE(QApplication::focusWidget(), w->CC[0]);
    QCOMPARE(w->CC[1]->palette().color(QPalette::Base), QColor(Qt::white));
    QTest::keyClick(w->CC[0], Qt::Key_Up); // nothing above box 0
    QCOMPARE(QApplication::focusWidget(), w->CC[0]);
    w->CC[5]->setFocus();
    QTest::keyClick(w->CC[5], Qt::Key_Down); // nothing below box 5
    QCOMPARE(QApplication::focusWidget(), w->CC[5]);
    // Down from box 4 goes to box 5.
    QTest::keyClick(w->CC[4], Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), w->CC[5]);
    w->CC[2]->setFocus();
    // Return moves on to the next box, like Down.
    QTest::keyClick(w->CC[2], Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), w->CC[3]);
}

void TestConfigForm::pictureChooserWritesTheBox()
{
    TestEnv env;
    env.makeDatabase();
    const QString pic = makePicture(env, QStringLiteral("chosen.png"), Qt::yellow);
    ConfigForm *w = ConfigForm::instance();
    bool modal = false;
    // The click at 539 blocks while the modal chooser runs, so the chooser is filled and confirmed
    // from a zero-delay timer that fires inside its event loop.
    QTimer::singleShot(0, [&] {
        SelectFile *chooser = SelectFile::existing();
        modal = chooser && chooser->isModal();
        chooser->setDirPath(env.dir());
        chooser->Text1->setText(pic);
        chooser->Command1_Click();
    });
    QTest::mouseClick(w->Command1, Qt::LeftButton);
    QVERIFY(modal);
    // Confirming closes the chooser and writes the chosen path into box 5.
    QVERIFY(!SelectFile::isLoaded());
    QCOMPARE(w->CC[5]->text(), pic);
}

void TestConfigForm::mailboxButtonOpensTheMailbox()
{
    TestEnv env;
    env.makeDatabase();
    ConfigForm *w = ConfigForm::instance();
    w->show();
    QTest::mouseClick(w->Command2, Qt::LeftButton);
    frmemail *mailbox = frmemail::existing();
    QVERIFY(mailbox && mailbox->isVisible());
    // The mailbox opens without a modal state and without a parent, and the settings window stays
    // open.
    QVERIFY(!mailbox->isModal() && !mailbox->parentWidget());
    QVERIFY(ConfigForm::isLoaded() && w->isVisible());
}

QTEST_MAIN(TestConfigForm)
#include "tst_configform.moc"
