// Windows opened and closed many times over, as a user does through a long day: a closed window leaves
// no object and no memory behind.

#include "app/Globals.h"
#include "app/Startup.h"
#include "app/frmMain.h"
#include "data/Database.h"
#include "reports/Frmbook.h"
#include "reports/frmSearchForm.h"
#include "tests/common/TestSupport.h"
#include "tests/reports/Leftovers.h"
#include "tests/reports/ReportsFixture.h"

#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>

#include <functional>

using namespace tv;
using tv::test::TestEnv;

namespace {

// Rounds of `open` and `close` leave nothing behind, the heap growing by less than half a kilobyte a round
// (a closed query window used to keep some 10 kB).
void verifyNothingLeft(const std::function<void()> &open, const std::function<void()> &close, int rounds)
{
    test::VerifyRoundsLeaveNothing(
        [&] {
            open();
            QCoreApplication::processEvents();
            close();
        },
        20, rounds, 512);
}

} // namespace

class TestWindowCycles : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void queryWindow();
    void notebook();
};

// As the program starts.
void TestWindowCycles::initTestCase()
{
    UseProgramIcon();
    UseProgramStyle();
}

// 查询记录, 确定, 关闭: the window opens maximised, its buttons in the main window's menu bar.
void TestWindowCycles::queryWindow()
{
    TestEnv env;
    env.makeDatabase();
    {
        Database db(g_DbPath, g_DbConnect);
        test::AddIndexAndHoldings(db, 5);
    }
    QVERIFY(test::OpenManager());
    frmMain *m = frmMain::instance();
    verifyNothingLeft(
        [m] {
            m->Toolbar1_ButtonClick(QStringLiteral("Search"));
            QCoreApplication::processEvents();
            frmSearchForm *w = frmSearchForm::existing();
            QVERIFY(w && w->parentWidget()->isMaximized());
            QTest::mouseClick(w->Command1, Qt::LeftButton);
        },
        [] { QTest::mouseClick(frmSearchForm::existing()->Command2, Qt::LeftButton); }, 100);
    QVERIFY(env.boxes.isEmpty());
}

// 记事簿 and its close box.
void TestWindowCycles::notebook()
{
    TestEnv env;
    env.makeDatabase();
    QVERIFY(test::OpenManager());
    frmMain *m = frmMain::instance();
    verifyNothingLeft([m] { m->Toolbar1_ButtonClick(QStringLiteral("frmbook")); },
                      [] { Frmbook::existing()->parentWidget()->close(); }, 60);
    QVERIFY(env.boxes.isEmpty());
}

QTEST_MAIN(TestWindowCycles)
#include "tst_windowcycles.moc"
