// Painting one page of the long report: the preview's image at 100 % (96 dpi) and a page of a
// PDF file at printer resolution. Target: 20 ms a page.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include "report_fixture.h"
#include "report_engine/page_layout.h"
#include "report_engine/report_painter_view.h"

namespace {

const kw::ReportDocument& document() {
    static const kw::ReportDocument doc = [] {
        kw::PageLayout layout;
        layout.pageTop.text = QStringLiteral("&UserData");
        layout.pageBottom.text = QStringLiteral("第&page页/共&PageCount页");
        return *kw::LayOutReport(layout, kwbench::longReport(10000));
    }();
    return doc;
}

void BM_PaintPagePreviewImage(benchmark::State& state) {
    const kw::ReportDocument& doc = document();
    // The paper as the preview shows it at 100 %: twips / 15 pixels.
    QImage image(doc.pageWidth / 15, doc.pageLength / 15, QImage::Format_ARGB32_Premultiplied);
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    int page = 0;
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter p(&image);
        kw::paintReportPage(p, doc, page);
        p.end();
        page = (page + 1) % int(doc.pages.size());
    }
}
BENCHMARK(BM_PaintPagePreviewImage)->Unit(benchmark::kMillisecond);

void BM_PaintPagePdf600dpi(benchmark::State& state) {
    const kw::ReportDocument& doc = document();
    QTemporaryDir dir;
    QPdfWriter pdf(dir.filePath(QStringLiteral("bench.pdf")));
    pdf.setResolution(600);
    pdf.setPageSize(QPageSize(QSizeF(doc.pageWidth / 1440.0, doc.pageLength / 1440.0), QPageSize::Inch));
    pdf.setPageMargins({});
    QPainter p(&pdf);
    int page = 0;
    for (auto _ : state) {
        if (page) pdf.newPage();
        kw::paintReportPage(p, doc, page % int(doc.pages.size()));
        ++page;
    }
    p.end();   // the file's tail, once
}
BENCHMARK(BM_PaintPagePdf600dpi)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
