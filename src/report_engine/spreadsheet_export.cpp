/*
 * Writes a table of texts to a spreadsheet file, either as an HTML page in GBK that spreadsheet
 * programs open as a worksheet, or as an .xlsx workbook through libxlsxwriter. exportSpreadsheet
 * checks the target and stages the output in a temporary file in the same directory. It then runs
 * the writer for the chosen format, and renames the staged file over the target only after writing
 * succeeded and no cancel was seen, so a failed or cancelled export leaves an existing file as it
 * was. Both writers use isPlainNumber to decide per cell whether a text becomes a number, keep the
 * text columns as text, and poll for a cancel and report progress every thousand rows.
 */
#include "report_engine/spreadsheet_export.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <map>
#include <memory>
#include <system_error>
#include <vector>

namespace kw {

// The refusal texts are for a read-only target, for any write failure, and for a cancel seen
// before the rename.
QString exportReadOnlyMessage() { return QStringLiteral("文件只读！"); }
QString exportWriteFailedMessage() { return QStringLiteral("文件写入失败，未能保存导出文件！"); }
QString exportCancelledMessage() { return QStringLiteral("导出已取消，未保存文件。"); }

// Accepts only a text that reads back unchanged as a number: an optional minus, 1 to 10 integer
// digits with no leading zero, an optional point followed by at least one digit, and nothing else.
// "12.50" and "-3" pass; "+5", "1e3", ".5", "5.", "1,000" and "" fail.
bool isPlainNumber(QStringView t) {
    const qsizetype n = t.size();
    qsizetype i = 0;
    const bool negative = n > 0 && t[0] == u'-';
    if (negative) ++i;
    const qsizetype intStart = i;
    while (i < n && t[i] >= u'0' && t[i] <= u'9') ++i;
    const qsizetype intDigits = i - intStart;
    // An 11-digit text such as "13800001111" stays text.
    if (intDigits == 0 || intDigits > 10) return false;
    if (intDigits > 1 && t[intStart] == u'0') return false;   // "0012" is a code
    qsizetype fracDigits = 0;
    if (i < n && t[i] == u'.') {
        const qsizetype fracStart = ++i;
        while (i < n && t[i] >= u'0' && t[i] <= u'9') ++i;
        fracDigits = i - fracStart;
        if (fracDigits == 0) return false;
    }
    // Past 15 digits a double no longer holds every digit, so "1234567890.123456" stays text.
    if (i != n || intDigits + fracDigits > 15) return false;
    // "-0.00" would read back as "0.00": keep it as written.
    if (negative && std::all_of(t.begin() + 1, t.end(), [](QChar c) { return c == u'0' || c == u'.'; }))
        return false;
    return true;
}

QString workbookSheetName(const QString& name) {
    QString s = name;
    for (QChar& c : s)
        if (QStringView(u"[]:*?/\\").contains(c)) c = u'_';
    while (s.startsWith(u'\'')) s.remove(0, 1);
    // 31 characters, a character outside the basic plane counting as one.
    qsizetype units = 0;
    // units counts UTF-16 positions while count counts characters, so a surrogate pair moves two
    // units for one character and is never split.
    for (int count = 0; units < s.size() && count < 31; ++count)
        units += (s[units].isHighSurrogate() && units + 1 < s.size() && s[units + 1].isLowSurrogate()) ? 2 : 1;
    s.truncate(units);
    while (s.endsWith(u'\'')) s.chop(1);
    return s.trimmed().isEmpty() ? QStringLiteral("Sheet1") : s;
}

// Any path that does not end in .xlsx, in any letter case, gets the HTML format.
SpreadsheetFormat spreadsheetFormatForPath(const QString& path) {
    return path.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive) ? SpreadsheetFormat::Xlsx
                                                                      : SpreadsheetFormat::HtmlXls;
}

