/*
 * Writes a grid's rows into a spreadsheet file and opens it on the desktop. ExportToSpreadsheet
 * clamps the row count and hands the rows to writeWorkbook. writeWorkbook makes an empty
 * owner-only file and fills it cell by cell through SpreadsheetWriter. On a failed write or an
 * exception the file is removed and the message box shown. A written workbook that the desktop
 * cannot open is kept and named in the message.
 */
#include "data/GridExport.h"

#include "app/Globals.h"
#include "app/Seams.h"
#include "app/VbCompat.h"
#include "data/Spreadsheet.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <vector>

namespace tv {

namespace {

const QString kCannotExport = QStringLiteral("系统错误Excel未安装或版本不符，不能继续！");

// The file made empty before anything is written into it, with the owner's read and write only: the
// spreadsheet library then writes into it and keeps its mode, so the content is never readable by others,
// not even for a moment.
bool createForOwner(const QString &path)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    const QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate, ownerOnly))
        return false;
    // A file of that name already there keeps its mode through the open; a file system without modes
    // refuses the change, and the export goes on.
    file.setPermissions(ownerOnly);
    return true;
}

// Sheet rows and columns count from one, so row r goes to sheet row r + 1. A row comes from
// rows.own(r) as strings or, when that is null, from the packed block at r - packedStart(). The
// cells buffer is sized once to the packed column count and reused for every packed row. The loop
// stops at the first failed cell. close() still runs, and the result needs both it and every cell
// to succeed.
bool writeWorkbook(const GridRows &rows, qsizetype count, const QString &path,
                   const std::function<void(int written)> &afterRow, ExportEvents events, int headerRow)
{
    QList<bool> textColumn;
    for (const QString &caption : rows.value(headerRow))
        textColumn << IsTextColumn(caption);
    // With headerRow 1, rows 0 and 1 go out as text. From row 2 on, a cell is Typed unless its
    // column's caption is a text caption. Columns past the header's width are Typed, since value()
    // gives false there.
    const auto kind = [&](qsizetype r, int c) {
        return r <= headerRow || textColumn.value(c) ? CellKind::Text : CellKind::Typed;
    };
    const PackedRows *packed = rows.packed();
    std::vector<QByteArrayView> cells(packed ? packed->columnCount() : 0);
    if (!createForOwner(path))
        return false;
    SpreadsheetWriter sheet(path);
    bool ok = sheet.isOpen();
    for (qsizetype r = 0; ok && r < count; ++r) {
        if (const QStringList *row = rows.own(r)) {
            for (int c = 0; ok && c < row->size(); ++c)
                ok = sheet.setCell(int(r + 1), c + 1, (*row)[c], kind(r, c));
        } else {
            packed->cells(int(r - rows.packedStart()), cells.data());
            for (int c = 0; ok && c < int(cells.size()); ++c)
                ok = sheet.setCell(int(r + 1), c + 1, cells[c], kind(r, c));
        }
        if (!ok)
            break;
        if (afterRow)
            afterRow(int(r + 1));
        if (events == ExportEvents::RunAfterEachRow)
            QCoreApplication::processEvents();
    }
    return sheet.close() && ok;
}

} // namespace

bool IsTextColumn(const QString &caption)
{
    static const QStringList captions = {QStringLiteral("证券代码"), QStringLiteral("合同号"),
                                         QStringLiteral("id"), QStringLiteral("日期"),
                                         QStringLiteral("交收日期")};
    // Trim lets " 日期 " match. Otherwise the match is exact and case-sensitive, so "ID" is no text
    // column.
    return captions.contains(Trim(caption));
}

QString KeptExportFolder()
{
    return QFileInfo(g_DbPath).absoluteDir().filePath(QStringLiteral("导出"));
}

QString NewExportPath(const QString &stem)
{
    return FreeXlsxPath(KeptExportFolder(), stem + u'-' + Now().toString(QStringLiteral("yyyyMMdd-HHmmss")));
}

bool ExportToSpreadsheet(const GridRows &rows, const QString &path,
                         const std::function<void(int written)> &afterRow, ExportEvents events, int headerRow,
                         qsizetype rowCount)
{
    // A rowCount of -1 exports every row; 50 with 30 rows exports 30.
    const qsizetype count = rowCount < 0 ? rows.size() : std::min(rowCount, rows.size());
    bool written = false;
    // An exception from the writer counts as a failed write, so the partial file is removed as
    // well.
    try {
        written = writeWorkbook(rows, count, path, afterRow, events, headerRow);
    } catch (const std::exception &) {
        written = false;
    }
    if (!written) {
        QFile::remove(path);
        MsgBox(kCannotExport, 16, QStringLiteral("不能导出"));
        return false;
    }
    if (OpenDocument(path))
        return true;
    const QString kept = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    MsgBox(kCannotExport + QStringLiteral("\n工作簿保存在：\n") + kept, 16, QStringLiteral("不能导出"));
    return false;
}

} // namespace tv
