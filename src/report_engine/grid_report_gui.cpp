/*
 * Connects a list screen to printing and export. takeViewRows reads a QTableView's visible columns
 * in their shown order and passes them to takeModelRows. PrintGridReport previews the report's
 * job. ExportGridReport asks for a path, either through the save dialog or through a chooser set
 * with setExportPathChooser. It then runs exportSpreadsheet on its own QThread while a local event
 * loop keeps the progress dialog responsive, and reports the outcome with a message and a status
 * notice.
 */
#include "report_engine/grid_report_gui.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QPointer>
#include <QProgressDialog>
#include <QStandardPaths>
#include <QTableView>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <memory>

#include "report_engine/grid_report.h"
#include "report_engine/report_output_dialog.h"
#include "ui/message.h"
#include "ui/status_notice.h"

namespace kw {

namespace {

// A function-local static holding the chooser that tests set; while it is empty, the real save
// dialog is used.
std::function<QString(const QString&)>& pathChooser() {
    static std::function<QString(const QString&)> chooser;
    return chooser;
}

const QString kXlsFilter = QStringLiteral("Microsoft   Excel数据库(*.xls)");
const QString kXlsxFilter = QStringLiteral("Excel 工作簿(*.xlsx)");

QString askExportPath(QWidget* parent, const QString& sheetName) {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString suggested =
        QDir(folder).filePath(defaultExportFileName(sheetName, SpreadsheetFormat::HtmlXls));
    // A chooser's answer is returned as given, without the suffix handling below.
    if (pathChooser()) return pathChooser()(suggested);
    QString filter = kXlsFilter;
    QString path = QFileDialog::getSaveFileName(parent, QStringLiteral("保存退货单据"), suggested,
                                                kXlsFilter + QStringLiteral(";;") + kXlsxFilter, &filter);
    if (path.isEmpty()) return {};
    // The filter decides the format unless the name already says it.
    const QString suffix = QFileInfo(path).suffix().toLower();
    const bool wantXlsx = filter == kXlsxFilter;
    if (wantXlsx && suffix != QLatin1String("xlsx")) {
        if (suffix == QLatin1String("xls")) path.chop(4);
        path += QStringLiteral(".xlsx");
    } else if (!wantXlsx && suffix != QLatin1String("xls") && suffix != QLatin1String("xlsx")) {
        path += QStringLiteral(".xls");
    }
    return path;
}

} // namespace

void setExportPathChooser(std::function<QString(const QString&)> chooser) { pathChooser() = std::move(chooser); }

void takeViewRows(GridReport& report, const QTableView& view, const QList<int>& textColumns) {
    QAbstractItemModel* model = view.model();
    if (!model) return;
    const QHeaderView* header = view.horizontalHeader();
    const int dpi = view.logicalDpiX();
    QList<ModelColumn> columns;
    // Walking visual positions and mapping each through logicalIndex gives model columns in the
    // order the user sees them. Hidden columns are skipped.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int c = header->logicalIndex(visual);
        if (view.isColumnHidden(c)) continue;
        ModelColumn mc;
        mc.column = c;
        mc.widthTwips = twipsOfPixels(view.columnWidth(c), dpi);
        // The alignment is taken from the first row only; an empty model leaves General.
        if (model->rowCount() > 0)
            mc.alignment = cellAlignmentOf(model->index(0, c).data(Qt::TextAlignmentRole).toInt());
        mc.text = textColumns.contains(c);
        columns << mc;
    }
    takeModelRows(report, *model, columns);
}

void PrintGridReport(QWidget* parent, const GridReport& report) { previewReport(parent, report.job()); }

bool ExportGridReport(QWidget* parent, const GridReport& report) {
    const SheetTable table = report.sheet();
    const QString path = askExportPath(parent, table.sheetName);
    if (path.isEmpty()) return false;

    QProgressDialog progress(QStringLiteral("正在导出“%1”…").arg(QFileInfo(path).fileName()),
                             QStringLiteral("取消"), 0, int(table.rows.size()), parent);
    progress.setWindowTitle(QStringLiteral("导出"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(300);
    progress.setValue(0);

    // Shared with the worker thread. The worker only stores its row count, and a 100 ms timer on
    // this thread moves it into the dialog, because widgets must not be touched from the worker.
    std::atomic<bool> cancel = false;
    std::atomic<qint64> written = 0;
    // Until the worker assigns its result, the outcome counts as a failed write.
    auto result = std::make_shared<Result<ExportSummary>>(Refusal::because(exportWriteFailedMessage()));
    ExportProgress hooks;
    hooks.cancel = &cancel;
    hooks.onRows = [&written](qint64 rows) { written = rows; };
    const SpreadsheetFormat format = spreadsheetFormatForPath(path);

    QEventLoop loop;
    // The worker captures these locals by reference. worker->wait() runs before any of them go out
    // of scope.
    QThread* worker = QThread::create([&] { *result = exportSpreadsheet(path, table, format, hooks); });
    QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    // Cancelling only raises the flag. The loop keeps running until the export notices the flag
    // and its thread finishes.
    QObject::connect(&progress, &QProgressDialog::canceled, &loop, [&cancel] { cancel = true; });
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, &progress, [&] {
        if (!cancel) progress.setValue(int(written.load()));
    });
    ticker.start(100);
    worker->start();
    loop.exec();
    // The thread has signalled finished, but wait() makes sure it has fully ended before it is
    // deleted.
    worker->wait();
    delete worker;
    ticker.stop();
    progress.reset();

    // A refusal caused by cancelling is silent. A read-only target is shown as a plain message,
    // and any other failure as a warning.
    if (result->refused()) {
        if (cancel) return false;
        if (result->message() == exportReadOnlyMessage()) ui::plain(parent, result->message());
        else ui::warning(parent, result->message());
        return false;
    }
    // Only the .xls encoding can replace characters, so this note suggests saving as .xlsx
    // instead.
    if ((*result)->replacedCharacters > 0)
        ui::info(parent, QStringLiteral("有 %1 个字符不能以 .xls 文件的编码保存，已写为“?”。"
                                        "另存为 .xlsx 可保留全部字符。")
                             .arg((*result)->replacedCharacters));
    ui::postStatus(QStringLiteral("已导出 %1 行：%2").arg((*result)->rowsWritten).arg(QDir::toNativeSeparators(path)));
    return true;
}

} // namespace kw
