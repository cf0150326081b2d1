/*
 * Tests spreadsheet export in both formats, the HTML worksheet saved as .xls and the xlsx
 * workbook. First it checks the rules for which texts count as numbers and how sheet and file
 * names are made. Next it checks the exact GBK lines of the worksheet, then opens both files in
 * the office suite, converts them to CSV or flat OpenDocument, and parses the result with the
 * small reader defined here. sampleTable and kExpected are shared between the exact-text checks
 * and the reader checks. The office tests skip when no office program is found, unless CI settings
 * demand it. The last tests cover refusals, failed writes, progress reports and cancelling, each
 * of which must leave no stray file behind.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QUrl>
#include <QXmlStreamReader>

#include <algorithm>
#include <atomic>
#include <vector>

#include "report_engine/spreadsheet_export.h"

using kw::SheetTable;
using kw::SpreadsheetFormat;

namespace {

// Turns a UTF-8 literal into a QString, so the Chinese and non-BMP literals in this file arrive
// intact.
QString u(const char* utf8) { return QString::fromUtf8(utf8); }

// Every awkward cell at once: markup characters, a code with leading zeros, a mobile and a
// fixed-line number, a character outside GBK ("𠮷") next to one inside it ("★"), empty
// cells, decimals, integers, 16 digits, and a code column holding a bare "7".
SheetTable sampleTable() {
    SheetTable t;
    t.sheetName = u("会员信息");
    t.headers = {u("编号"), u("名称"), u("电话"), u("单价"), u("数量"), u("备注")};
    t.rows = {
        {u("0012"), u("宫保鸡丁 <特价>"), u("13800001111"), u("12.50"), u("3"), u("A & B")},
        {u("7"), u("𠮷野家★"), u(""), u("-0.5"), u("1200"), u("")},
        {u("A12"), u("酸菜鱼"), u("01088886666"), u("1234567890123456"), u("0"), u("x<y>z")},
    };
    // Only the first column is marked as text. The expected output shows "7" in that column
    // written as a text cell, even though "7" alone would pass as a plain number.
    t.textColumns = {true};
    return t;
}

// What a reader must find, row by row; "#" marks a number cell.
const std::vector<std::vector<const char*>> kExpected = {
    {"编号", "名称", "电话", "单价", "数量", "备注"},
    {"0012", "宫保鸡丁 <特价>", "13800001111", "#12.50", "#3", "A & B"},
    {"7", "𠮷野家★", "", "#-0.5", "#1200", ""},
    {"A12", "酸菜鱼", "01088886666", "1234567890123456", "#0", "x<y>z"},
};

// Returns an empty array when the file cannot be opened. A missing file then fails a comparison
// instead of stopping the run.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Hidden and system entries are listed too, so a leftover hidden temporary file would still be
// counted by the no-stray-file checks.
QStringList entriesOf(const QString& dir) {
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// Every loop over formats runs the same checks once for the worksheet and once for the workbook.
const SpreadsheetFormat kFormats[] = {SpreadsheetFormat::HtmlXls, SpreadsheetFormat::Xlsx};

// Any format other than Xlsx maps to "xls". The name serves as a trace label, a file extension and
// a work-folder name.
const char* nameOf(SpreadsheetFormat f) { return f == SpreadsheetFormat::Xlsx ? "xlsx" : "xls"; }

} // namespace

// The cases show what is accepted: no leading zeros (except a lone 0), no plus sign, no spaces,
// exponents, commas or full-width digits, and no negative zero. Up to ten integer digits pass and
// eleven do not, and fifteen significant digits pass while sixteen do not.
TEST(SpreadsheetExport, OnlyPlainDecimalsAreNumbers) {
    const std::pair<const char*, bool> cases[] = {
        {"0", true}, {"12", true}, {"12.50", true}, {"-3", true}, {"-0.5", true}, {"0.05", true},
        {"1234567890", true}, {"99999999.99", true}, {"12345.6789012345", true},
        {"", false}, {"0012", false}, {"00.5", false}, {"13800001111", false}, {"12345678901", false},
        {"1234567890123456", false}, {"12345.67890123456", false}, {"-0", false}, {"-0.00", false},
        {"+5", false}, {" 5", false}, {"5 ", false}, {".5", false}, {"5.", false}, {"1e5", false},
        {"1,000", false}, {"A12", false}, {"12a", false}, {"１２", false}, {"-", false}, {"1.2.3", false},
    };
    for (const auto& [text, number] : cases) EXPECT_EQ(kw::isPlainNumber(u(text)), number) << text;
}

TEST(SpreadsheetExport, WorkbookSheetNamesAreMadeAcceptable) {
    const std::pair<const char*, const char*> cases[] = {
        {"会员信息", "会员信息"},
        {"采购[汇总]:1/2*?\\", "采购_汇总__1_2___"},
        {"'引号'", "引号"},
        {"", "Sheet1"},
        {"   ", "Sheet1"},
        {"一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二", "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一"},
        {"𠮷𠮷𠮷𠮷𠮷𠮷𠮷𠮷𠮷𠮷𠮷𠮷𠮷𠮷𠮷𠮷𠮷𠮷𠮷𠮷𠮷𠮷𠮷𠮷𠮷𠮷𠮷𠮷𠮷𠮷𠮷𠮷", "𠮷𠮷𠮷𠮷𠮷𠮷𠮷𠮷𠮷𠮷𠮷𠮷𠮷𠮷𠮷𠮷𠮷𠮷𠮷𠮷𠮷𠮷𠮷𠮷𠮷𠮷𠮷𠮷𠮷𠮷𠮷"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(kw::workbookSheetName(u(in)), u(out)) << in;
    EXPECT_EQ(kw::defaultExportFileName(u("营业统计"), SpreadsheetFormat::HtmlXls), u("营业统计.xls"));
    // The upper-case ".XLSX" still picks Xlsx, so the extension is matched without regard to case.
    EXPECT_EQ(kw::spreadsheetFormatForPath(u("/a/b.XLSX")), SpreadsheetFormat::Xlsx);
    EXPECT_EQ(kw::spreadsheetFormatForPath(u("/a/b.xls")), SpreadsheetFormat::HtmlXls);
}

// The worksheet's own lines: GBK, CR LF, the head, the sheet name, typed and escaped cells.
TEST(SpreadsheetExport, HtmlWorksheetLines) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(u("会员信息.xls"));
    const auto result = kw::exportSpreadsheet(path, sampleTable(), SpreadsheetFormat::HtmlXls);
    ASSERT_FALSE(result.refused()) << result.message().toStdString();
    // rowsWritten counts only the three data rows; the header row is not included.
    EXPECT_EQ(result->rowsWritten, 3);
    // The worksheet is GBK, so only 𠮷 has to be replaced; ★ has a GBK code and is written as it
    // is.
    EXPECT_EQ(result->replacedCharacters, 1);   // 𠮷; ★ is in GBK

    const QByteArray bytes = readAll(path);
    ASSERT_TRUE(bytes.endsWith("</html>\r\n"));
    // Equal counts mean that every line feed in the file is part of a CR LF pair.
    EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n"));
    QStringDecoder gbk("GBK");
    // The decoder must finish without error and without replacement marks. This shows that 𠮷 was
    // written as a plain "?", not as bytes that GBK cannot decode.
    const QString text = gbk.decode(bytes);
    ASSERT_FALSE(gbk.hasError());
    EXPECT_FALSE(text.contains(QChar::ReplacementCharacter));
    // After the split, each fixed index below names one exact line of the written file, so any
    // added or removed line moves them all.
    const QStringList lines = text.split(u("\r\n"));

    EXPECT_EQ(lines[0], u("<html xmlns:o=\"urn:schemas-microsoft-com:office:office\""));
    EXPECT_EQ(lines[3], u("<meta http-equiv=Content-Type content=\"text/html; charset=gb2312\">"));
    EXPECT_EQ(lines[11], u("   {mso-displayed-decimal-separator:\"\\.\";"));
    EXPECT_EQ(lines[38], u("    font-family:宋体;"));
    EXPECT_EQ(lines[43], u("    mso-style-name:常规;"));
    EXPECT_EQ(lines[62], u("   border:none;"));
    EXPECT_EQ(lines[86], u("   <x:ExcelWorksheet>"));
    EXPECT_EQ(lines[87], u("    <x:Name>会员信息</x:Name>"));
    EXPECT_EQ(lines[113], u("<body link=blue vlink=purple>"));
    EXPECT_EQ(lines[116], u(" <col width=72 span=6 style='width:54pt'>"));

    // A text that starts like a number carries the text marks that keep readers from typing it.
    auto textCell = [](const char* t) { return u("  <td style='mso-number-format:\"\\@\"' sdnum=\"2052;0;@\">") + u(t) + u("</td>"); };
    // The 32 lines are 4 rows (header plus 3) of 8 lines each: an opening tr, six cells and a
    // closing tr.
    const QStringList cells = lines.mid(117, 4 * 8);
    const QStringList expected = {
        u(" <tr height=19 style='height:14.25pt'>"),
        u("  <td>编号</td>"), u("  <td>名称</td>"), u("  <td>电话</td>"), u("  <td>单价</td>"), u("  <td>数量</td>"), u("  <td>备注</td>"),
        u(" </tr>"),
        u(" <tr height=19 style='height:14.25pt'>"),
        textCell("0012"), u("  <td>宫保鸡丁 &lt;特价&gt;</td>"), textCell("13800001111"),
        u("  <td x:num>12.50</td>"), u("  <td x:num>3</td>"), u("  <td>A &amp; B</td>"),
        u(" </tr>"),
        u(" <tr height=19 style='height:14.25pt'>"),
        textCell("7"), u("  <td>?野家★</td>"), u("  <td></td>"), u("  <td x:num>-0.5</td>"), u("  <td x:num>1200</td>"), u("  <td></td>"),
        u(" </tr>"),
        u(" <tr height=19 style='height:14.25pt'>"),
        u("  <td>A12</td>"), u("  <td>酸菜鱼</td>"), textCell("01088886666"), textCell("1234567890123456"),
        u("  <td x:num>0</td>"), u("  <td>x&lt;y&gt;z</td>"),
        u(" </tr>"),
    };
    ASSERT_EQ(cells.size(), expected.size());
    for (qsizetype i = 0; i < cells.size(); ++i) EXPECT_EQ(cells[i].toStdString(), expected[i].toStdString());
    // Index 149 is 117 + 32, just past the last row. The final empty string comes from the CR LF
    // after "</html>".
    EXPECT_EQ(lines.mid(149), (QStringList{u("</table>"), u("</body>"), u("</html>"), u("")}));

    // Headers only: a table of one row.
    SheetTable headersOnly = sampleTable();
    headersOnly.rows.clear();
    ASSERT_FALSE(kw::exportSpreadsheet(path, headersOnly, SpreadsheetFormat::HtmlXls).refused());
    // Reading the GBK bytes as Latin-1 leaves the ASCII tags unchanged, so counting "<tr " still
    // works. A table with headers only must give exactly one row.
    EXPECT_EQ(QString::fromLatin1(readAll(path)).count(u("<tr ")), 1);
}

// ---- a real reader --------------------------------------------------------------------------

namespace {

// quoted records whether the cell was written inside quotes. This lets an empty quoted cell be
// told apart from an empty bare one.
struct CsvCell { QString text; bool quoted = false; };
using Csv = QList<QList<CsvCell>>;

// A small state machine over the characters. Inside quotes, a doubled quote adds one literal
// quote, and commas and line breaks stay part of the cell; the line-break test depends on this.
// For example, "a""b",1 followed by CR LF gives one row with the cells a"b (quoted) and 1.
Csv parseCsv(const QString& s) {
    Csv rows;
    QList<CsvCell> row;
    CsvCell cell;
    bool inQuotes = false;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (inQuotes) {
            if (c == u'"' && i + 1 < s.size() && s[i + 1] == u'"') { cell.text += u'"'; ++i; }
            else if (c == u'"') inQuotes = false;
            else cell.text += c;
        } else if (c == u'"') { inQuotes = true; cell.quoted = true; }
        else if (c == u',') { row << cell; cell = {}; }
        else if (c == u'\n' || c == u'\r') {
            // Outside quotes, a CR LF pair ends only one row, not two.
            if (c == u'\r' && i + 1 < s.size() && s[i + 1] == u'\n') ++i;
            row << cell; cell = {}; rows << row; row.clear();
        } else cell.text += c;
    }
    // Flushes a last row that has no line break after it. A file that ends with a line break
    // leaves both the row and the cell empty, so no extra row appears.
    if (!row.isEmpty() || !cell.text.isEmpty() || cell.quoted) { row << cell; rows << row; }
    return rows;
}

// Returns the first of the two program names found on the search path, or an empty string when
// neither is found.
QString officeProgram() {
    for (const char* name : {"soffice", "libreoffice"}) {
        const QString p = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!p.isEmpty()) return p;
    }
    return {};
}

// When either variable is set, a missing office program fails the office tests instead of skipping
// them.
bool officeRequired() {
    return qgetenv("CI") == "true" || qgetenv("KW_REQUIRE_LIBREOFFICE") == "1";
}

// CSV in UTF-8 with every text cell quoted, so that the type of each cell shows.
const QString kCsvFilter = u("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,true,false,true");

// Converts `file` with the office suite (`convertTo` is "ext" or "ext:filter") into workDir/out.
// A profile and home folder of its own per run: the office suite writes to both and refuses
// to start when another instance holds them.
QString officeConvert(const QString& office, const QString& file, const QString& inFilter, const QString& convertTo,
                      const QString& workDir, QString* log) {
    // The profile and the output folder both sit under workDir, so each conversion gets a separate
    // set and earlier output never mixes in.
    const QString profile = workDir + u("/profile");
    const QString outDir = workDir + u("/out");
    QDir().mkpath(profile);
    QDir().mkpath(outDir);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u("HOME"), workDir);
    p.setProcessEnvironment(env);
    // Merged channels put the program's error output into the same log that the failed assertions
    // print.
    p.setProcessChannelMode(QProcess::MergedChannels);
    QStringList args = {u("-env:UserInstallation=") + QUrl::fromLocalFile(profile).toString(),
                        u("--headless"), u("--norestore"), u("--nolockcheck"), u("--nodefault")};
    if (!inFilter.isEmpty()) args << u("--infilter=") + inFilter;
    args << u("--convert-to") << convertTo << u("--outdir") << outDir << file;
    p.start(office, args);
    // The program gets 30 seconds to start and 300 seconds to finish. On timeout it is killed,
    // waited for briefly, and an empty path is returned.
    const bool finished = p.waitForStarted(30000) && p.waitForFinished(300000);
    *log = QString::fromLocal8Bit(p.readAll());
    if (!finished) { p.kill(); p.waitForFinished(5000); *log += u(" (timed out)"); return {}; }
    // The output name is the input's base name plus the part of convertTo before the first ":".
    // For example, 会员信息.xls with the CSV filter gives out/会员信息.csv.
    const QString out = outDir + u("/") + QFileInfo(file).completeBaseName() + u(".") + convertTo.section(u':', 0, 0);
    // An empty string means the conversion ran but produced no file; the log then holds whatever
    // the program printed.
    return QFile::exists(out) ? out : QString();
}

// What a flat OpenDocument file says of its first sheet: the name, each column's width in
// inches and, per cell of the first two rows, whether its text is bold.
struct SheetLook {
    QString name;
    QList<double> widths;
    QList<QList<bool>> bold;
};

// Property elements are credited to the most recent style:style name. This relies on them
// appearing inside their style element. Widths and bold flags are then looked up by each column's
// and cell's style name.
SheetLook readFlatSheet(const QByteArray& xml) {
    QHash<QString, double> columnWidth;
    QHash<QString, bool> boldStyle;
    SheetLook look;
    QXmlStreamReader r(xml);
    QString style;
    auto inches = [](QStringView v) {
        // The last two characters are treated as the unit: "cm" and "mm" are scaled, and anything
        // else is taken as inches. For example, "2.54cm" gives 1.0.
        const double f = v.endsWith(u"cm") ? 1 / 2.54 : v.endsWith(u"mm") ? 1 / 25.4 : 1;
        return v.left(v.size() - 2).toDouble() * f;
    };
    bool inTable = false;
    while (!r.atEnd()) {
        if (!r.readNextStartElement()) {
            // Reading stops at the end of the first table, so later sheets cannot add widths or
            // rows.
            if (r.isEndElement() && r.qualifiedName() == u"table:table") break;
            continue;
        }
        const QStringView q = r.qualifiedName();
        const QXmlStreamAttributes a = r.attributes();
        if (q == u"style:style") style = a.value(QLatin1String("style:name")).toString();
        else if (q == u"style:table-column-properties") columnWidth[style] = inches(a.value(QLatin1String("style:column-width")));
        else if (q == u"style:text-properties" && a.value(QLatin1String("fo:font-weight")) == u"bold") boldStyle[style] = true;
        else if (q == u"table:table" && !inTable) { inTable = true; look.name = a.value(QLatin1String("table:name")).toString(); }
        else if (q == u"table:table-column") {
            // A repeated column counts at least once. A missing or zero repeat value gives one
            // entry, and any repeat count adds that many widths.
            const int n = std::max(1, a.value(QLatin1String("table:number-columns-repeated")).toInt());
            for (int i = 0; i < n; ++i) look.widths << columnWidth.value(a.value(QLatin1String("table:style-name")).toString());
        } else if (q == u"table:table-row") {
            // Only the first two rows, header and first data row, are collected; the start of a
            // third row ends the reading.
            if (look.bold.size() == 2) break;
            look.bold.append(QList<bool>());
        } else if (q == u"table:table-cell" && !look.bold.isEmpty()) {
            const int n = std::max(1, a.value(QLatin1String("table:number-columns-repeated")).toInt());
            // Each row is capped at the six columns of the sample, so a long repeated run of empty
            // trailing cells does not add more.
            for (int i = 0; i < n && look.bold.last().size() < 6; ++i)
                look.bold.last() << boldStyle.value(a.value(QLatin1String("table:style-name")).toString());
        }
    }
    return look;
}

} // namespace

// Both files opened by a real spreadsheet program and compared cell by cell: texts stay texts
// (quoted in the CSV), numbers are numbers of the same value; the workbook also keeps the
// decimal places and the character outside GBK, which the worksheet shows as "?".
TEST(SpreadsheetExport, RealReaderReadsBothFormats) {
    const QString office = officeProgram();
    if (office.isEmpty()) {
        // FAIL ends the test here, so the skip below only runs when the program is not required.
        if (officeRequired()) FAIL() << "LibreOffice (soffice) is not installed: run scripts/setup.sh";
        GTEST_SKIP() << "LibreOffice is not installed";
    }
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const SpreadsheetFormat format : kFormats) {
        SCOPED_TRACE(nameOf(format));
        const QString file = dir.filePath(kw::defaultExportFileName(u("会员信息"), format));
        ASSERT_FALSE(kw::exportSpreadsheet(file, sampleTable(), format).refused());
        QString log;
        const QString work = dir.filePath(QString::fromLatin1(nameOf(format)));
        // The .xls file is forced through the HTML import filter, while the xlsx file is left to
        // type detection. The CSV filter quotes text cells so that types can be told apart.
        const QString csvPath = officeConvert(office, file,
                                              format == SpreadsheetFormat::HtmlXls ? u("HTML (StarCalc)") : QString(),
                                              kCsvFilter, work, &log);
        ASSERT_FALSE(csvPath.isEmpty()) << log.toStdString();
        const Csv csv = parseCsv(QString::fromUtf8(readAll(csvPath)));
        ASSERT_EQ(csv.size(), qsizetype(kExpected.size())) << readAll(csvPath).toStdString();
        for (qsizetype r = 0; r < csv.size(); ++r) {
            ASSERT_EQ(csv[r].size(), qsizetype(kExpected[r].size())) << "row " << r;
            for (qsizetype c = 0; c < csv[r].size(); ++c) {
                const CsvCell& got = csv[r][c];
                QString want = u(kExpected[r][c]);
                const bool number = want.startsWith(u'#');
                if (number) want.remove(0, 1);
                // The worksheet writes 𠮷 as "?", so that is what a reader gets back.
                if (format == SpreadsheetFormat::HtmlXls) want.replace(u("𠮷"), u("?"));
                SCOPED_TRACE(testing::Message() << "row " << r << " column " << c << ": " << want.toStdString());
                // A cell should be quoted exactly when it holds non-empty text. Numbers and empty
                // cells come back unquoted.
                EXPECT_EQ(got.quoted, !number && !want.isEmpty()) << got.text.toStdString();
                // For the worksheet, numbers are compared by value, since its text may lose
                // decimal places (12.50 may read back as 12.5). The workbook must give back the
                // exact text.
                if (number && format == SpreadsheetFormat::HtmlXls)
                    EXPECT_EQ(got.text.toDouble(), want.toDouble()) << got.text.toStdString();
                else
                    EXPECT_EQ(got.text, want);
            }
        }
    }
}

// A 备注 of several lines (LF or CR LF) stays one cell of one row, its lines kept, in both
// formats, as the spreadsheet program reads them: the rows after it stay where they were.
TEST(SpreadsheetExport, RealReaderKeepsLineBreaksInTheirCell) {
    const QString office = officeProgram();
    if (office.isEmpty()) {
        if (officeRequired()) FAIL() << "LibreOffice (soffice) is not installed: run scripts/setup.sh";
        GTEST_SKIP() << "LibreOffice is not installed";
    }
    SheetTable t;
    t.sheetName = u("挂账账单");
    t.headers = {u("结账单号"), u("备注"), u("应收金额")};
    // Rows with LF and CR LF breaks, followed by one plain row, show whether a line break inside a
    // cell moves the rows after it.
    t.rows = {{u("JZ1"), u("先付一半\n余款月底结清"), u("12.50")},
              {u("JZ2"), u("一\r\n二\r\n三"), u("3")},
              {u("JZ3"), u(""), u("4")}};
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const SpreadsheetFormat format : kFormats) {
        SCOPED_TRACE(nameOf(format));
        const QString file = dir.filePath(kw::defaultExportFileName(t.sheetName, format));
        ASSERT_FALSE(kw::exportSpreadsheet(file, t, format).refused());
        QString log;
        // Opened as a double click opens it: the reader detects the type itself.
        const QString csvPath = officeConvert(office, file, QString(), kCsvFilter, dir.filePath(QString::fromLatin1(nameOf(format))), &log);
        ASSERT_FALSE(csvPath.isEmpty()) << log.toStdString();
        const Csv csv = parseCsv(QString::fromUtf8(readAll(csvPath)));
        // Four rows means the header plus three, so no line break inside a cell started a new row.
        ASSERT_EQ(csv.size(), 4) << readAll(csvPath).toStdString();
        const char* const numbers[] = {"JZ1", "JZ2", "JZ3"};
        // The CR LF remark is expected back with LF breaks only.
        const char* const remarks[] = {"先付一半\n余款月底结清", "一\n二\n三", ""};
        for (int r = 0; r < 3; ++r) {
            ASSERT_EQ(csv[r + 1].size(), 3) << "row " << r + 1;
            EXPECT_EQ(csv[r + 1][0].text, u(numbers[r]));
            EXPECT_EQ(csv[r + 1][1].text, u(remarks[r]));
        }
        // The last row's amount still reads back as 4, so its cells kept their columns after the
        // multi-line cells above it.
        EXPECT_EQ(csv[3][2].text.toDouble(), 4);
    }
}

// The workbook's sheet name, bold header row and column widths (given, and from the content),
// as the spreadsheet program reads them.
TEST(SpreadsheetExport, RealReaderSeesWorkbookLayout) {
    const QString office = officeProgram();
    if (office.isEmpty()) {
        if (officeRequired()) FAIL() << "LibreOffice (soffice) is not installed: run scripts/setup.sh";
        GTEST_SKIP() << "LibreOffice is not installed";
    }
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    SheetTable table = sampleTable();
    table.sheetName = u("采购[汇总]");
    // Only the first column gets a width, 30; the other widths come from their content.
    table.columnWidths = {30};
    const QString file = dir.filePath(u("layout.xlsx"));
    ASSERT_FALSE(kw::exportSpreadsheet(file, table, SpreadsheetFormat::Xlsx).refused());
    QString log;
    const QString fods = officeConvert(office, file, QString(), u("fods"), dir.filePath(u("work")), &log);
    ASSERT_FALSE(fods.isEmpty()) << log.toStdString();
    const SheetLook look = readFlatSheet(readAll(fods));

    // The brackets become underscores, following the same rule as the name cases above.
    EXPECT_EQ(look.name, u("采购_汇总_"));
    ASSERT_GE(look.widths.size(), 6);
    // Given 30 characters; "宫保鸡丁 <特价>" takes 15 places; "备注" and its short texts the least, 8.
    EXPECT_GT(look.widths[0], look.widths[1] * 1.4);
    EXPECT_GT(look.widths[1], look.widths[5] * 1.6);
    EXPECT_NEAR(look.widths[5], look.widths[4], 0.01);
    ASSERT_EQ(look.bold.size(), 2);
    EXPECT_EQ(look.bold[0], QList<bool>(6, true));
    EXPECT_EQ(look.bold[1], QList<bool>(6, false));
}

// ---- refusals -------------------------------------------------------------------------------

TEST(SpreadsheetExport, ReadOnlyTargetIsRefusedAndKept) {
    for (const SpreadsheetFormat format : kFormats) {
        SCOPED_TRACE(nameOf(format));
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(u("结账账单.") + QString::fromLatin1(nameOf(format)));
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("old");
        }
        // A writable file of that name is replaced.
        ASSERT_FALSE(kw::exportSpreadsheet(path, sampleTable(), format).refused());
        const QByteArray written = readAll(path);
        EXPECT_NE(written, QByteArray("old"));

        // Read-only for everyone, so the next export must refuse to write.
        ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        SheetTable other = sampleTable();
        // A table one row shorter would change the file if it were written, so unchanged bytes
        // below prove that nothing was written.
        other.rows.removeLast();
        const auto result = kw::exportSpreadsheet(path, other, format);
        EXPECT_TRUE(result.refused());
        EXPECT_EQ(result.message(), u("文件只读！"));
        EXPECT_EQ(readAll(path), written);
        // One entry means the refused export left no temporary or partial file next to the target.
        EXPECT_EQ(entriesOf(dir.path()).size(), 1);
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
}

TEST(SpreadsheetExport, FailedWriteLeavesNoFile) {
    for (const SpreadsheetFormat format : kFormats) {
        SCOPED_TRACE(nameOf(format));
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString folder = dir.filePath(u("sub.xls"));
        ASSERT_TRUE(QDir().mkdir(folder));
        // The two targets are a folder named like a spreadsheet and a path inside a folder that
        // does not exist. Both must fail with the same write-failed message.
        const QString targets[] = {folder, dir.filePath(u("missing/营业统计.xls"))};
        for (const QString& target : targets) {
            const auto result = kw::exportSpreadsheet(target, sampleTable(), format);
            EXPECT_TRUE(result.refused()) << target.toStdString();
            EXPECT_EQ(result.message(), kw::exportWriteFailedMessage());
        }
        EXPECT_TRUE(QFileInfo(folder).isDir());
        // The folder target must stay an empty folder: it is not replaced, and nothing is created
        // inside it.
        EXPECT_TRUE(entriesOf(folder).isEmpty());
        EXPECT_EQ(entriesOf(dir.path()), QStringList{u("sub.xls")});   // no partial or temporary file
    }
}

TEST(SpreadsheetExport, ProgressAndCancel) {
    SheetTable big = sampleTable();
    // 2500 extra rows make 2503 in all, enough for several progress reports.
    for (int i = 0; i < 2500; ++i) big.rows << QStringList{QString::number(i), u("鱼香肉丝"), u("12.00")};
    const qsizetype rows = big.rows.size();
    for (const SpreadsheetFormat format : kFormats) {
        SCOPED_TRACE(nameOf(format));
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        // The path has no extension, so the format comes only from the argument.
        const QString path = dir.filePath(u("big"));

        std::vector<qint64> seen;
        kw::ExportProgress progress;
        progress.onRows = [&](qint64 n) { seen.push_back(n); };
        const auto done = kw::exportSpreadsheet(path, big, format, progress);
        ASSERT_FALSE(done.refused()) << done.message().toStdString();
        EXPECT_EQ(done->rowsWritten, rows);
        ASSERT_GE(seen.size(), 3u);
        // Reports may repeat a count but never go backwards, and the last one equals the full row
        // count.
        EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
        EXPECT_EQ(seen.back(), rows);

        // Cancelled on the first report: no file, and the earlier one stays as it was.
        const QByteArray before = readAll(path);
        std::atomic<bool> cancel{false};
        progress.cancel = &cancel;
        // Setting the flag on the first report cancels the export before it finishes.
        progress.onRows = [&](qint64) { cancel = true; };
        const auto stopped = kw::exportSpreadsheet(path, big, format, progress);
        EXPECT_TRUE(stopped.refused());
        EXPECT_EQ(stopped.message(), kw::exportCancelledMessage());
        // The file from the finished export is unchanged, and only it remains in the folder, so a
        // cancelled export leaves neither its output nor a temporary file.
        EXPECT_EQ(readAll(path), before);
        EXPECT_EQ(entriesOf(dir.path()), QStringList{u("big")});
    }
}
