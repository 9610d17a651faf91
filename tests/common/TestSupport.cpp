/*
 * Builds the isolated world each test runs in, then gives helpers for data, files and input.
 * TestEnv swaps the program's message box, clock, beep, URL and file-chooser seams for recorders,
 * puts settings under its own folder, and installs a shell-script sendmail that writes each
 * message to numbered files. makeDatabase sets g_DbPath and g_DbConnect, which DbExec, DbCount and
 * StoredQuote open on every call, so it must run before them. Other helpers build SQLite files in
 * states the program refuses, drive widgets with simulated input, and read xlsx cells through
 * unzip. The destructor destroys forms, waits for mail transports and resets the seams and module
 * state.
 */
#include "tests/common/TestSupport.h"

#include "app/Forms.h"
#include "app/Globals.h"
#include "app/Seams.h"
#include "app/Shared.h"
#include "app/frmMain.h"
#include "data/Database.h"
#include "data/Schema.h"
#include "data/Settings.h"
#include "journal/frmManager.h"
#include "quotes/AlertMail.h"
#include "quotes/FundQuotes.h"
#include "quotes/Services.h"
#include "quotes/StockQuotes.h"
#include "tools/quoteserver/HttpServer.h"
#include "tools/quoteserver/QuotePages.h"
#include "tools/quoteserver/QuoteService.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QXmlStreamReader>

#include <sqlite3.h>

