/*
 * Keeps the Config table to one row of company information. CompanyRowAsRead records what a window
 * read, CompanyRowState and SaveCompanyInfo test that record against the table through
 * CheckRowAsRead, and the save writes and commits only after the test passes.
 */
#include "admin/CompanyInfo.h"

#include "app/Globals.h"
#include "app/VbCompat.h"
#include "data/Database.h"

namespace tv {

namespace {
const QString kTable = QStringLiteral("Config");
}

RowAsRead CompanyRowAsRead(const RowSet &config)
{
    RowAsRead read{kTable, {}, {}, {}};
    if (config.recordCount() == 1)
        read.texts = RowTexts(config, 0);
    return read;
}

RowState CompanyRowState(const RowAsRead &read)
{
    Database db(g_DbPath, g_DbConnect);
    return CheckRowAsRead(db, read);
}

RowState SaveCompanyInfo(const CompanyInfo &info, const RowAsRead &read)
{
    Database db(g_DbPath, g_DbConnect);
    Transaction tx(db);
    if (const RowState state = CheckRowAsRead(db, read); state != RowState::AsRead)
        return state; // rolled back
    // Every row goes, not only the one read, so the table ends with exactly one row even if it
    // held several.
    db.execute(QStringLiteral("DELETE FROM Config"));
    db.execute(QStringLiteral("INSERT INTO Config (公司名称, 公司地址, 公司电话, 公司传真, 负责人, 桌面图片路径) "
                              "VALUES (?, ?, ?, ?, ?, ?)"),
               {info[0], info[1], info[2], info[3], info[4], info[5]});
    tx.commit();
    return RowState::AsRead;
}

QString DesktopPictureFile(const QString &path)
{
    return Trim(path);
}

} // namespace tv
