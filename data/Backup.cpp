#include "data/Backup.h"

#include "data/Database.h"
#include "data/Schema.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSysInfo>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <limits>
#include <memory>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tv {

BackupError::BackupError(Kind kind, const QString &detail, const QString &file)
    : std::runtime_error(detail.toStdString()), m_kind(kind), m_detail(detail), m_file(file)
{
}

QString BackupTarget(const QString &folder, const QDate &day)
{
    return folder + u'/' + day.toString(QStringLiteral("yy-MM-dd")) + QStringLiteral(".zQdb");
}

bool SameFile(const QString &a, const QString &b)
{
    const QString ca = QFileInfo(a).canonicalFilePath();
    if (!ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath())
        return true;
    // Hard links have two canonical paths but are one file.
    std::error_code ec;
    return std::filesystem::equivalent(std::filesystem::path(QFile::encodeName(a).toStdString()),
                                       std::filesystem::path(QFile::encodeName(b).toStdString()), ec) &&
           !ec;
}

namespace {

bool isBusy(int rc)
{
    return (rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED;
}

BackupError busyError()
{
    return BackupError(BackupError::Busy, DbBusyText());
}

// One online backup of the whole main database of `from` into `to`; SQLITE_OK or the failing code.
// step(-1) copies every page under a single read lock of the source, and the destination takes it as one
// write transaction, which finish() rolls back unless the copy got to the end.
int copyAll(sqlite3 *to, sqlite3 *from)
{
    if (!to || !from)
        return SQLITE_MISUSE;
    sqlite3_backup *backup = sqlite3_backup_init(to, "main", from, "main");
    if (!backup)
        return sqlite3_errcode(to);
    const int step = sqlite3_backup_step(backup, -1);
    const int finish = sqlite3_backup_finish(backup);
    return step != SQLITE_DONE ? step : finish;
}

BackupError copyError(int rc)
{
    return isBusy(rc) ? busyError()
                      : BackupError(BackupError::CopyFailed, QString::fromUtf8(sqlite3_errstr(rc)));
}

// The first problem the integrity check names, on one line.
QString firstFinding(const RowSet &check)
{
    for (int r = 0; r < check.recordCount(); ++r)
        for (const QString &line : check.text(r, 0).split(u'\n', Qt::SkipEmptyParts))
            if (!line.startsWith(QLatin1String("***")))
                return line.left(200);
    return QString();
}

// A copy of a Tallyvane database, read as it stands (nothing of it changed), that is whole: as many
// bytes as its pages (the open checks that), an integrity check that finds nothing, every table there.
std::unique_ptr<Database> openWhole(const QString &path, const QString &connect)
{
    std::unique_ptr<Database> db;
    try {
        db = std::make_unique<Database>(path, connect, Database::ReadOnly);
    } catch (const DbError &e) {
        if (e.kind() == DbError::Busy)
            throw busyError();
        if (e.kind() == DbError::Damaged) // a copy: no restore to point to
            throw BackupError(BackupError::NotDatabase, QStringLiteral("文件长度不是整页"));
        throw BackupError(e.kind() == DbError::Missing ? BackupError::SourceMissing
                                                       : BackupError::NotDatabase,
                          e.message());
    }
    try {
        const RowSet check = db->openQuery(QStringLiteral("PRAGMA integrity_check"));
        if (check.recordCount() != 1 || check.text(0, 0) != QLatin1String("ok"))
            throw BackupError(BackupError::NotDatabase,
                              QStringLiteral("完整性检查没有通过：") + firstFinding(check));
        const QStringList missing = MissingTables(*db);
        if (!missing.isEmpty())
            throw BackupError(BackupError::NotDatabase, QStringLiteral("缺少表：") + missing.join(u','));
    } catch (const DbError &e) {
        if (e.kind() == DbError::Busy)
            throw busyError();
        throw BackupError(BackupError::NotDatabase, e.message());
    }
    return db;
}

// Writes the whole of `from` into a new file beside `target`, checks that copy, and puts it in the place
// of `target` only then: a failure up to there leaves `target` as it was, and no partial file is left
// behind in any case.
// newPermissions: the mode of a target that is not there yet. liveFile: `target` is the live database
// (the file its path finally names), so a rollback journal beside it belongs to the file being replaced
// and must never be played back into the new one, and the file keeps its owner, group and mode, which
// every workstation's operator relies on to write it.
void writeReplacing(Database &from, const QString &connect, const QString &target,
                    QFile::Permissions newPermissions, bool liveFile)
{
    PartialCopy partial(target);
    const QString partialPath = partial.path();

    sqlite3 *to = nullptr;
    const int rc = sqlite3_open_v2(partialPath.toUtf8().constData(), &to, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) {
        const QString why =
            to ? QString::fromUtf8(sqlite3_errmsg(to)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close(to);
        throw BackupError(BackupError::CopyFailed, why);
    }
    sqlite3_busy_timeout(to, 5000);
    const int copied = copyAll(to, from.nativeHandle());
    if (sqlite3_close(to) != SQLITE_OK && copied == SQLITE_OK)
        throw BackupError(BackupError::CopyFailed, QStringLiteral("副本没有关闭"));
    if (copied != SQLITE_OK)
        throw copyError(copied);

    try {
        openWhole(partialPath, connect);
    } catch (const BackupError &e) {
        throw BackupError(BackupError::CopyFailed, QStringLiteral("副本检查没有通过：") + e.detail());
    }

    if (!liveFile || !QFileInfo(target).isFile()) {
        QFile::setPermissions(partialPath, newPermissions);
    } else if (!partial.takeOwnerAndMode(target)) {
        // Renamed, the copy would be this operator's own file, which the others may not write.
        partial.writeInto(target);
        return;
    }
    if (liveFile)
        QFile::remove(target + QStringLiteral("-journal"));
    partial.replace(target);
}

QString errnoText(int error = errno)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The file `path` finally names: each symbolic link replaced in turn by what it points at (a relative
// one read from the link's own folder) until a name is no link or names nothing yet, and that name's
// folder then spelt without links, so that a copy made in it is renamed within one folder.
QString finalTarget(const QString &path)
{
    QByteArray name = QFile::encodeName(path);
    if (!name.startsWith('/'))
        name = QFile::encodeName(QDir::currentPath()) + '/' + name;
    for (int hops = 0;; ++hops) {
        struct stat st;
        if (lstat(name.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            break;
        char to[PATH_MAX];
        const ssize_t n = readlink(name.constData(), to, sizeof to);
        if (n < 0)
            throw BackupError(BackupError::CopyFailed, errnoText());
        if (hops == 40 || n == ssize_t(sizeof to))
            throw BackupError(BackupError::CopyFailed, errnoText(hops == 40 ? ELOOP : ENAMETOOLONG));
        const QByteArray link(to, n);
        name = link.startsWith('/') ? link : name.left(name.lastIndexOf('/') + 1) + link;
    }
    const qsizetype slash = name.lastIndexOf('/');
    char *folder = realpath(slash > 0 ? name.left(slash).constData() : "/", nullptr);
    if (folder) {
        name = QByteArray(folder) + (std::strcmp(folder, "/") == 0 ? "" : "/") + name.mid(slash + 1);
        std::free(folder);
    }
    return QFile::decodeName(name);
}

// ---- Partial copies ------------------------------------------------------------------------------

const QLatin1String kPartialPrefix(".tallyvane-copy-");
const QLatin1String kPartialSuffix(".partial");
const QLatin1String kJournalSuffix("-journal");

// The byte a writer locks: far from the bytes SQLite locks (from 1 GiB on, 512 of them), so the two
// never meet on the one file.
constexpr off_t kLockByte = 0x50000000;

QByteArray nativePath(const QString &path)
{
    return QFile::encodeName(path);
}

// Sixteen hex digits that stand for this workstation: its machine id and its host name.
const QString &workstation()
{
    static const QString id = [] {
        const QByteArray digest = QCryptographicHash::hash(QSysInfo::machineUniqueId() + '\n' +
                                                               QSysInfo::machineHostName().toUtf8(),
                                                           QCryptographicHash::Sha1);
        return QString::fromLatin1(digest.toHex().left(16));
    }();
    return id;
}

const QRegularExpression &partialName()
{
    static const QRegularExpression re(
        QStringLiteral(R"(\A\.tallyvane-copy-([0-9a-f]{16})-([1-9][0-9]{0,9})-)"
                       R"([0-9a-z]{8}\.partial(-journal)?\z)"));
    return re;
}

QString randomPart()
{
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    QString out;
    for (int i = 0; i < 8; ++i)
        out += QLatin1Char(digits[QRandomGenerator::system()->bounded(36)]);
    return out;
}

// Takes (write) or tests (read) a lock of `length` bytes from `start` on an open file: 0 when taken,
// EAGAIN when another holds it, another error number when this file system cannot tell. The lock
// belongs to the open file, not to the process, so SQLite closing its own handle of the same file does
// not release it; it still meets the locks other processes' SQLite takes.
int lockBytes(int fd, short type, off_t start, off_t length)
{
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = start;
    lock.l_len = length;
    if (fcntl(fd, F_OFD_SETLK, &lock) == 0)
        return 0;
    return errno == EACCES ? EAGAIN : errno;
}

// The writer's lock on its partial copy.
int lockWriterByte(int fd, short type)
{
    return lockBytes(fd, type, kLockByte, 1);
}

// SQLite's exclusive lock of a database file: its pending, reserved and shared bytes, all written.
// Waits as long as the busy time-out of every open; true when taken.
bool lockLikeSqliteWriter(int fd)
{
    constexpr off_t pendingByte = 0x40000000;
    constexpr off_t lockedBytes = 2 + 510;
    for (int waited = 0;; waited += 50) {
        if (lockBytes(fd, F_WRLCK, pendingByte, lockedBytes) != EAGAIN)
            return true; // taken, or a file system without such locks, where SQLite has none either
        if (waited >= 5000)
            return false;
        usleep(50 * 1000);
    }
}

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A regular file itself, not a link to one.
bool isRegular(const QByteArray &path, struct stat *st = nullptr)
{
    struct stat own;
    struct stat &s = st ? *st : own;
    return lstat(path.constData(), &s) == 0 && S_ISREG(s.st_mode);
}

bool thisWorkstation(const QRegularExpressionMatch &name)
{
    return name.captured(1) == workstation();
}

// Whether the process that wrote a partial copy can be shown to be gone: only a process of this
// workstation, which is asked directly.
bool writerGone(const QRegularExpressionMatch &name)
{
    if (!thisWorkstation(name))
        return false;
    bool ok = false;
    const qint64 pid = name.captured(2).toLongLong(&ok);
    if (!ok || pid <= 0 || pid > std::numeric_limits<pid_t>::max())
        return false;
    return kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

// A lock that only the workstation taking it sees (a share mounted without shared locks) must not let
// one workstation remove the copy another is writing: another workstation's copy also has to be
// untouched for a while, long past any clock difference between the two and any pause of a writer.
constexpr qint64 kForeignCopyQuietSeconds = 10 * 60;

bool quietLong(const struct stat &st)
{
    return QDateTime::currentSecsSinceEpoch() - qint64(st.st_mtime) > kForeignCopyQuietSeconds;
}

// Removes one left copy with its journal, when its writer is gone; its lock is held meanwhile, so no
// writer can start on it between the test and the removal.
void removeIfLeft(const QString &path, const QRegularExpressionMatch &name)
{
    const QByteArray native = nativePath(path);
    struct stat listed;
    if (!isRegular(native, &listed))
        return;
    const int fd = open(native.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat opened;
    bool remove = false;
    if (fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && sameFile(listed, opened)) {
        const int rc = lockWriterByte(fd, F_RDLCK);
        if (rc == 0)
            remove = thisWorkstation(name) || quietLong(opened);
        else
            remove = rc != EAGAIN && writerGone(name);
    }
    struct stat now;
    if (remove && isRegular(native, &now) && sameFile(now, opened)) {
        const QByteArray journal = native + kJournalSuffix.data();
        if (isRegular(journal))
            unlink(journal.constData());
        unlink(native.constData());
    }
    close(fd);
}

} // namespace

PartialCopy::PartialCopy(const QString &target)
{
    const QString folder = QFileInfo(target).absolutePath();
    const QString stem = kPartialPrefix + workstation() + u'-' + QString::number(getpid()) + u'-';
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString path = folder + u'/' + stem + randomPart() + kPartialSuffix;
        const QByteArray native = nativePath(path);
        const int fd = open(native.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            throw BackupError(BackupError::CopyFailed, errnoText());
        }
        // A file system without such locks still gets the copy; only the sweep then knows less.
        const int rc = lockWriterByte(fd, F_WRLCK);
        struct stat opened, named;
        // A sweep that found the new file before its lock took it, and removes it: start again.
        if (rc == EAGAIN || fstat(fd, &opened) != 0 || stat(native.constData(), &named) != 0 ||
            !sameFile(opened, named)) {
            if (rc == EAGAIN)
                unlink(native.constData());
            close(fd);
            continue;
        }
        m_path = path;
        m_fd = fd;
        return;
    }
    throw BackupError(BackupError::CopyFailed, QStringLiteral("不能建立副本文件"));
}

PartialCopy::~PartialCopy()
{
    if (!m_replaced) {
        QFile::remove(m_path + kJournalSuffix);
        QFile::remove(m_path);
    }
    close(m_fd);
}

bool PartialCopy::takeOwnerAndMode(const QString &like)
{
    struct stat want, now;
    if (stat(nativePath(like).constData(), &want) != 0)
        return false;
    // Owner first: a change of owner clears the set-id bits that the mode then gives back.
    if (fchown(m_fd, want.st_uid, want.st_gid) != 0 || fchmod(m_fd, want.st_mode & 07777) != 0)
        return false;
    // A share may take the calls and keep its own idea of the owner.
    return fstat(m_fd, &now) == 0 && now.st_uid == want.st_uid && now.st_gid == want.st_gid &&
           (now.st_mode & 07777) == (want.st_mode & 07777);
}

void PartialCopy::replace(const QString &target)
{
    // rename() replaces an existing file in one step; it refuses a directory of that name.
    if (std::rename(nativePath(m_path).constData(), nativePath(target).constData()) != 0)
        throw BackupError(BackupError::CopyFailed, errnoText());
    m_replaced = true;
}

void PartialCopy::writeInto(const QString &target)
{
    const QByteArray native = nativePath(target);
    const int fd = open(native.constData(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == EACCES || errno == EPERM)
            throw BackupError(BackupError::OwnerNotKept, errnoText(), target);
        throw BackupError(BackupError::CopyFailed, errnoText());
    }
    const auto closeTarget = qScopeGuard([fd] { close(fd); });
    struct stat from, into;
    if (fstat(m_fd, &from) != 0 || fstat(fd, &into) != 0)
        throw BackupError(BackupError::CopyFailed, errnoText());
    if (!S_ISREG(into.st_mode))
        throw BackupError(BackupError::CopyFailed, errnoText(EINVAL));
    if (!lockLikeSqliteWriter(fd))
        throw busyError();
    // Room for every byte before the first one is written, where the file system can tell.
    if (fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, from.st_size) != 0 && errno == ENOSPC)
        throw BackupError(BackupError::CopyFailed, errnoText());

    QFile::remove(target + kJournalSuffix);
    const auto failed = [&target] { return BackupError(BackupError::WrittenInPart, errnoText(), target); };
    char buffer[64 * 1024];
    for (off_t at = 0; at < from.st_size;) {
        const ssize_t got = pread(m_fd, buffer, sizeof buffer, at);
        if (got <= 0) {
            if (got < 0 && errno == EINTR)
                continue;
            if (got == 0)
                errno = EIO; // the copy is shorter than it was a moment ago
            throw failed();
        }
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = pwrite(fd, buffer + done, size_t(got - done), at + done);
            if (put <= 0) {
                if (put < 0 && errno == EINTR)
                    continue;
                if (put == 0)
                    errno = EIO;
                throw failed();
            }
            done += put;
        }
        at += got;
    }
    if (ftruncate(fd, from.st_size) != 0 || fsync(fd) != 0)
        throw failed();
}

bool IsPartialCopyName(const QString &fileName)
{
    return partialName().match(fileName).hasMatch();
}

void RemoveLeftCopies(const QString &folder)
{
    const QDir dir(folder);
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &name : names) {
        const QRegularExpressionMatch match = partialName().match(name);
        if (match.hasMatch() && match.captured(3).isEmpty())
            removeIfLeft(dir.filePath(name), match);
    }
    // A journal outlives its copy only where a removal was cut short: no writer has it.
    for (const QString &name : names) {
        const QRegularExpressionMatch match = partialName().match(name);
        if (!match.hasMatch() || match.captured(3).isEmpty())
            continue;
        const QByteArray journal = nativePath(dir.filePath(name));
        struct stat copy;
        if (isRegular(journal) && lstat(journal.chopped(kJournalSuffix.size()).constData(), &copy) != 0 &&
            errno == ENOENT)
            unlink(journal.constData());
    }
}

void CheckDatabaseFile(const QString &path, const QString &connect)
{
    openWhole(path, connect);
}

void BackupDatabase(const QString &dbPath, const QString &connect, const QString &target)
{
    RemoveLeftCopies(QFileInfo(target).absolutePath());
    std::unique_ptr<Database> source;
    try {
        source = std::make_unique<Database>(dbPath, connect);
    } catch (const DbError &e) {
        if (e.kind() == DbError::Busy)
            throw busyError();
        throw BackupError(e.kind() == DbError::Missing ? BackupError::SourceMissing : BackupError::CopyFailed,
                          e.message());
    }
    writeReplacing(*source, connect, target, QFileInfo(dbPath).permissions(), false);
}

namespace {
using KeySequences = QList<std::pair<QString, qint64>>;

KeySequences keySequences(Database &db)
{
    KeySequences out;
    try {
        const RowSet rs = db.openQuery(QStringLiteral("SELECT name, seq FROM sqlite_sequence"));
        for (int r = 0; r < rs.recordCount(); ++r)
            out.append({rs.text(r, 0), rs.value(r, 1).toLongLong()});
    } catch (const DbError &) {
        // A file whose sequences cannot be read has none to keep.
    }
    return out;
}

// The restored file hands out no key the live file had handed out already. The restore itself is done
// by then: a file held too long by another workstation only leaves the sequences as the backup had them.
void keepKeySequences(Database &db, const KeySequences &before)
try {
    Transaction tx(db);
    for (const auto &[table, seq] : before) {
        if (db.exists(QStringLiteral("SELECT 1 FROM sqlite_sequence WHERE name = ?"), {table}))
            db.execute(QStringLiteral("UPDATE sqlite_sequence SET seq = ? WHERE name = ? AND seq < ?"),
                       {seq, table, seq});
        else
            db.execute(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)"), {table, seq});
    }
    tx.commit();
} catch (const DbError &) {
}
} // namespace

void RestoreDatabase(const QString &source, const QString &dbPath, const QString &connect,
                     const std::function<bool()> &beforeReplace)
{
    // A path that is a link (a workstation's path to the shared file) stays one: the copy is written
    // beside the file it leads to.
    const QString target = finalTarget(dbPath);
    RemoveLeftCopies(QFileInfo(target).absolutePath());
    if (!QFileInfo(source).isFile())
        throw BackupError(BackupError::SourceMissing, source);
    if (SameFile(source, dbPath))
        throw BackupError(BackupError::SameFile, source);
    const std::unique_ptr<Database> from = openWhole(source, connect);
    if (beforeReplace && !beforeReplace())
        throw BackupError(BackupError::Declined, source);

    std::unique_ptr<Database> live;
    try {
        live = std::make_unique<Database>(dbPath, connect);
    } catch (const DbError &e) {
        if (e.kind() == DbError::Busy)
            throw busyError();
        if (e.kind() == DbError::Statement)
            throw BackupError(BackupError::CopyFailed, e.message());
        // Missing, empty or no database of ours: what a restore is for.
    }
    if (live) {
        const KeySequences before = keySequences(*live);
        // Through the live file's own locks, so another workstation's open transaction is waited for,
        // never cut through.
        const int rc = copyAll(live->nativeHandle(), from->nativeHandle());
        if (rc == SQLITE_OK) {
            keepKeySequences(*live, before);
            return;
        }
        const int primary = rc & 0xFF;
        if (primary != SQLITE_CORRUPT && primary != SQLITE_NOTADB)
            throw copyError(rc);
        live.reset(); // damaged past what the online copy can write into: replaced whole below
    }
    writeReplacing(*from, connect, target, QFileInfo(source).permissions(), true);
}

} // namespace tv