QString defaultExportFileName(const QString& sheetName, SpreadsheetFormat format) {
    // The .xls ending maps back to HtmlXls and .xlsx maps back to Xlsx in
    // spreadsheetFormatForPath.
    return sheetName + (format == SpreadsheetFormat::Xlsx ? QStringLiteral(".xlsx") : QStringLiteral(".xls"));
}

namespace {

// The path is built from UTF-16, so Chinese file names reach std::filesystem without going through
// a local code page.
std::filesystem::path fsPath(const QString& p) { return std::filesystem::path(p.toStdU16String()); }

// An existing file whose write bits are all off (the read-only attribute on Windows). The
// owner/group/other bits, not access(): root may write anything but the mark still counts.
bool isReadOnlyFile(const QFileInfo& fi) {
    // A missing target or a directory does not count as read-only; exportSpreadsheet refuses a
    // directory on its own check.
    if (!fi.exists() || fi.isDir()) return false;
    constexpr auto writeBits = QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    return !(fi.permissions() & writeBits);
}

// A temporary file beside the target, renamed over it by commit(); removed when not committed.
class StagedFile {
public:
    // The temporary file is in the target's own directory, so the rename stays within one
    // filesystem; QTemporaryFile fills in the XXXXXX to make the name unique.
    explicit StagedFile(const QString& target)
        : m_target(target),
          m_temp(QFileInfo(target).absolutePath() + QStringLiteral("/.kw-export-XXXXXX.part")) {}
    bool open() { return m_temp.open(); }
    QFile& file() { return m_temp; }
    QString path() const { return m_temp.fileName(); }
    // Closes the file first so that every buffered byte is written. It carries the old target's
    // permissions over, or, for a new file, gives owner read-write and read to everyone else.
    bool commit() {
        m_temp.close();
        const QFileInfo target(m_target);
        const QFileDevice::Permissions perms = target.exists() ? target.permissions()
            : (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser
               | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        QFile::setPermissions(m_temp.fileName(), perms);
        std::error_code ec;
        std::filesystem::rename(fsPath(m_temp.fileName()), fsPath(m_target), ec);
        if (ec) return false;
        // Until the rename succeeds, destroying the object deletes the partial file; after it, the
        // file is left in place.
        m_temp.setAutoRemove(false);
        return true;
    }
private:
    QString m_target;
    QTemporaryFile m_temp;
};

// A missing flag means no cancel; relaxed order is enough, since the flag is only polled and
// carries no other data.
bool cancelled(const ExportProgress& p) { return p.cancel && p.cancel->load(std::memory_order_relaxed); }

// The widest of the header and of all the rows, so a row longer than the header still gets its
// extra columns; cellAt pads short rows.
qsizetype columnCount(const SheetTable& t) {
    qsizetype cols = t.headers.size();
    for (const QStringList& row : t.rows) cols = std::max(cols, row.size());
    return cols;
}

// Columns past the end of textColumns are not text columns.
bool isTextColumn(const SheetTable& t, qsizetype col) { return col < t.textColumns.size() && t.textColumns[col]; }

// Missing cells refer to one static empty string instead of making a temporary for each cell.
const QString& cellAt(const QStringList& row, qsizetype col) {
    static const QString empty;
    return col < row.size() ? row[col] : empty;
}

// The number of rows between cancel polls and progress calls in both writers.
constexpr qint64 kProgressEvery = 1000;

// ---- HTML worksheet -------------------------------------------------------------------------

// A line break that stays in its cell. LibreOffice, opening the file as it detects it, makes
// every <br> (with or without the style sheet's same-cell placement) the start of a new row;
// the line feed's character reference it keeps as a break inside the cell.
constexpr const char* kCellBreak = "&#10;";

// GBK text with HTML escaping; a character GBK has no code for becomes "?" and is counted.
// The code of every character met is looked up once per export.
class GbkHtmlText {
public:
    // One slot per UTF-16 unit, 128 KB in all, filled in as characters are first met.
    GbkHtmlText() : m_codes(0x10000, 0) {}
    bool valid() const { return m_encoder.isValid() && m_decoder.isValid(); }
    int replaced() const { return m_replaced; }

