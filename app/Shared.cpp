/*
 * Holds program-wide state in function-local statics: the status writer and the last status text,
 * the local database override and the instance lock. It also decides which file g_DbPath names.
 * resolve probes a path first with a read-only open, then with the same open every action makes.
 * From that it takes the path, keeps the current one, or falls back to the local file.
 * takeDatabasePath is its one step that both sets g_DbPath and saves it. The refusal routines
 * check texts in order and show one message, for the first bad text.
 */
#include "app/Shared.h"

#include "app/Globals.h"
#include "app/Seams.h"
#include "data/Backup.h"
#include "data/Database.h"
#include "data/Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <memory>
#include <optional>
#include <unistd.h>

namespace tv {

namespace {
std::function<void(const QString &)> &statusWriter()
{
    static std::function<void(const QString &)> writer;
    return writer;
}
QString &lastStatus()
{
    static QString text;
    return text;
}
QString &localDatabase()
{
    static QString path;
    return path;
}
std::unique_ptr<QLockFile> &instanceLock()
{
    static std::unique_ptr<QLockFile> lock;
    return lock;
}
} // namespace

void SetStatusText(const QString &message)
{
    // The text is kept even with no writer installed, so LastStatusText has messages set before
    // the main window exists.
    lastStatus() = message;
    if (statusWriter())
        statusWriter()(message);
}

void SetStatusWriter(std::function<void(const QString &)> writer) { statusWriter() = std::move(writer); }

QString LastStatusText() { return lastStatus(); }

QString ProgramFolder() { return QCoreApplication::applicationDirPath(); }

QString LocalDatabasePath()
{
    return localDatabase().isEmpty() ? ProgramFolder() + QStringLiteral("/data/File.zqd") : localDatabase();
}

void SetLocalDatabasePath(const QString &path)
{
    localDatabase() = path;
}

QString NetworkPathMessage()
{
    const QString crlf = QStringLiteral("\r\n");
    return crlf + QStringLiteral("网 络 路 径 错 误 , 现 在 启 用 本 地 数 据 库 。") + QString(8, u' ') + crlf + crlf +
           QStringLiteral("如 果 需 要 , 请 重 新 定 义 网 络 数 据 库 的 路 径  ！") + QString(4, u' ');
}

namespace {

// beforeChange is asked before another file than the one in use is taken.
bool takeDatabasePath(const QString &path, const std::function<bool()> &beforeChange)
{
    // The file comparison counts another spelling of the file in use as the same file, so
    // beforeChange is not asked for it.
    const bool another = path != g_DbPath && !SameFile(path, g_DbPath);
    if (another && beforeChange && !beforeChange())
        return false;
    g_DbPath = path;
    SaveSetting(ExeAppName(), QStringLiteral("Data"), QStringLiteral("Path"), g_DbPath);
    return true;
}

// What the open every action makes finds wrong with a file; nothing when it opens.
std::optional<DbError> openTrouble(const QString &path)
{
    try {
        // The database is built only to see whether opening it throws; it closes again at once.
        Database db(path, g_DbConnect);
    } catch (const DbError &e) {
        return e;
    }
    return std::nullopt;
}

bool refuses(const std::optional<DbError> &trouble)
{
    // Missing is handled as an unreadable path and Statement does not count against the file, so
    // neither refuses it.
    return trouble && trouble->kind() != DbError::Missing && trouble->kind() != DbError::Statement;
}

// The local file as the way out of a stored path that nobody could log in with: offered only when it is
// a good database and not the refused file itself, so a refused local file is never offered.
bool localIsAWayOut(const QString &refused)
{
    const QString local = LocalDatabasePath();
    return QFileInfo(local).isFile() && !SameFile(local, refused) && !openTrouble(local);
}

} // namespace

QString UnusableFileText(const DbError &trouble, const QString &path)
{
    // A restore would write the database in use, not this file, so a damaged one is named without it.
    if (trouble.kind() == DbError::Damaged)
        return DbDamagedText(path, false);
    const QString text = trouble.message();
    return text.contains(path) ? text : text + QStringLiteral("\r\n") + path;
}

QString UseLocalDatabaseQuestion(const QString &trouble)
{
    return trouble + QStringLiteral("\r\n\r\n") + QStringLiteral("是否改用本地数据库？") +
           QStringLiteral("\r\n") + LocalDatabasePath();
}

namespace {
bool resolve(QString &path, const std::function<bool()> &beforeChange)
{
    const bool stored = path.isEmpty();
    if (stored)
        path = GetSetting(ExeAppName(), QStringLiteral("Data"), QStringLiteral("Path"));
    QFile probe(path);
    std::optional<DbError> trouble;
    // An empty stored setting counts as unreadable, which gives the network message and the local
    // file.
    bool readable = !path.isEmpty() && probe.open(QIODevice::ReadOnly);
    if (readable) {
        probe.close();
        trouble = openTrouble(path);
        readable = !(trouble && trouble->kind() == DbError::Missing);
    }
    if (!readable) {
        MsgBox(NetworkPathMessage(), 48, QStringLiteral("网络路径错误"));
        return takeDatabasePath(LocalDatabasePath(), beforeChange);
    }
    if (!refuses(trouble))
        return takeDatabasePath(path, beforeChange);
    // For the stored path a busy file still becomes g_DbPath, though it is not saved; a path
    // handed over leaves g_DbPath untouched.
    if (trouble->kind() == DbError::Busy) {
        if (stored)
            g_DbPath = path;
        ShowDbBusy();
        return false;
    }
    const QString text = UnusableFileText(*trouble, path);
    if (!stored) {
        // The data path the operator chose is not taken; the one in force stays.
        MsgBox(text + QStringLiteral("\r\n\r\n") + QStringLiteral("数据库的路径没有改变，仍是：") +
                   QStringLiteral("\r\n") + g_DbPath,
               48, QStringLiteral("提示："));
        return false;
    }
    // The refused stored path stays in force, unsaved, while the local file is offered.
    g_DbPath = path;
    if (!localIsAWayOut(path)) {
        MsgBox(text, 16, QStringLiteral("错误"));
        return false;
    }
    // Only a Yes switches to the local file; any other answer keeps the refused path.
    if (MsgBox(UseLocalDatabaseQuestion(text), 36, QStringLiteral("数据库错误")) != vbYes)
        return false;
    return takeDatabasePath(LocalDatabasePath(), beforeChange);
}
} // namespace

bool ResolveDatabasePath(QString &path)
{
    return resolve(path, {});
}

bool ResolveDatabasePath(const QString &path)
{
    // The copy lets resolve fill in the stored path without touching the caller's string.
    QString p = path;
    return resolve(p, {});
}

bool ResolveDatabasePath(const QString &path, const std::function<bool()> &beforeChange)
{
    QString p = path;
    return resolve(p, beforeChange);
}

void ShowWrongValue()
{
    MsgBox(kWrongValueText, 16, kWrongValueTitle);
}

int RefuseSpecialCharAt(const QStringList &texts, const QString &quoteText)
{
    for (int i = 0; i < texts.size(); ++i) {
        // The quote is checked before storability, so a text with both shows the quote message.
        if (texts[i].contains(u'\'')) {
            MsgBox(quoteText, 48, QStringLiteral("提示："));
            return i;
        }
        if (!StorableText(texts[i])) {
            ShowWrongValue();
            return i;
        }
    }
    return -1;
}

bool RefuseSpecialChar(const QStringList &texts, const QString &quoteText)
{
    return RefuseSpecialCharAt(texts, quoteText) >= 0;
}

bool RefuseSpecialChar(const QString &text, const QString &quoteText)
{
    return RefuseSpecialCharAt(QStringList{text}, quoteText) >= 0;
}

int RefuseUnstorableAt(const QStringList &texts)
{
    for (int i = 0; i < texts.size(); ++i) {
        if (!StorableText(texts[i])) {
            ShowWrongValue();
            return i;
        }
    }
    return -1;
}

bool RefuseUnstorable(const QString &text)
{
    return RefuseUnstorableAt(QStringList{text}) >= 0;
}

void ShowUnknownError() { MsgBox(QStringLiteral("系统未知错误，不能继续！"), 16, QStringLiteral("未知错误")); }

void ShowDbBusy()
{
    MsgBox(DbBusyText(), 48, QStringLiteral("提示："));
}

bool ShowDatabaseTrouble(const DbError &e)
{
    // Only the kinds named here are shown; any other kind returns false and the window shows its
    // own message.
    if (e.kind() == DbError::Busy) {
        ShowDbBusy();
        return true;
    }
    if (e.kind() == DbError::Damaged || e.kind() == DbError::NotDatabase ||
        e.kind() == DbError::WrongPassword) {
        MsgBox(e.message(), 16, QStringLiteral("错误"));
        return true;
    }
    return false;
}

bool AcquireInstanceLock(const QString &name)
{
    // A lock already held makes a second call succeed without taking another.
    if (instanceLock())
        return true;
    const QString file =
        QDir::temp().filePath(QStringLiteral("%1-%2.lock").arg(name).arg(quint64(::getuid())));
    auto lock = std::make_unique<QLockFile>(file);
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0))
        return false;
    // The lock lives in the static until ReleaseInstanceLock resets it, deleting the QLockFile.
    instanceLock() = std::move(lock);
    return true;
}

void ReleaseInstanceLock() { instanceLock().reset(); }

} // namespace tv
