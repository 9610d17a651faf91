#pragma once

// The one Config row: the company information and the desktop picture. Every failure is a DbError.

#include "data/RowCheck.h"

#include <array>
#include <QString>

namespace tv {

class Database;
class RowSet;

// 公司名称, 公司地址, 公司电话, 公司传真, 负责人, 桌面图片路径: the columns in table order.
using CompanyInfo = std::array<QString, 6>;

// The Config row as a window read it from the whole table, for its save to check: none read when the
// table held no row (or several, which no save leaves behind).
RowAsRead CompanyRowAsRead(const RowSet &config);

// Whether the save may replace the table (CheckRowAsRead): the row read still stands as read; with none
// read, the table still holds no single row, so that a row stored meanwhile is not overwritten unseen.
// The save runs it inside its transaction; CompanyRowState runs it in a read of its own, for a window that
// would rather find out before it changes anything on the screen.
RowState CompanyRowState(const RowAsRead &read);

// Replaces the row in one transaction when the check passes (AsRead). Otherwise nothing is written and
// the answer says whether the row read was changed or is gone; on a failure the old row stays.
RowState SaveCompanyInfo(const CompanyInfo &info, const RowAsRead &read);

// The picture file a desktop picture path names: the path without the blanks around it. The path is
// stored as typed; its existence is tested and its picture loaded from this file.
QString DesktopPictureFile(const QString &path);

} // namespace tv