namespace tv::test {

namespace {
// Answer given when a test queued none; only the low four bits of the style choose it. Example:
// style 36 gives 36 & 0x0F = 4, so vbYes; style 16 gives 0, so vbOK.
int defaultAnswer(int style)
{
    switch (style & 0x0F) {
    case 2: return vbAbort;
    case 3:
    case 4: return vbYes;
    case 5: return vbRetry;
    default: return vbOK;
    }
}
} // namespace

TestEnv::TestEnv()
{
    // Module state is reset first so a previous test's state does not carry over; the program-end
    // handler does nothing, so code that ends the program leaves the test process running.
    ResetModuleState();
    InstallStatusWriter();
    forms::setProgramEndHandler([] {});
    SetSettingsFolder(m_dir.filePath(QStringLiteral("settings")));
    // Every box is recorded. whileBoxShown gets a copy of the record, which stays valid even if
    // the callback shows more boxes and boxes grows. Queued answers are used in order, then
    // defaultAnswer.
    seams::msgBox = [this](const QString &text, int style, const QString &title) {
        boxes.append({text, style, title});
        if (whileBoxShown) {
            const RecordedBox box = boxes.last();
            whileBoxShown(box);
        }
        return answers.isEmpty() ? defaultAnswer(style) : answers.takeFirst();
    };
    // The clock reads the now field at each call, so a test moves time by assigning env.now;
    // openUrl records the URL and reports openSucceeds, and both choosers return an empty string.
    seams::now = [this] { return now; };
    seams::beep = [this] { ++beeps; };
    seams::openUrl = [this](const QUrl &url) {
        openedUrls << url;
        return openSucceeds;
    };
    seams::openFile = [](QWidget *, const QString &, const QString &, const QString &) { return QString(); };
    seams::chooseFolder = [](QWidget *, const QString &, const QString &) { return QString(); };

    // The script uses mkdir as its lock because creating an existing directory fails; inside the
    // lock it counts the .eml files and creates an empty n.eml, reserving n before unlocking.
    // Example: with 0.eml and 1.eml present, the next run writes 2.eml and 2.args. The delay and
    // fail files are checked on each run.
    const QString mailDir = path(QStringLiteral("mail"));
    QDir().mkpath(mailDir);
    // Transports run side by side: each takes its number under a lock.
    script(QStringLiteral("sendmail"),
           "dir='" + mailDir.toUtf8() +
               "'\n"
               "while ! mkdir \"$dir/lock\" 2>/dev/null; do sleep 0.01; done\n"
               "n=$(ls \"$dir\" | grep -c '\\.eml$')\n"
               ": > \"$dir/$n.eml\"\n"
               "rmdir \"$dir/lock\"\n"
               "printf '%s\\n' \"$@\" > \"$dir/$n.args\"\n"
               "cat > \"$dir/$n.eml\"\n"
               "if [ -e \"$dir/delay\" ]; then sleep \"$(cat \"$dir/delay\")\"; fi\n"
               "if [ -e \"$dir/fail\" ]; then exit 1; fi\n");
    SaveSetting(kAppNameShared, QStringLiteral("frmemail"), QStringLiteral("sendmail"), mailTransport());
}

// Waits up to 5000 ms for running transports so each message is complete; mailsNow reads at once
// and can see a reserved but still empty message.
QList<QByteArray> TestEnv::mails() const
{
    WaitForMailTransports(5000);
    return mailsNow();
}

QList<QByteArray> TestEnv::mailsNow() const
{
    QList<QByteArray> out;
    // Reads 0.eml, 1.eml and so on, stopping at the first missing number; the numbers have no gaps
    // because each is reserved under the lock.
    for (int n = 0; QFile::exists(path(QStringLiteral("mail/%1.eml").arg(n))); ++n)
        out << FileBytes(path(QStringLiteral("mail/%1.eml").arg(n)));
    return out;
}

QStringList TestEnv::mailArguments(int mail) const
{
    // One argument per line; SkipEmptyParts drops the part after the final newline, and with it
    // any argument that was empty.
    return QString::fromUtf8(FileBytes(path(QStringLiteral("mail/%1.args").arg(mail)))).split(u'\n', Qt::SkipEmptyParts);
}

void TestEnv::setMailDelay(int seconds)
{
    // A positive delay is written as the seconds the script sleeps after each message; zero or
    // less removes the file. If the file cannot be opened, a positive delay changes nothing.
    QFile delay(path(QStringLiteral("mail/delay")));
    if (seconds > 0 && delay.open(QIODevice::WriteOnly))
        delay.write(QByteArray::number(seconds));
    else if (seconds <= 0)
        delay.remove();
}

QString TestEnv::script(const QString &name, const QByteArray &text) const
{
    // The shell header goes before the text and the owner may execute the file; the name is
    // returned even when the file could not be written.
    QFile f(path(name));
    if (f.open(QIODevice::WriteOnly)) {
        f.write("#!/bin/sh\n" + text);
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    return f.fileName();
}

void TestEnv::setMailFails(bool fails)
{
    // The script tests only whether the file exists, so opening it for writing, which creates it
    // empty, is enough.
    QFile flag(path(QStringLiteral("mail/fail")));
    if (fails)
        flag.open(QIODevice::WriteOnly);
    else
        flag.remove();
}

TestEnv::~TestEnv()
{
    // Forms go first, while the seams still record, and transports get up to 2000 ms to end before
    // the seams, folders, database path and module state are reset.
    forms::destroyAll();
    FinishMailTransports(2000);
    SetStatusWriter(nullptr);
    seams::reset();
    SetSettingsFolder(QString());
    SetLocalDatabasePath(QString());
    ResetModuleState();
}

QString TestEnv::makeDatabase(const QString &name)
{
    // Besides the globals that DbExec and DbCount open, the path is saved under Data/Path for code
    // that reads it from settings.
    const QString p = path(name);
    CreateEmptyDatabase(p, ConnectString());
    g_DbPath = p;
    g_DbConnect = ConnectString();
    SaveSetting(ExeAppName(), QStringLiteral("Data"), QStringLiteral("Path"), p);
    return p;
}

QString TestEnv::makeLocalDatabase()
{
    // The folder program/data under the environment is created before the file is made in it.
    const QString p = path(QStringLiteral("program/data/File.zqd"));
    QDir().mkpath(QFileInfo(p).path());
    CreateEmptyDatabase(p, ConnectString());
    SetLocalDatabasePath(p);
    return p;
}

bool ServeQuotes(HttpServer &server, const QStringList &unset)
{
    // When the server cannot listen, this returns false and leaves the settings alone; otherwise
    // every service key points at the server, except those in unset, which get an empty string.
    if (!server.listen())
        return false;
    for (const QString &key : services::Keys())
        SaveSetting(kAppNameShared, QStringLiteral("Services"), key, unset.contains(key) ? QString() : server.address());
    return true;
}

// Index 0 of each code list is empty so codes count from 1; n is 10 for the stocks.
QList<PageReader> PageReaders(int fundCount)
{
    static const QString detail = QStringLiteral("http://quotes.test:8080");
    static const QString links = QStringLiteral("http://pages.test");
    static const QString fundPages = QStringLiteral("http://funds.test/fund");
    static const QString profiles = QStringLiteral("http://profiles.test");
    static const QString lookup = QStringLiteral("http://lookup.test:81");
    static const QStringList stocks = {QString(), "600000", "600001", "600002", "600003", "600004",
                                       "000005",  "000006", "000007", "000008", "shzs000001"};
    QStringList funds = {QString(), "161005", "110022", "519001", "000001", "270002",
                         "050001",  "161006", "161007", "161008", "161009"};
    // Funds past the ten listed get generated codes, and the list is cut to fundCount + 1 entries.
    // Example: fundCount 12 adds i = 11 and 12 as 200011 and 200012; fundCount 5 keeps the empty
    // entry and the first five codes.
    for (int i = int(funds.size()); i <= fundCount; ++i)
        funds << QStringLiteral("2%1").arg(i, 5, 10, QLatin1Char('0'));
    funds = funds.mid(0, fundCount + 1);
    const int n = int(stocks.size()) - 1;
    const int f = fundCount;
    // Each reader pairs a name and a fixed text with a parser; the lambdas capture the lists and
    // counts by value, so they stay usable after this function returns.
    return {
        {QStringLiteral("star"), detail + QStringLiteral("/ar/f10.asp?code=6000000"),
         [=](const QString &reply) { return ReadStarReply(reply, stocks, n, detail); }},
        {QStringLiteral("sina"), QStringLiteral("sh600000="),
         [=](const QString &reply) { return ReadSinaReply(reply, stocks, n, links); }},
        {QStringLiteral("sohu"), QStringLiteral("0600000="),
         [=](const QString &reply) { return ReadSohuReply(reply, stocks, n, links); }},
        {QStringLiteral("fund list"), QStringLiteral("</td><td><nobr><a href=\"") + fundPages + "/161005",
         [=](const QString &reply) { return ReadFundPrices(reply, funds, f, fundPages, profiles); }},
        {QStringLiteral("fund ranking"), lookup + QStringLiteral("/suggest/lookup_n.php?q=161005"),
         [=](const QString &reply) { return ReadFundSina(reply, funds, f, lookup); }},
    };
}

namespace {
constexpr const char *kProxyVariables[] = {"http_proxy", "HTTP_PROXY", "no_proxy",
                                           "NO_PROXY",   "all_proxy",  "ALL_PROXY"};
} // namespace

ProxyEnvironment::ProxyEnvironment(const QByteArray &httpProxy)
{
    // Both the value and whether it was set are kept, so a variable set to an empty value is
    // restored as set, not removed; all are cleared so only httpProxy, when given, is seen.
    for (const char *name : kProxyVariables) {
        m_saved.append({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
        qunsetenv(name);
    }
    if (!httpProxy.isEmpty())
        qputenv("http_proxy", httpProxy);
}

ProxyEnvironment::~ProxyEnvironment()
{
    // Set variables get their old value back; the rest are unset again.
    for (const Saved &s : m_saved) {
        if (s.set)
            qputenv(s.name, s.value);
        else
            qunsetenv(s.name);
    }
}

QString Units(std::initializer_list<char16_t> units)
{
    // Building the string one UTF-16 unit at a time allows lone surrogates, NUL and noncharacters,
    // which a literal does not give cleanly.
    QString s;
    for (char16_t u : units)
        s.append(QChar(u));
    return s;
}

QList<TypedText> TypedTexts()
{
    // The flag is false for the lone high and low surrogates, NUL, a leading U+FEFF and U+FFFF,
    // and true for plain text, a character outside the basic plane and the zero-width space.
    return {
        {QStringLiteral("half pair, high"), Units({u'A', 0xD800, u'Z'}), false},
        {QStringLiteral("half pair, low"), Units({u'A', u'Z', 0xDC00}), false},
        {QStringLiteral("NUL"), Units({u'a', 0, u'b'}), false},
        {QStringLiteral("byte-order mark"), Units({0xFEFF, u'a', u'b'}), false},
        {QStringLiteral("U+FFFF"), Units({u'a', u'b', 0xFFFF}), false},
        {QStringLiteral("ordinary"), QStringLiteral("平安银行"), true},
        {QStringLiteral("beyond the basic plane"), QStringLiteral("𠀀A"), true},
        {QStringLiteral("zero-width space"), Units({u'a', 0x200B, u'b'}), true},
    };
}

QByteArray FileBytes(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened gives an empty array, the same as an empty file.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

bool ProcessAlive(const QByteArray &pid)
{
    // "pid (name) state ...": the name may hold blanks and brackets, the state follows the last ")".
    const QByteArray stat = FileBytes("/proc/" + QString::fromLatin1(pid.trimmed()) + "/stat");
    // Worked: for "123 (a b) S 1" the last ')' is at 8, so the state is at 10, 'S'. A missing
    // process reads as empty, -1 + 2 = 1, so false; a zombie, 'Z', counts as gone.
    const qsizetype state = stat.lastIndexOf(')') + 2;
    return state > 1 && state < stat.size() && stat[state] != 'Z';
}

void RunNestedLoop()
{
    // A zero-interval timer fires once per pass through the event loop, and the loop quits on the
    // fifth, so pending events get five passes inside a nested loop.
    QEventLoop loop;
    QTimer pass;
    int passes = 0;
    QObject::connect(&pass, &QTimer::timeout, &loop, [&] {
        if (++passes == 5)
            loop.quit();
    });
    pass.start(0);
    loop.exec();
}

QMap<QString, QByteArray> FileWithSides(const QString &path)
{
    // Keyed by suffix, with "" for the main file; absent side files are left out, so two snapshots
    // are equal only if the same files exist with the same bytes.
    QMap<QString, QByteArray> out;
    for (const QString &suffix :
         {QString(), QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")})
        if (QFile::exists(path + suffix))
            out.insert(suffix, FileBytes(path + suffix));
    return out;
}

namespace {

void exec(sqlite3 *h, const char *sql)
{
    // sqlite3_exec runs each statement in the string in turn; any failure ends the process with
    // the statement and SQLite's message.
    if (sqlite3_exec(h, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        qFatal("%s: %s", sql, sqlite3_errmsg(h));
}

// Copies the files of `from` that exist to the same names under `to` while `from` is held open, so the
// copy is left as the other program has it at this moment.
void copyWithSides(const QString &from, const QString &to)
{
    for (const QString &suffix :
         {QString(), QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        // The destination side file is removed first, so one the source lacks is not left over
        // from an earlier copy.
        QFile::remove(to + suffix);
        if (QFile::exists(from + suffix) && !QFile::copy(from + suffix, to + suffix))
            qFatal("cannot copy %s", qPrintable(from + suffix));
    }
}

} // namespace

void MakeForeignWalFile(const QString &path)
{
    const QString work = path + QStringLiteral(".making");
    sqlite3 *h = nullptr;
    sqlite3_open(work.toUtf8().constData(), &h);
    // The checkpoint moves the table and 'one' into the main file and empties the log, so 'two'
    // and 'three' exist only in the -wal file.
    exec(h, "PRAGMA journal_mode=WAL; CREATE TABLE notes (n TEXT); INSERT INTO notes VALUES ('one');"
            "PRAGMA wal_checkpoint(TRUNCATE); INSERT INTO notes VALUES ('two'), ('three');");
    // The copy is taken before closing because closing the last connection checkpoints and removes
    // the -wal file.
    copyWithSides(work, path);
    sqlite3_close(h);
    // Only the work files are removed; the copy at path keeps its -wal and -shm files.
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(work + suffix);
}

void MakeHotJournalFile(const QString &path, bool ours, int rows)
{
    const QString work = path + QStringLiteral(".making");
    // With ours the file is first made as the program makes its databases; otherwise a bare
    // one-column Detail table is created.
    if (ours)
        CreateEmptyDatabase(work, ConnectString());
    sqlite3 *h = nullptr;
    sqlite3_open(work.toUtf8().constData(), &h);
    // DELETE mode keeps a rollback journal beside the file, the 10-page cache forces pages out
    // early, and FULL sync writes them.
    exec(h, "PRAGMA journal_mode=DELETE; PRAGMA cache_size=10; PRAGMA synchronous=FULL");
    if (!ours)
        exec(h, "CREATE TABLE Detail (证券名称 TEXT)");
    // A change too large for the cache spills into the file before it commits; the journal holds the
    // pages as they were.
    exec(h, "BEGIN");
    // Each name is 240 hex characters plus its row number, so enough rows cannot stay in the
    // cache.
    const QByteArray insert =
        QByteArrayLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                          "WHERE i < ") +
        QByteArray::number(rows) + ") INSERT INTO Detail (证券名称) SELECT hex(randomblob(120)) || i FROM n";
    exec(h, insert.constData());
    // Copying mid-transaction leaves a main file with uncommitted pages and a journal with the
    // originals, which a later opener finds hot; the rollback then restores the work file before
    // it is removed.
    copyWithSides(work, path);
    exec(h, "ROLLBACK");
    sqlite3_close(h);
    QFile::remove(work);
}

void MakeRefusedFile(const QString &kind, const QString &path)
{
    // Kinds: a WAL file held open elsewhere, a hot journal, a database under another connect
    // string, a valid database missing its last byte, or plain text; any other kind ends the
    // process.
    if (kind == u"wal") {
        MakeForeignWalFile(path);
    } else if (kind == u"hot") {
        MakeHotJournalFile(path, false);
    } else if (kind == u"password") {
        CreateEmptyDatabase(path, ConnectString(QStringLiteral("otherword1")));
    } else {
        QByteArray bytes = QByteArrayLiteral("这不是数据库\r\n");
        if (kind == u"damaged") {
            CreateEmptyDatabase(path, ConnectString());
            bytes = FileBytes(path);
            bytes.chop(1);
        } else if (kind != u"text") {
            qFatal("no such kind of file: %s", qPrintable(kind));
        }
        QFile f(path);
        // The write truncates, so any file at path is fully replaced; a short write ends the
        // process.
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
    }
}

QString RefusedFileText(const QString &kind, const QString &path, bool withRestore)
{
    // The wal, hot and text kinds all give the not-ours message; withRestore matters only for a
    // damaged file.
    if (kind == u"password")
        return DbWrongPasswordText(path);
    if (kind == u"damaged")
        return DbDamagedText(path, withRestore);
    return DbNotOursText(path);
}

void DbExec(const QString &sql, const QVariantList &args)
{
    // Each call opens its own Database on the current g_DbPath and g_DbConnect, so it follows
    // whichever database makeDatabase set last.
    Database db(g_DbPath, g_DbConnect);
    db.execute(sql, args);
}

int DbCount(const QString &sql, const QVariantList &args)
{
    Database db(g_DbPath, g_DbConnect);
    // A value that does not convert to int gives 0.
    return db.scalar(sql, args).toInt();
}

QString StoredQuote(const QString &code)
{
    Database db(g_DbPath, g_DbConnect);
    // typeof gives the storage class, so a price stored as text reads differently from one stored
    // as a number.
    const RowSet rs =
        db.openQuery(QStringLiteral("SELECT 更新日期, typeof(市场价格), 市场价格, typeof(涨跌幅), 涨跌幅 "
                                    "FROM Detail WHERE 证券代码 = ?"),
                     {code});
    if (rs.isEmpty())
        return QStringLiteral("<none>");
    return rs.text(0, 0) + u'|' + rs.text(0, 1) + u' ' + rs.text(0, 2) + u'|' + rs.text(0, 3) + u' ' +
           rs.text(0, 4);
}

void AddQuoteTextSecurities()
{
    Database db(g_DbPath, g_DbConnect);
    // One 股票 security for each QuoteTexts entry, coded by QuoteTextCode and priced 1.
    for (int i = 0; i < QuoteTexts().size(); ++i)
        AddSecurity(db, QStringLiteral("股票"), QuoteTextCode(i), 1);
}

QStringList QuoteTextRows(bool expected)
{
    QStringList rows;
    const QList<QuoteText> &texts = QuoteTexts();
    for (int i = 0; i < texts.size(); ++i) {
        // With expected false each row is what is stored; with true it is what should be: an entry
        // with an empty quote keeps the seeded date, real 1 and empty text, any other the later
        // date with its quote and quoted change.
        const QString row =
            !expected ? StoredQuote(QuoteTextCode(i))
            : texts[i].quote.isEmpty()
                ? QStringLiteral("2026-12-09|real 1|text ")
                : QStringLiteral("2026-12-10|real %1|text %2").arg(texts[i].quote, texts[i].quotedChange);
        // Each row starts with the entry's tag, so both lists line up entry by entry.
        rows << QString::fromUtf8(texts[i].tag) + QStringLiteral(": ") + row;
    }
    return rows;
}

void AddSecurity(Database &db, const QString &name, const QString &code, double price)
{
    // Same account, target, stop and buy values and seeded date as the journal tests' row; only
    // name, code and price are bound.
    db.execute(QStringLiteral(
                   "INSERT INTO Detail (股东账号, 证券名称, 证券代码, 基本面, 分析评论, 目标价, 市场价格, "
                   "涨跌幅, 更新日期, 止损位, 买入点) VALUES ('A000000001', ?, ?, '', '', 12, ?, '', "
                   "'2026-12-09', 9, 9.5)"),
               {name, code, price});
}

void TypeOver(QLineEdit *box, const QString &text)
{
    // The click gives the box focus; End then Shift+Home selects the whole text, so the typed text
    // replaces it.
    QTest::mouseClick(box, Qt::LeftButton);
    QTest::keyClick(box, Qt::Key_End);
    QTest::keyClick(box, Qt::Key_Home, Qt::ShiftModifier);
    QTest::keyClicks(box, text);
}

void TypeKeys(QWidget *widget, const QString &text)
{
    // ASCII goes as key clicks; any other character is sent as Key_unknown carrying it as event
    // text, which a box takes as typed text.
    for (QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(widget, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

bool PickFromList(QComboBox *combo, const QString &text)
{
    // The click lands 6 pixels in from the right edge at mid height, which opens the popup list.
    QTest::mouseClick(combo, Qt::LeftButton, {}, QPoint(combo->width() - 6, combo->height() / 2));
    QAbstractItemView *list = combo->view();
    if (!QTest::qWaitFor([list] { return list->isVisible(); }))
        return false;
    // The list takes no click as quick as a double click after the press that opened it.
    QTest::qWait(QApplication::doubleClickInterval() + 5);
    // findText gives the item's row; a text not in the list gives -1, an invalid index and an
    // empty rectangle.
    const QRect item = list->visualRect(list->model()->index(combo->findText(text), 0));
    QTest::mouseMove(list->viewport(), item.center());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
    // Success needs the popup closed and the chosen text current.
    return QTest::qWaitFor([list] { return !list->isVisible(); }) && combo->currentText() == text;
}

frmManager *OpenManager(const QString &security)
{
    frmMain *m = frmMain::instance();
    m->resize(1100, 760);
    m->show();
    QApplication::setActiveWindow(m); // focus moves between the controls as on a desktop
    m->Toolbar1_ButtonClick(QStringLiteral("Manager"));
    QCoreApplication::processEvents();
    frmManager *w = frmManager::existing();
    if (w && !security.isEmpty())
        w->TreeView_NodeClick(w->securityNode(security));
    return w;
}

namespace {
QByteArray zipMember(const QString &zip, const QString &member)
{
    // unzip -p writes the member to standard output; a missing member, a failed start or more than
    // 10 s gives an empty result.
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), zip, member});
    if (!unzip.waitForFinished(10000) || unzip.exitCode() != 0)
        return {};
    return unzip.readAllStandardOutput();
}

// A cell's text as a spreadsheet program reads it: "_x" + four hex digits + "_" is that character.
QString unescapeCell(const QString &text)
{
    // Worked: "a_x0041_b" becomes "aAb"; text between matches is copied as it is.
    static const QRegularExpression escape(QStringLiteral("_[xX]([0-9A-Fa-f]{4})_"));
    QString out;
    qsizetype from = 0;
    for (const QRegularExpressionMatch &m : escape.globalMatch(text)) {
        out += QStringView(text).mid(from, m.capturedStart() - from);
        out += QChar(char16_t(m.captured(1).toUShort(nullptr, 16)));
        from = m.capturedEnd();
    }
    out += QStringView(text).mid(from);
    return out;
}

// The cells' texts, and whether each is stored as a number ("n") or as text ("s"). A part that is no
// well-formed XML (bytes that are no UTF-8, characters XML does not allow) is a file no spreadsheet
// program opens: nothing is read from it.
QMap<QString, QString> readXlsxCells(const QString &path, QMap<QString, QString> *kinds)
{
    // On a parse error this logs where it happened, empties kinds so no partial result is
    // returned, and tells the caller to give up.
    const auto malformed = [&](const QXmlStreamReader &reader, const char *part) {
        if (!reader.hasError())
            return false;
        qWarning("%s of %s is not well-formed XML: %s (line %lld, column %lld)", part, qPrintable(path),
                 qPrintable(reader.errorString()), reader.lineNumber(), reader.columnNumber());
        if (kinds)
            kinds->clear();
        return true;
    };
    QStringList shared;
    // Absent where the sheet holds its texts itself.
    const QByteArray sharedPart = zipMember(path, QStringLiteral("xl/sharedStrings.xml"));
    QXmlStreamReader strings(sharedPart);
    // Each si starts a shared string and each t inside it appends, since one string may be split
    // into runs; a t before any si is ignored.
    while (!sharedPart.isEmpty() && !strings.atEnd()) {
        strings.readNext();
        if (strings.isStartElement() && strings.name() == QLatin1String("si"))
            shared << QString();
        else if (strings.isStartElement() && strings.name() == QLatin1String("t") && !shared.isEmpty())
            shared.last() += unescapeCell(strings.readElementText());
    }
    if (malformed(strings, "xl/sharedStrings.xml"))
        return {};
    QMap<QString, QString> cells;
    QXmlStreamReader sheet(zipMember(path, QStringLiteral("xl/worksheets/sheet1.xml")));
    QString ref, type;
    // A c element sets the reference and type used by the v or inline t after it; both carry over
    // until the next c.
    while (!sheet.atEnd()) {
        sheet.readNext();
        if (sheet.isStartElement() && sheet.name() == QLatin1String("c")) {
            ref = sheet.attributes().value(QLatin1String("r")).toString();
            type = sheet.attributes().value(QLatin1String("t")).toString();
        } else if (sheet.isStartElement() && sheet.name() == QLatin1String("v")) {
            const QString v = sheet.readElementText();
            // For type s the value indexes the shared strings, an out-of-range index giving empty
            // text; for kinds, no type or n is a number and anything else, such as a boolean,
            // counts as text.
            cells.insert(ref, type == QLatin1String("s") ? shared.value(v.toInt()) : v);
            if (kinds)
                kinds->insert(ref, type.isEmpty() || type == QLatin1String("n") ? QStringLiteral("n")
                                                                                : QStringLiteral("s"));
        } else if (sheet.isStartElement() && sheet.name() == QLatin1String("t") &&
                   type == QLatin1String("inlineStr")) {
            cells.insert(ref, unescapeCell(sheet.readElementText()));
            if (kinds)
                kinds->insert(ref, QStringLiteral("s"));
        }
    }
    if (malformed(sheet, "xl/worksheets/sheet1.xml"))
        return {};
    return cells;
}
} // namespace

QMap<QString, QString> XlsxCells(const QString &path)
{
    return readXlsxCells(path, nullptr);
}

QString KeptExportFile(const RecordedBox &box)
{
    const QStringList lines = box.text.split(u'\n');
    // Only a style-16 box with this title, two lines or more and this first line counts; its last
    // line is the kept file, otherwise the result is empty.
    if (box.style != 16 || box.title != QStringLiteral("不能导出") || lines.size() < 2 ||
        lines.first() != QStringLiteral("系统错误Excel未安装或版本不符，不能继续！"))
        return QString();
    return lines.last();
}

QMap<QString, QString> XlsxCellKinds(const QString &path)
{
    QMap<QString, QString> kinds;
    // The cells are dropped and only the kinds kept, empty when a part is malformed.
    readXlsxCells(path, &kinds);
    return kinds;
}

WriteLockHeld::WriteLockHeld(const QString &path)
{
    // BEGIN IMMEDIATE takes the write lock at once and keeps it until release, so other
    // connections cannot write meanwhile; m_held stays false if the open or the begin fails.
    if (sqlite3_open(path.toUtf8().constData(), &m_db) == SQLITE_OK)
        m_held = sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
}

WriteLockHeld::~WriteLockHeld()
{
    // The lock is given up before the handle closes.
    release();
    sqlite3_close(m_db);
}

void WriteLockHeld::release()
{
    // Rolls back only while held, so a second call does nothing and the destructor may call it
    // after a test already did.
    if (m_held)
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    m_held = false;
}

} // namespace tv::test
