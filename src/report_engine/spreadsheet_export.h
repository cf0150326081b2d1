#pragma once
// Writes a table of text cells to a spreadsheet file: the HTML worksheet saved as ".xls" that
// every export button has always produced (GBK text), or a real ".xlsx" workbook. No widgets:
// an export of many rows can run off the GUI thread, with a progress callback and a cancel flag.
//
// The target is written through a temporary file beside it and renamed into place at the end,
// so a failed or cancelled export leaves no partial file (and an older file of that name intact).
#include <QList>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>

#include "data/refusal.h"

namespace kw {

enum class SpreadsheetFormat {
    HtmlXls,   // HTML worksheet, GBK, ".xls"
    Xlsx,      // Office Open XML workbook, ".xlsx"
};

struct SheetTable {
    QString sheetName;
    QStringList headers;          // the header row; its length is the column count
    QList<QStringList> rows;      // data rows; a short row is padded with empty cells
    QList<double> columnWidths;   // in characters, per column (.xlsx only); missing = from the content
    QList<bool> textColumns;      // true = never typed as a number (card numbers, codes); missing = false
};

struct ExportProgress {
    std::function<void(qint64 rowsWritten)> onRows;   // data rows written so far; called now and then and at the end
    const std::atomic<bool>* cancel = nullptr;        // set from another thread to stop; no file is left
};

struct ExportSummary {
    qint64 rowsWritten = 0;        // data rows, header not counted
    int replacedCharacters = 0;    // characters the target encoding has no code for, written as "?"
};

// The messages of a refused export.
QString exportReadOnlyMessage();      // "文件只读！"
QString exportWriteFailedMessage();   // the file could not be written; nothing was saved
QString exportCancelledMessage();

// Writes `table` to `path` in `format`. An existing read-only file is refused ("文件只读！") and
// kept; any other existing file is replaced.
Result<ExportSummary> exportSpreadsheet(const QString& path, const SheetTable& table,
                                        SpreadsheetFormat format, const ExportProgress& progress = {});

// ".xlsx" (any case) selects the workbook, everything else the HTML worksheet.
SpreadsheetFormat spreadsheetFormatForPath(const QString& path);

// The default file name of an export: the sheet name with the format's extension.
QString defaultExportFileName(const QString& sheetName, SpreadsheetFormat format);

// The typing rule: only a plain decimal becomes a number — an optional minus sign, an integer
// part without leading zeros of at most 10 digits, an optional fraction, at most 15 digits in
// all, no blanks. Codes ("0012"), phone and card numbers (11 digits and more) stay text.
bool isPlainNumber(QStringView text);

// A sheet name that a workbook accepts: the characters []:*?/\ become "_", no apostrophe at
// either end, at most 31 characters, never empty ("Sheet1").
QString workbookSheetName(const QString& name);

} // namespace kw