    // ASCII goes out as itself, escaped when asked. Other units go out as their one or two GBK
    // bytes, high byte first, or as '?'. The fixed head lines are markup and are appended
    // unescaped.
    void append(QByteArray& out, QStringView text, bool escape) {
        const qsizetype n = text.size();
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t c = text[i].unicode();
            if (c < 0x80) {
                if (escape) {
                    switch (c) {
                    case u'<': out += "&lt;"; continue;
                    case u'>': out += "&gt;"; continue;
                    case u'&': out += "&amp;"; continue;
                    // A CR LF pair gives one break, because the CR is skipped and the LF writes
                    // it; a lone CR writes its own break.
                    case u'\r': if (i + 1 < n && text[i + 1] == u'\n') continue; out += kCellBreak; continue;
                    case u'\n': out += kCellBreak; continue;
                    default: break;
                    }
                }
                out += char(c);
                continue;
            }
            if (QChar::isSurrogate(c)) {   // outside the basic plane: never in GBK
                // A valid pair becomes one '?' and both of its units are used; a lone surrogate
                // also becomes one '?'.
                if (QChar::isHighSurrogate(c) && i + 1 < n && text[i + 1].isLowSurrogate()) ++i;
                out += '?';
                ++m_replaced;
                continue;
            }
            const quint16 code = codeOf(c);
            if (code == kNoCode) { out += '?'; ++m_replaced; }
            else if (code < 0x100) out += char(code);
            else { out += char(code >> 8); out += char(code & 0xff); }
        }
    }

private:
    // Two values reserved in the cache: 0 for a unit not yet looked up, and 1 for a unit with no
    // GBK code.
    static constexpr quint16 kUnknown = 0, kNoCode = 1;

    // Encodes the single character, decodes the result and accepts it only when, with no encoder
    // error, it returns the same character from one or two bytes; a lossy substitute from the
    // codec therefore counts as no code. Any answer is cached, so each character is converted once
    // per export.
    quint16 codeOf(char16_t c) {
        quint16& code = m_codes[c];
        if (code != kUnknown) return code;
        const QChar ch(c);
        m_encoder.resetState();
        const QByteArray bytes = m_encoder.encode(QStringView(&ch, 1));
        m_decoder.resetState();
        const QString back = m_decoder.decode(bytes);
        const bool ok = !m_encoder.hasError() && back.size() == 1 && back[0] == ch
            && (bytes.size() == 1 || bytes.size() == 2);
        code = !ok ? kNoCode
             : bytes.size() == 1 ? quint16(uchar(bytes[0]))
             : quint16(uchar(bytes[0]) << 8 | uchar(bytes[1]));
        // A result of 0 would read later as "not looked up", so it is stored as no code.
        if (code == kUnknown) code = kNoCode;
        return code;
    }

