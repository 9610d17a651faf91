#pragma once

// The alert points of one security in Detail: read by its name, written by its code.

#include "data/RowCheck.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace tv {

class Database;

struct AlertPoints
{
    QString code;
    QString target;  // 目标价
    QString stop;    // 止损位
    QString buy;     // 买入点
    QString comment; // 分析评论
};

// A security's row as the dialog shows it. `shown` holds the columns the dialog shows (name, code, the
// three prices, the comment) as read: the save checks those alone, so a price update of the row
// meanwhile does not stop it.
struct AlertRow
{
    QString name; // 证券名称
    AlertPoints points;
    RowAsRead shown;
};

// The first Detail row of that name, empty columns as ""; none when no row has the name.
std::optional<AlertRow> LoadAlertPoints(Database &db, const QString &name);
// The row of that code as it is stored now; none when there is not exactly one.
std::optional<AlertRow> LoadAlertPointsOfCode(Database &db, const QString &code);

// Writes the three prices (each the number at the start of its text, "0" when there is none) and the
// comment into the row of read's code, in one transaction, when the columns the dialog shows are still
// as read; otherwise nothing is written, and the row's state (Changed, Gone) is returned. Throws
// DbError, and then nothing is written.
RowState SaveAlertPoints(Database &db, const AlertRow &read, const AlertPoints &typed);

// The message when the security is gone from Detail (another workstation deleted it).
QString MissingSecurityText(const QString &name);

} // namespace tv
