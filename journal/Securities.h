#pragma once

#include "data/RowCheck.h"

// The securities of the journal: the tree of categories and their securities, one security's detail,
// the lookup by code, and the deletes.

#include <QList>
#include <QString>
#include <QStringList>

namespace tv {

class Database;

// The index row: the Detail row of the Shanghai composite index, element 1 of every watch list.
inline const QString kIndexCode = QStringLiteral("shzs000001");
inline const QString kIndexName = QStringLiteral("上证指数");

// Adds the index row when it is missing, with its thresholds 10000, 5000 and 3000.
void EnsureIndexRow(Database &db);

struct CategoryEntry
{
    QString name;
    QString account;
    QStringList securities; // names, in the order they were entered
};

// Categories sorted by name in Chinese (pinyin) order, each with the securities of its account.
QList<CategoryEntry> LoadSecurityTree(Database &db);

struct SecurityDetail
{
    QString account, name, code, document, comment, target, price, change, updated, stopLoss, buyPoint;
    QString category; // the category that holds the account; "" when none does
    RowAsRead row;    // the Detail row as read
};

// The Detail row of a code as it stands, with the category of its account; false when there is none.
bool LoadSecurityDetailOfCode(Database &db, const QString &code, SecurityDetail &detail);

// The Detail row of a name, with its category; false when there is none.
bool LoadSecurityDetail(Database &db, const QString &name, SecurityDetail &detail);

// The name of the security with this code, or "" when there is none.
QString SecurityNameOfCode(Database &db, const QString &code);

// The security shown (its Detail row as read) with all its records, in one transaction; nothing when
// the row is no longer as read.
RowState DeleteSecurity(Database &db, const RowAsRead &shown);

// One record as shown, by its key; nothing when it is no longer as shown. The balances stored in later
// records stay as they are.
RowState DeleteRecord(Database &db, const RowAsRead &shown);

} // namespace tv