    QStringEncoder m_encoder{"GBK"};
    QStringDecoder m_decoder{"GBK"};
    std::vector<quint16> m_codes;
    int m_replaced = 0;
};

// Lines 1-87 of the document, up to the sheet name.
const char* const kHtmlHead[] = {
    "<html xmlns:o=\"urn:schemas-microsoft-com:office:office\"",
    "xmlns:x =\"urn:schemas-microsoft-com:office:excel\">",
    "<head>",
    "<meta http-equiv=Content-Type content=\"text/html; charset=gb2312\">",
    "<meta name=ProgId content=Excel.Sheet>",
    "<meta name=Generator content=\"Microsoft Excel 10\">",
    "<link rel=File-List href=\"2.files/filelist.xml\">",
    "<link rel=Edit-Time-Data href=\"2.files/editdata.mso\">",
    "<link rel=OLE-Object-Data href=\"2.files/oledata.mso\">",
    "<style>",
    "<!--table",
    "   {mso-displayed-decimal-separator:\"\\.\";",
    "    mso-displayed-thousand-separator:\"\\,\";}",
    "@page",
    "  {margin:1.0in .75in 1.0in .75in;",
    "   mso-header-margin:.5in;",
    "   mso-footer-margin:.5in;}",
    "tr",
    " {mso-height-source:auto;",
    "  mso-ruby-visibility:none;}",
    "col",
    "    {mso-width-source:auto;",
    "    mso-ruby-visibility:none;}",
    "br",
    "    {mso-data-placement:same-cell;}",
    ".style0",
    "    {mso-number-format:General;",
    "    text-align:general;",
    "    vertical-align:middle;",
    "    white-space:nowrap;",
    "    mso-rotate:0;",
    "    mso-background-source:auto;",
    "    mso-pattern:auto;",
    "    color:windowtext;",
    "    font-size:12.0pt;",
    "    font-weight:400;",
    "    font-style:normal;",
    "    text-decoration:none;",
    "    font-family:宋体;",
    "    mso-generic-font-family:auto;",
    "    mso-font-charset:134;",
    "    border:none;",
    "    mso-protection:locked visible;",
    "    mso-style-name:常规;",
    "    mso-style-id:0;}",
    "td",
    "    {mso-style-parent:style0;",
    "    padding-top:1px;",
    "    padding-right:1px;",
    "    padding-left:1px;",
    "    mso-ignore:padding;",
    "    color:windowtext;",
    "    font-size:12.0pt;",
    "    font-weight:400;",
    "    font-style:normal;",
    "    text-decoration:none;",
    "    font-family:宋体;",
    "    mso-generic-font-family:auto;",
    "    mso-font-charset:134;",
    "    mso-number-format:General;",
    "    text-align:general;",
    "    vertical-align:middle;",
    "   border:none;",
    "    mso-background-source:auto;",
    "    mso-pattern:auto;",
    "    mso-protection:locked visible;",
    "    white-space:nowrap;",
    "    mso-rotate:0;}",
    "ruby",
    "    {ruby-align:left;}",
    "rt",
    "    {color:windowtext;",
    "    font-size:9.0pt;",
    "    font-weight:400;",
    "    font-style:normal;",
    "    text-decoration:none;",
    "    font-family:宋体;",
    "    mso-generic-font-family:auto;",
    "    mso-font-charset:134;",
    "    mso-char-type:none;",
    "    display:none;}",
    "-->",
    "</style>",
    "<!--[if gte mso 9]><xml>",
    " <x:ExcelWorkbook>",
    "  <x:ExcelWorksheets>",
    "   <x:ExcelWorksheet>",
};
// Adding or removing a head line fails the build until this count is changed.
static_assert(std::size(kHtmlHead) == 87);

// From the sheet name to the column line.
const char* const kHtmlOptions[] = {
    "    <x:WorksheetOptions>",
    "     <x:DefaultRowHeight>285</x:DefaultRowHeight>",
    "     <x:Selected/>",
    "     <x:Panes>",
    "      <x:Pane>",
    "       <x:Number>3</x:Number>",
    "       <x:ActiveRow>1</x:ActiveRow>",
    "       <x:ActiveCol>3</x:ActiveCol>",
    "      </x:Pane>",
    "     </x:Panes>",
    "     <x:ProtectContents>False</x:ProtectContents>",
    "     <x:ProtectObjects>False</x:ProtectObjects>",
    "     <x:ProtectScenarios>False</x:ProtectScenarios>",
    "    </x:WorksheetOptions>",
    "   </x:ExcelWorksheet>",
    "  </x:ExcelWorksheets>",
    "  <x:WindowHeight>10695</x:WindowHeight>",
    "  <x:WindowWidth>18195</x:WindowWidth>",
    "  <x:WindowTopX>120</x:WindowTopX>",
    "  <x:WindowTopY>105</x:WindowTopY>",
    "  <x:ProtectStructure>False</x:ProtectStructure>",
    "  <x:ProtectWindows>False</x:ProtectWindows>",
    " </x:ExcelWorkbook>",
    "</xml><![endif]-->",
    "</head>",
    "<body link=blue vlink=purple>",
    "<table x:str border=0 cellpadding=0 cellspacing=0 width=288 style='border-collapse:",
    " collapse;table-layout:fixed;width:216pt'>",
};

// The table's x:str does not keep spreadsheet programs from reading "0012" or 13800001111 as
// numbers. A text cell that starts like a number is marked text for both kinds of reader
// (the style for one, the number-format attribute for the other); other cells stay plain.
constexpr const char* kTextCell = "  <td style='mso-number-format:\"\\@\"' sdnum=\"2052;0;@\">";

// Only the first character is tested, so "12号" also gets the text style. An empty cell, or one
// that starts any other way, goes out as a plain <td>.
bool looksNumeric(const QString& text) {
    if (text.isEmpty()) return false;
    const QChar c = text[0];
    return (c >= u'0' && c <= u'9') || c == u'-' || c == u'+' || c == u'.';
}

// Builds the page in a buffer that is written to the file whenever it reaches 512 KiB and once
// more at the end, so memory stays bounded for long tables. The head, sheet name, options and a
// col line spanning every column come first, then the header row, then each data row, each padded
// to the column count.
Result<ExportSummary> writeHtmlXls(QFile& file, const SheetTable& table, const ExportProgress& progress) {
    GbkHtmlText gbk;
    // Without a GBK codec the export fails before anything is written.
    if (!gbk.valid()) return Refusal::because(exportWriteFailedMessage());
    const qsizetype cols = columnCount(table);
    QByteArray out;
    out.reserve(1 << 20);
    auto flush = [&](bool force) {
        // When not forced, only a buffer of 512 KiB or more is written; a short write counts as a
        // failure.
        if (!force && out.size() < (1 << 19)) return true;
        const bool ok = file.write(out) == out.size();
        out.clear();
        return ok;
    };
    auto line = [&](const char* utf8) {   // fixed lines hold Chinese too (font and style names)
        gbk.append(out, QString::fromUtf8(utf8), false);
        out += "\r\n";
    };
    for (const char* l : kHtmlHead) line(l);
    out += "    <x:Name>";
    // The sheet name is escaped, so a < or & in it cannot break the markup.
    gbk.append(out, table.sheetName, true);
    out += "</x:Name>\r\n";
    for (const char* l : kHtmlOptions) line(l);
    out += " <col width=72 span=" + QByteArray::number(cols) + " style='width:54pt'>\r\n";

    auto writeRow = [&](const QStringList& row, bool header) {
        out += " <tr height=19 style='height:14.25pt'>\r\n";
        for (qsizetype c = 0; c < cols; ++c) {
            const QString& text = cellAt(row, c);
            // Headers are never numbers. In the data, "12.5" gets x:num, "0012" is not plain
            // (leading zero) but starts like a number and so gets the text style, and "abc" gets a
            // bare <td>.
            const bool number = !header && !isTextColumn(table, c) && isPlainNumber(text);
            out += number ? "  <td x:num>" : looksNumeric(text) ? kTextCell : "  <td>";
            gbk.append(out, text, true);
            out += "</td>\r\n";
        }
        out += " </tr>\r\n";
    };
    writeRow(table.headers, true);
    ExportSummary summary;
    for (const QStringList& row : table.rows) {
        writeRow(row, false);
        ++summary.rowsWritten;
        if (summary.rowsWritten % kProgressEvery == 0) {
            // A cancel leaves the partial file for the staging to delete.
            if (cancelled(progress)) return Refusal::because(exportCancelledMessage());
            if (progress.onRows) progress.onRows(summary.rowsWritten);
        }
        if (!flush(false)) return Refusal::because(exportWriteFailedMessage());
    }
    out += "</table>\r\n</body>\r\n</html>\r\n";
    // Writes the rest of the buffer, then flushes the QFile's own buffer.
    if (!flush(true) || !file.flush()) return Refusal::because(exportWriteFailedMessage());
    // The count of '?' substitutions tells the caller how much text GBK could not hold.
    summary.replacedCharacters = gbk.replaced();
    return summary;
}

// ---- workbook ------------------------------------------------------------------------------

struct WorkbookCloser {
    // Frees a workbook that was never closed, as on an early refusal; workbook_close receives the
    // pointer only after it has been released.
    void operator()(lxw_workbook* wb) const { lxw_workbook_free(wb); }
};

// Columns as wide as their widest text among the header and the first rows: a Chinese
// character takes two places, as on the grid.
double contentWidth(const SheetTable& t, qsizetype col) {
    auto width = [](const QString& s) {
        int w = 0;
        // ASCII counts as one place and anything else as two; a surrogate pair counts once because
        // its low half is skipped.
        for (QChar c : s) if (!c.isLowSurrogate()) w += c.unicode() < 0x80 ? 1 : 2;
        return w;
    };
    int widest = width(cellAt(t.headers, col));
    // Only the first 1000 rows are measured; a wider text further down does not widen the column.
    const qsizetype sample = std::min<qsizetype>(t.rows.size(), 1000);
    for (qsizetype r = 0; r < sample; ++r) widest = std::max(widest, width(cellAt(t.rows[r], col)));
    // Two places of margin, kept between 8 and 60: a 3-place header with no longer cell gives 8,
    // and a 70-place text gives 60.
    return std::clamp(widest + 2, 8, 60);
}

// A workbook cell holds at most 32,767 characters.
QByteArray cellUtf8(const QString& text) {
    constexpr qsizetype kMax = 32767;
    if (text.size() <= kMax) return text.toUtf8();
    qsizetype cut = kMax;
    // A cut that would end on a high surrogate moves back one unit, so the cell then holds 32,766
    // units and no character is split.
    if (text[cut - 1].isHighSurrogate()) --cut;
    return text.left(cut).toUtf8();
}

// Writes to the temporary file by its name. In constant-memory mode rows must be written in order,
// so the widths, the frozen header row and the formats are set before any cell is written.
Result<ExportSummary> writeXlsx(const QString& tempPath, const SheetTable& table, const ExportProgress& progress) {
    const QByteArray fileName = QFile::encodeName(tempPath);
    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE;   // rows go straight to disk: 100,000 rows in little memory
    std::unique_ptr<lxw_workbook, WorkbookCloser> wb(workbook_new_opt(fileName.constData(), &options));
    if (!wb) return Refusal::because(exportWriteFailedMessage());

    QByteArray sheetName = workbookSheetName(table.sheetName).toUtf8();
    // A name that the library still rejects falls back to Sheet1.
    if (workbook_validate_sheet_name(wb.get(), sheetName.constData()) != LXW_NO_ERROR) sheetName = "Sheet1";
    lxw_worksheet* ws = workbook_add_worksheet(wb.get(), sheetName.constData());
    if (!ws) return Refusal::because(exportWriteFailedMessage());

    lxw_format* bold = workbook_add_format(wb.get());
    format_set_bold(bold);
    // A decimal keeps the places it was written with: "12.50" shows as 12.50, not 12.5.
    std::map<qsizetype, lxw_format*> decimals;
    // One format for each count of decimal places, created on first use and shared by every cell
    // with that count; whole numbers get no format.
    auto decimalFormat = [&](qsizetype places) -> lxw_format* {
        if (places == 0) return nullptr;
        lxw_format*& f = decimals[places];
        if (!f) {
            f = workbook_add_format(wb.get());
            format_set_num_format(f, ("0." + QByteArray(places, '0')).constData());
        }
        return f;
    };

    const qsizetype cols = columnCount(table);
    for (qsizetype c = 0; c < cols; ++c) {
        // A positive given width wins; otherwise the width comes from the content.
        const double w = c < table.columnWidths.size() && table.columnWidths[c] > 0 ? table.columnWidths[c]
                                                                                   : contentWidth(table, c);
        worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), w, nullptr);
    }
    worksheet_freeze_panes(ws, 1, 0);

    for (qsizetype c = 0; c < cols; ++c) {
        const QString& text = cellAt(table.headers, c);
        // Empty header cells are not written at all.
        if (!text.isEmpty()
            && worksheet_write_string(ws, 0, lxw_col_t(c), cellUtf8(text).constData(), bold) != LXW_NO_ERROR)
            return Refusal::because(exportWriteFailedMessage());
    }
    ExportSummary summary;
    for (const QStringList& row : table.rows) {
        // Data start at row 1, under the header; rowsWritten counts empty rows too, so each row
        // keeps its own index.
        const lxw_row_t r = lxw_row_t(summary.rowsWritten + 1);
        for (qsizetype c = 0; c < row.size() && c < cols; ++c) {
            const QString& text = row[c];
            if (text.isEmpty()) continue;
            lxw_error err;
            // "12.50" has its point at 2 and a size of 5, so it has 2 places and the 0.00 format;
            // "-3" has no point and gets no format.
            if (!isTextColumn(table, c) && isPlainNumber(text)) {
                const qsizetype point = text.indexOf(u'.');
                const qsizetype places = point < 0 ? 0 : text.size() - point - 1;
                err = worksheet_write_number(ws, r, lxw_col_t(c), text.toDouble(), decimalFormat(places));
            } else {
                err = worksheet_write_string(ws, r, lxw_col_t(c), cellUtf8(text).constData(), nullptr);
            }
            if (err != LXW_NO_ERROR) return Refusal::because(exportWriteFailedMessage());
        }
        ++summary.rowsWritten;
        if (summary.rowsWritten % kProgressEvery == 0) {
            if (cancelled(progress)) return Refusal::because(exportCancelledMessage());
            if (progress.onRows) progress.onRows(summary.rowsWritten);
        }
    }
    // workbook_close frees the workbook whatever it answers.
    if (workbook_close(wb.release()) != LXW_NO_ERROR) return Refusal::because(exportWriteFailedMessage());
    return summary;
}

} // namespace

