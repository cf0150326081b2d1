// A screen's list handed to the report: the columns as shown (order, hidden, widths,
// alignments), and the export with its save dialog answered, the read-only refusal and cancel.
#include <gtest/gtest.h>
#include <QFile>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QStringDecoder>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include "report_engine/grid_report.h"
#include "report_engine/grid_report_gui.h"
#include "support/gui_support.h"

using namespace kw;

namespace {

// 编号 | 备注 (hidden) | 姓名 | 余额 (right-aligned), 余额 moved to the front.
struct MemberList {
    // The model starts with 0 rows and 4 columns; the constructor appends the rows.
    QStandardItemModel model{0, 4};
    QTableView view;
    MemberList() {
        model.setHorizontalHeaderLabels({QStringLiteral("编号"), QStringLiteral("备注"), QStringLiteral("姓名"), QStringLiteral("余额")});
        // 0012 and 13800001111 look like numbers but must stay text, and 张<三>& exercises HTML
        // escaping in the export.
        const QStringList rows[] = {{QStringLiteral("0012"), QStringLiteral("x"), QStringLiteral("张<三>&"), QStringLiteral("12.50")},
                                    {QStringLiteral("13800001111"), QString(), QStringLiteral("李四"), QStringLiteral("0.00")}};
        for (const QStringList& r : rows) {
            QList<QStandardItem*> items;
            for (const QString& t : r) items << new QStandardItem(t);
            // Only column 3 carries an alignment, which the report maps to RightCenter while the
            // other columns stay General.
            items[3]->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            model.appendRow(items);
        }
        view.setModel(&model);
        // Hiding logical column 1 and moving logical column 3 to visual 0 gives the order 余额, 编号,
        // 姓名; the width set on logical 2 should come out as report column 2.
        view.setColumnHidden(1, true);
        view.horizontalHeader()->moveSection(3, 0);
        view.setColumnWidth(2, 96);
    }
};

// Resets the export chooser in its destructor, so it is reset even when an ASSERT returns early.
struct ChooserReset { ~ChooserReset() { setExportPathChooser(nullptr); } };

} // namespace

TEST(GridReportGui, TakesTheColumnsAsShown) {
    MemberList list;
    GridReport r{.title = QStringLiteral("会员信息")};
    // {0} marks logical column 编号 as text; it lands at index 1, hence textColumns {false, true,
    // false}.
    takeViewRows(r, list.view, {0});

    QStringList headers;
    for (const ReportColumn& c : r.columns) headers << c.header;
    EXPECT_EQ(headers, (QStringList{QStringLiteral("余额"), QStringLiteral("编号"), QStringLiteral("姓名")}));
    // Widths are taken in pixels at the view's DPI and converted to twips.
    EXPECT_EQ(r.columns[2].width, twipsOfPixels(96, list.view.logicalDpiX()));
    EXPECT_EQ(r.columns[0].cellAlignment, CellAlignment::RightCenter);
    EXPECT_EQ(r.columns[1].cellAlignment, CellAlignment::General);
    EXPECT_EQ(r.textColumns, (QList<bool>{false, true, false}));
    ASSERT_EQ(r.rows.size(), 2);
    EXPECT_EQ(r.rows[1], (QStringList{QStringLiteral("0.00"), QStringLiteral("13800001111"), QStringLiteral("李四")}));

    const SheetTable t = r.sheet();
    EXPECT_EQ(t.sheetName, QStringLiteral("会员信息"));
    EXPECT_EQ(t.headers, headers);
    const ReportJob job = r.job();
    // Only the stamp's prefix is compared.
    EXPECT_TRUE(job.stamp.startsWith(QStringLiteral("制单日期：")));
}

TEST(GridReportGui, ExportWritesTheChosenFileAndRefusesAReadOnlyOne) {
    QTemporaryDir dir;
    ChooserReset reset;
    MemberList list;
    GridReport r{.title = QStringLiteral("会员信息")};
    takeViewRows(r, list.view, {0});

    QString suggested;
    const QString xls = dir.filePath(QStringLiteral("members.xls"));
    setExportPathChooser([&](const QString& s) { suggested = s; return xls; });
    ASSERT_TRUE(ExportGridReport(nullptr, r));
    EXPECT_TRUE(suggested.endsWith(QStringLiteral("/会员信息.xls"))) << suggested.toStdString();
    QFile f(xls);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString html = QStringDecoder("GB18030").decode(f.readAll());
    f.close();
    for (const QString& code : {QStringLiteral("0012"), QStringLiteral("13800001111")}) {
        // Codes must appear as plain cells and never as x:num, so leading zeros and long digit
        // runs survive the export, while 12.50 goes out as a number.
        EXPECT_TRUE(html.contains(QStringLiteral(">%1</td>").arg(code))) << code.toStdString();
        EXPECT_FALSE(html.contains(QStringLiteral("<td x:num>%1</td>").arg(code))) << code.toStdString();
    }
    EXPECT_TRUE(html.contains(QStringLiteral("<td x:num>12.50</td>")));
    EXPECT_TRUE(html.contains(QStringLiteral("张&lt;三&gt;&amp;")));

    // Read-only: the plain box, and the file stays as it was.
    const QByteArray before = [&] { f.open(QIODevice::ReadOnly); QByteArray b = f.readAll(); f.close(); return b; }();
    // With the file read-only, the export must show one box and return false; clearing the rows
    // means any write would have changed the bytes compared below.
    ASSERT_TRUE(f.setPermissions(QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    r.rows.clear();
    kwtest::ModalScript script;
    script.box(QMessageBox::Ok);
    EXPECT_FALSE(ExportGridReport(nullptr, r));
    ASSERT_EQ(script.boxes().size(), 1u);
    EXPECT_EQ(script.boxes()[0].text, QStringLiteral("文件只读！"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);

    // Cancel in the dialog: nothing written, nothing said.
    const QString xlsx = dir.filePath(QStringLiteral("members.xlsx"));
    // An empty path from the chooser counts as a cancel: the export returns false and no box is
    // queued.
    setExportPathChooser([](const QString&) { return QString(); });
    EXPECT_FALSE(ExportGridReport(nullptr, r));
    setExportPathChooser([&](const QString&) { return xlsx; });
    // A path ending in .xlsx is also accepted and produces a non-empty file.
    EXPECT_TRUE(ExportGridReport(nullptr, r));
    EXPECT_GT(QFileInfo(xlsx).size(), 0);
}

// The export of a long list runs beside the event loop: the window keeps repainting meanwhile.
TEST(GridReportGui, LongExportKeepsTheEventLoopRunning) {
    QTemporaryDir dir;
    ChooserReset reset;
    GridReport r{.title = QStringLiteral("会员信息")};
    r.columns = {{QStringLiteral("编号"), 1200}, {QStringLiteral("姓名"), 1500}, {QStringLiteral("余额"), 1200}};
    // 100000 rows make the export long enough for the 10 ms ticker to fire at least once while it
    // runs.
    for (int i = 0; i < 100000; ++i)
        r.rows << QStringList{QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')), QStringLiteral("会员%1").arg(i),
                              QString::number(i % 997) + QStringLiteral(".50")};
    const QString xlsx = dir.filePath(QStringLiteral("long.xlsx"));
    setExportPathChooser([&](const QString&) { return xlsx; });
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(10);
    ASSERT_TRUE(ExportGridReport(nullptr, r));
    EXPECT_GT(ticks, 0);
    EXPECT_GT(QFileInfo(xlsx).size(), 100000);
}
