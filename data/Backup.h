#pragma once

// Copies of the whole database file: the day's backup into a folder and the restore of the live file
// from a chosen copy. Both go through SQLite's online backup, so a copy never catches another
// workstation's write halfway; every copy is checked whole before it is used, and a failure leaves the
// file it was to replace as it was.

#include <QDate>
#include <QString>
#include <functional>
#include <stdexcept>

namespace tv {

class BackupError : public std::runtime_error
{
public:
    enum Kind {
        SourceMissing, // the file to copy from is not there
        NotDatabase,   // the chosen file is no whole Tallyvane database (foreign, cut short, damaged)
        SameFile,      // the chosen file is the live database itself
        CopyFailed,    // the copy itself failed; the target is as it was
        Busy,          // another workstation held the file past the busy time-out; nothing changed
        Declined,      // the restore was not to go on (beforeReplace said no); nothing changed
        OwnerNotKept,  // the restored file could not keep the owner, group and mode of file(), which this
                       // user may not write in place either; nothing changed
        WrittenInPart  // writing file() in place failed once begun: it holds neither its old content nor
                       // the restored one, and the chosen copy is as it was
    };
    BackupError(Kind kind, const QString &detail, const QString &file = QString());
    Kind kind() const { return m_kind; }
    QString detail() const { return m_detail; }
    // The file the error is about, where it is not the path the caller gave (the one a link leads to).
    QString file() const { return m_file; }

private:
    Kind m_kind;
    QString m_detail;
    QString m_file;
};

// folder as typed + "/" + the day as "yy-MM-dd" + ".zQdb".
QString BackupTarget(const QString &folder, const QDate &day);

// Copies the live database into `target`, replacing a file of that name only once the copy is whole.
void BackupDatabase(const QString &dbPath, const QString &connect, const QString &target);

// Replaces the content of the live database with that of `source`, which must be a whole Tallyvane
// database other than the live file. A live file that opens takes the copy as one write transaction; one
// that is missing, empty or no database is replaced by a checked copy. That copy is written beside the
// file that `dbPath` finally names (through every symbolic link, which stays as it is) and renamed over
// it with the replaced file's owner, group and mode; where this user may not give them, the checked
// bytes are written into the file in place, which keeps its own, and where it may not write that file
// either the restore throws OwnerNotKept before anything changes. beforeReplace is
// asked once the source has passed its checks and before anything is written (the windows that hold
// rows of the live database close); when it declines, the restore throws Declined. The key sequences
// of a live file that opens stay at least where they were, so a key handed out before the restore never
// names another row after it.
void RestoreDatabase(const QString &source, const QString &dbPath, const QString &connect,
                     const std::function<bool()> &beforeReplace = {});

// Throws NotDatabase unless the file at `path` is a whole Tallyvane database: a whole number of pages,
// SQLite's integrity check, the password check and every table.
void CheckDatabaseFile(const QString &path, const QString &connect);

// True when both paths name the same existing file (through links or another spelling).
bool SameFile(const QString &a, const QString &b);

// A copy being written beside the file it is to replace, under a name of its own: a leading dot,
// "tallyvane-copy", the workstation, the writing process and a random part, and ".partial", so that no
// user's file, no glob for the backups or the live file and no other program's file has it. Its writer
// holds a lock on it from the moment it is made until it has replaced its target or is removed; a writer
// that is killed meanwhile leaves it behind, and the lock goes with the writer.
class PartialCopy
{
public:
    // A new empty copy in the folder of `target`; CopyFailed when it cannot be made.
    explicit PartialCopy(const QString &target);
    // Removes the copy and its journal unless it has replaced its target.
    ~PartialCopy();
    PartialCopy(const PartialCopy &) = delete;
    PartialCopy &operator=(const PartialCopy &) = delete;

    QString path() const { return m_path; }
    // Gives the copy the owner, group and mode of the existing file `like`; false when this process may
    // not (neither the super-user nor that owner in that group), the copy then keeping its own.
    bool takeOwnerAndMode(const QString &like);
    // Renames the copy over `target` in one step; CopyFailed when it cannot.
    void replace(const QString &target);
    // Writes the copy's bytes over the whole content of the existing file `target`, which keeps its
    // owner, group, mode and inode; its journal goes first, as the content it belongs to. Under SQLite's
    // exclusive lock of the file, so no workstation reads it halfway. OwnerNotKept when this process may
    // not write the file, Busy when another workstation holds it past the busy time-out, CopyFailed
    // otherwise before a byte is written (nothing changed), WrittenInPart after.
    void writeInto(const QString &target);

private:
    QString m_path;
    int m_fd = -1;
    bool m_replaced = false;
};

// True for the names PartialCopy gives its copies and SQLite their journals ("-journal" appended), and
// for no other name.
bool IsPartialCopyName(const QString &fileName);

// Removes from `folder` the partial copies left by writers that are gone, each with its journal, and
// journals whose copy is gone. A copy whose writer still holds its lock is left, and so is another
// workstation's copy changed in the last ten minutes; where the lock cannot be tested (a file system
// without such locks), only a copy of this workstation whose process no longer runs is removed. Nothing
// of any other name, and nothing but regular files, is touched. Every backup and every restore starts
// with this in the folder it writes into.
void RemoveLeftCopies(const QString &folder);

} // namespace tv