// The checks run first, then the staging, the writing, a last cancel check, the rename and a final
// progress call. Every refusal before the rename leaves the target unchanged, and the staged file
// is removed with its object.
Result<ExportSummary> exportSpreadsheet(const QString& path, const SheetTable& table,
                                        SpreadsheetFormat format, const ExportProgress& progress) {
    const QFileInfo target(path);
    // A read-only target is checked before the path test, so it always gets its own message.
    if (isReadOnlyFile(target)) return Refusal::because(exportReadOnlyMessage());
    if (path.isEmpty() || target.isDir()) return Refusal::because(exportWriteFailedMessage());

    StagedFile staged(target.absoluteFilePath());
    if (!staged.open()) return Refusal::because(exportWriteFailedMessage());
    Result<ExportSummary> written = Refusal::because(exportWriteFailedMessage());
    if (format == SpreadsheetFormat::HtmlXls) {
        written = writeHtmlXls(staged.file(), table, progress);
    } else {
        // The closed file still belongs to the staging, so it is renamed or removed just like the
        // HTML output.
        staged.file().close();   // the library writes the file by its name
        written = writeXlsx(staged.path(), table, progress);
    }
    if (written.refused()) return written;
    // A cancel raised after the last poll, which can be up to 999 rows before the end, still keeps
    // the file from replacing the target.
    if (cancelled(progress)) return Refusal::because(exportCancelledMessage());
    if (!staged.commit()) return Refusal::because(exportWriteFailedMessage());
    // The periodic calls come only at multiples of 1000 rows, so this call reports the full row
    // count.
    if (progress.onRows) progress.onRows(written->rowsWritten);
    return written;
}

} // namespace kw
