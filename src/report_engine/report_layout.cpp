#include "report_engine/report_layout.h"

#include <QDate>
#include <cmath>
#include <limits>
#include "data/database.h"
#include "report_engine/page_layout.h"

namespace kw {

namespace {

constexpr int kCellInset = 60;       // text starts or ends this far inside its cell
constexpr int kTotalInset = 120;     // the totals band's texts, from the grid's edges

// Floor division, also for a negative room.
qint64 floorDiv(qint64 a, qint64 b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }

qint64 tenTo(int n) { qint64 p = 1; while (n-- > 0) p *= 10; return p; }

bool isDigit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }

// A whole number that fits 32 bits: optional sign and digits, blanks around.
bool isWholeNumber(QStringView t) {
    t = t.trimmed();
    bool ok = false;
    (void)t.toInt(&ok);
    if (!ok) return false;
    for (QChar c : t) if (!isDigit(c) && c != u'-' && c != u'+') return false;
    return true;
}

// Reads digits at i; false without any.
bool number(QStringView t, qsizetype& i, int& value, int maxDigits) {
    const qsizetype start = i;
    value = 0;
    while (i < t.size() && isDigit(t[i]) && i - start < maxDigits) value = value * 10 + (t[i++].unicode() - '0');
    return i > start;
}

bool timeAt(QStringView t, qsizetype& i) {
    int h = 0, m = 0, s = 0;
    if (!number(t, i, h, 2) || i >= t.size() || t[i] != u':') return false;
    ++i;
    if (!number(t, i, m, 2)) return false;
    if (i < t.size() && t[i] == u':') { ++i; if (!number(t, i, s, 2)) return false; }
    return h < 24 && m < 60 && s < 60;
}

// A date as the grid's texts hold them: "2024-01-02", "2024/1/2", "2024年1月2日", any of them
// followed by a time, or a time "hh:mm[:ss]" alone.
bool isDateText(QStringView t) {
    t = t.trimmed();
    qsizetype i = 0;
    if (timeAt(t, i) && i == t.size()) return true;
    i = 0;
    int y = 0, m = 0, d = 0;
    if (!number(t, i, y, 4) || i >= t.size()) return false;
    const QChar sep = t[i];
    const bool chinese = sep == u'年';
    if (sep != u'-' && sep != u'/' && !chinese) return false;
    ++i;
    if (!number(t, i, m, 2) || i >= t.size() || t[i] != (chinese ? QChar(u'月') : sep)) return false;
    ++i;
    if (!number(t, i, d, 2)) return false;
    if (chinese) { if (i >= t.size() || t[i] != u'日') return false; ++i; }
    if (!QDate::isValid(y, m, d)) return false;
    if (i == t.size()) return true;
    if (t[i] != u' ') return false;
    while (i < t.size() && t[i] == u' ') ++i;
    return timeAt(t, i) && i == t.size();
}

// An amount as a cell or a total holds it; digit groups ("1,234.50") are allowed.
bool readAmount(QString text, Money* value) {
    if (text.contains(u',')) text.remove(u',');
    bool ok = false;
    const Money m = Money::parse(text, &ok);
    if (value) *value = ok ? m : Money();
    return ok;
}

Qt::Alignment alignmentOf(CellAlignment a, const QString& text) {
    switch (a) {
    case CellAlignment::LeftTop: return Qt::AlignLeft | Qt::AlignTop;
    case CellAlignment::LeftCenter: return Qt::AlignLeft | Qt::AlignVCenter;
    case CellAlignment::LeftBottom: return Qt::AlignLeft | Qt::AlignBottom;
    case CellAlignment::CenterTop: return Qt::AlignHCenter | Qt::AlignTop;
    case CellAlignment::CenterCenter: return Qt::AlignHCenter | Qt::AlignVCenter;
    case CellAlignment::CenterBottom: return Qt::AlignHCenter | Qt::AlignBottom;
    case CellAlignment::RightTop: return Qt::AlignRight | Qt::AlignTop;
    case CellAlignment::RightCenter: return Qt::AlignRight | Qt::AlignVCenter;
    case CellAlignment::RightBottom: return Qt::AlignRight | Qt::AlignBottom;
    case CellAlignment::General: break;
    }
    // General: numbers right, dates centred, an amount after a one-character sign ("￥12.50")
    // right, anything else left.
    if (isWholeNumber(text)) return Qt::AlignRight | Qt::AlignVCenter;
    if (isDateText(text)) return Qt::AlignHCenter | Qt::AlignVCenter;
    if (text.size() > 1 && readAmount(text.mid(1), nullptr)) return Qt::AlignRight | Qt::AlignVCenter;
    return Qt::AlignLeft | Qt::AlignVCenter;
}

struct TotalItem {
    QString header;
    QString format;
    QList<int> columns;              // every column of that header, width 0 included
};

QList<TotalItem> parseSpec(const QString& spec, const QList<ReportColumn>& columns) {
    QList<TotalItem> items;
    for (const QString& part : spec.split(u'|')) {
        const qsizetype caret = part.indexOf(u'^');
        TotalItem item{caret < 0 ? part : part.left(caret), caret < 0 ? QString() : part.mid(caret + 1), {}};
        // "a||b" or a trailing "|" names no column: an empty header would otherwise match the
        // unnamed columns of a grid.
        if (item.header.isEmpty()) continue;
        for (int c = 0; c < columns.size(); ++c)
            if (columns[c].header == item.header) item.columns << c;
        items << item;
    }
    return items;
}

// "金额[12.50] 数量[3] ": every item in order, each of its columns in column order; an item
// that names no column adds nothing.
QString totalsText(const QList<TotalItem>& items, const std::vector<Money>& sums) {
    QString text;
    for (const TotalItem& item : items)
        for (int c : item.columns)
            text += item.header + u'[' + FormatTotal(sums[size_t(c)], item.format) + QStringLiteral("] ");
    return text;
}

// The amount with up to four decimals and no trailing zeros: "12.5", "100", "-0.1234".
QString plainAmount(Money m) {
    const qint64 raw = m.raw();
    const quint64 a = raw < 0 ? 0 - quint64(raw) : quint64(raw);
    QString s = QString::number(a / quint64(Money::kScale));
    if (const quint64 frac = a % quint64(Money::kScale)) {
        QString f = QString::number(frac).rightJustified(4, u'0');
        while (f.endsWith(u'0')) f.chop(1);
        s += u'.' + f;
    }
    return raw < 0 ? u'-' + s : s;
}

// One section of a number format: the literal text around the digits and the digits' shape.
struct FormatSection {
    QString prefix;
    QString suffix;
    bool hasDigits = false;
    int minInt = 0;          // "0"s before the point
    int decimals = 0;        // "0"s and "#"s after it
    int minDecimals = 0;     // up to the last "0" after it
    bool group = false;      // "," among the whole digits
    bool percent = false;
};

FormatSection parseSection(QStringView f) {
    FormatSection s;
    QString literal;
    bool afterDot = false;
    for (qsizetype i = 0; i < f.size(); ++i) {
        const QChar c = f[i];
        if (c == u'"') {
            const qsizetype close = f.indexOf(u'"', i + 1);
            const qsizetype end = close < 0 ? f.size() : close;
            literal += f.mid(i + 1, end - i - 1);
            i = end;
            continue;
        }
        if (c == u'\\' && i + 1 < f.size()) { literal += f[++i]; continue; }
        if (c == u'#' || c == u'0' || c == u'.' || c == u',') {
            if (!s.hasDigits) s.prefix = literal;
            s.hasDigits = true;
            literal.clear();                 // a literal between digits is dropped
            if (c == u'.') afterDot = true;
            else if (c == u',') s.group = s.group || !afterDot;
            else if (afterDot) { ++s.decimals; if (c == u'0') s.minDecimals = s.decimals; }
            else if (c == u'0') ++s.minInt;
            continue;
        }
        if (c == u'%') s.percent = true;
        literal += c;
    }
    if (s.hasDigits) s.suffix = literal;
    else s.prefix = literal;
    return s;
}

// The magnitude written by one section; *nonZero tells whether any shown digit is not 0.
QString formatMagnitude(const FormatSection& s, quint64 raw, bool* nonZero) {
    *nonZero = false;
    if (!s.hasDigits) return s.prefix;
    if (s.percent && __builtin_mul_overflow(raw, quint64(100), &raw)) return QString();
    const int shown = qMin(s.decimals, 4);
    const quint64 den = quint64(tenTo(4 - shown));
    const quint64 q = raw / den + (2 * (raw % den) >= den ? 1 : 0);     // halves away from zero
    *nonZero = q != 0;
    const quint64 unit = quint64(tenTo(shown));
    const quint64 whole = q / unit;
    QString ints = whole == 0 && s.minInt == 0 ? QString() : QString::number(whole);
    if (ints.size() < s.minInt) ints = ints.rightJustified(s.minInt, u'0');
    if (s.group)
        for (qsizetype i = ints.size() - 3; i > 0; i -= 3) ints.insert(i, u',');
    QString frac = shown > 0 ? QString::number(q % unit).rightJustified(shown, u'0') : QString();
    frac += QString(s.decimals - shown, u'0');
    while (frac.size() > s.minDecimals && frac.endsWith(u'0')) frac.chop(1);
    return s.prefix + ints + (frac.isEmpty() ? QString() : u'.' + frac) + s.suffix;
}

QRect inset(const QRect& cell, int by) {
    if (cell.width() < 2 * by) return QRect(cell.x() + cell.width() / 2, cell.y(), 0, cell.height());
    return cell.adjusted(by, 0, -by, 0);
}

} // namespace

QString ReportStamp(const QDateTime& at) {
    return QStringLiteral("制单日期：") + at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString ExpandPlaceholders(const QString& text, int page, const PlaceholderValues& v) {
    if (!text.contains(u'&')) return text;
    const QDate d = v.printedAt.date();
    const QString time = v.printedAt.time().toString(QStringLiteral("HH:mm:ss"));
    const QString date = d.toString(QStringLiteral("yyyy年MM月dd日"));
    QString s = text;
    // The order matters: "&PageCount" must go before "&Page" takes its first five letters.
    s.replace(QStringLiteral("&yyyy"), QString::number(d.year()), Qt::CaseInsensitive);
    s.replace(QStringLiteral("&mm"), QString::number(d.month()), Qt::CaseInsensitive);
    s.replace(QStringLiteral("&dd"), QString::number(d.day()), Qt::CaseInsensitive);
    s.replace(QStringLiteral("&Time"), time, Qt::CaseInsensitive);
    s.replace(QStringLiteral("&Date"), date, Qt::CaseInsensitive);
    s.replace(QStringLiteral("&Now"), date + u' ' + time, Qt::CaseInsensitive);
    s.replace(QStringLiteral("&PageCount"), QString::number(v.pageCount), Qt::CaseInsensitive);
    s.replace(QStringLiteral("&Page"), QString::number(page == 0 ? v.currentPage : page), Qt::CaseInsensitive);
    s.replace(QStringLiteral("&UserData"), v.stamp, Qt::CaseInsensitive);
    return s;
}

QString FormatTotal(Money sum, const QString& format) {
    if (format.isEmpty()) return plainAmount(sum);
    const QStringList sections = format.split(u';');
    const qint64 raw = sum.raw();
    const quint64 magnitude = raw < 0 ? 0 - quint64(raw) : quint64(raw);
    bool nonZero = false;
    if (raw == 0 && sections.size() > 2 && !sections[2].isEmpty())
        return formatMagnitude(parseSection(sections[2]), 0, &nonZero);
    if (raw < 0 && sections.size() > 1 && !sections[1].isEmpty())
        return formatMagnitude(parseSection(sections[1]), magnitude, &nonZero);
    const QString text = formatMagnitude(parseSection(sections[0]), magnitude, &nonZero);
    return raw < 0 && nonZero ? u'-' + text : text;
}

Result<ReportPagination> PaginateReport(const PageLayout& l, int rowCount, bool pageTotals, bool grandTotal) {
    // Mended: a data-row height of 0 or bands taller than the page left no row per page and
    // divided by zero further on; both are refused before anything is laid out.
    if (l.pageGrid.height <= 0)
        return Refusal::because(QStringLiteral("数据行的行高必须大于0，请在页面设置中修改！"));
    const qint64 room = qint64(l.pageLength()) - l.top - l.bottom - 2LL * l.pageTop.height - l.pageHeadline.height -
                        l.pageBottom.height - (pageTotals ? l.pageAmount.height : 0) - l.pageGridHeadLine.height;
    const qint64 r = floorDiv(room, l.pageGrid.height);
    if (r - 1 <= 0)
        return Refusal::because(QStringLiteral("页面放不下一行数据，请在页面设置中减小页边距、栏目高度或行高！"));
    // Mended: the grand-total band sits below the last page's rows but was never counted in
    // the page's room, so on a full page it could run into the page bottom. The band must fit a
    // page; when it does not fit below the last page's rows, the last row moves to one more page
    // with it (the band stands alone only when it and a row never share a page).
    qint64 lastCap = r - 1;
    if (grandTotal) {
        if (room - l.allAmount.height < 0)
            return Refusal::because(QStringLiteral("页面放不下总计行，请在页面设置中减小页边距、栏目高度或行高！"));
        lastCap = qMin(lastCap, floorDiv(room - l.allAmount.height, l.pageGrid.height));
    }
    ReportPagination p;
    p.rowsPerPage = int(qMin<qint64>(r, std::numeric_limits<int>::max()));
    const int perPage = p.rowsPerPage - 1;
    const int n = qMax(0, rowCount);
    for (qint64 first = 0; first < n; first += perPage) p.firstRows.push_back(int(first));
    if (p.firstRows.empty()) p.firstRows.push_back(0);
    const int lastRows = n - p.firstRows.back();
    if (grandTotal && lastRows > lastCap) p.firstRows.push_back(lastCap >= 1 ? n - 1 : n);
    p.firstRows.push_back(n);
    return p;
}

const QString kLayoutStopped = QStringLiteral("排版已停止");

Result<int> ReportPageCount(const PageLayout& l, const ReportJob& job) {
    const Result<ReportPagination> p = PaginateReport(l, int(job.rows.size()), !job.pageTotalSpec.isEmpty(), !job.grandTotalSpec.isEmpty());
    if (p.refused()) return p.refusal();
    return p->pageCount() + (job.image.isEmpty() ? 0 : 1);
}

Result<ReportDocument> LayOutReport(const PageLayout& l, const ReportJob& job) { return LayOutReport(l, job, {}); }

Result<ReportDocument> LayOutReport(const PageLayout& l, const ReportJob& job,
                                    const std::function<bool(const ReportDocument&)>& pageDone) {
    const bool pageTotals = !job.pageTotalSpec.isEmpty();
    const bool grandTotal = !job.grandTotalSpec.isEmpty();
    const Result<ReportPagination> pagination = PaginateReport(l, int(job.rows.size()), pageTotals, grandTotal);
    if (pagination.refused()) return pagination.refusal();
    const ReportPagination& pg = *pagination;

    ReportDocument doc;
    doc.paperSize = l.paperSize;
    doc.paperBin = l.paperBin;
    doc.paperWidth = l.width;
    doc.paperHeight = l.height;
    doc.landscape = l.landscape();
    doc.pageWidth = l.pageWidth();
    doc.pageLength = l.pageLength();
    doc.rowsPerPage = pg.rowsPerPage;

    // Columns: the printed ones (width not 0) scaled to the width between the margins.
    struct Printed { int column; int x; int width; Qt::Alignment headerAlignment; };
    std::vector<Printed> printed;
    const int between = doc.pageWidth - l.left - l.right;
    qint64 widthSum = 0;
    for (const ReportColumn& c : job.columns) if (c.width > 0) widthSum += c.width;
    const double k = l.allAmount.autoColWidth && widthSum > 0 ? double(between) / double(widthSum) : 1.0;
    int x = l.left;
    for (int c = 0; c < job.columns.size(); ++c) {
        const ReportColumn& col = job.columns[c];
        if (col.width <= 0) continue;
        const int next = int(std::lround(x + col.width * k));
        printed.push_back({c, x, next - x, alignmentOf(col.headerAlignment, col.header)});
        x = next;
    }
    int x0 = l.left;
    int gridRight = x;
    // Mended: centring took the portrait Width key and the unscaled widths, which missed the
    // middle in landscape and with scaled columns; the grid as printed is centred instead.
    if (l.allAmount.autoGridCenter && gridRight - l.left < between) {
        const int shift = (between - (gridRight - l.left)) / 2;
        for (Printed& p : printed) p.x += shift;
        x0 += shift;
        gridRight += shift;
    }

    const QList<TotalItem> pageItems = pageTotals ? parseSpec(job.pageTotalSpec, job.columns) : QList<TotalItem>();
    const QList<TotalItem> grandItems = grandTotal ? parseSpec(job.grandTotalSpec, job.columns) : QList<TotalItem>();
    std::vector<int> totalled;
    {
        std::vector<char> marked(size_t(job.columns.size()), 0);
        for (const QList<TotalItem>* items : {&pageItems, &grandItems})
            for (const TotalItem& item : *items)
                for (int c : item.columns) marked[size_t(c)] = 1;
        for (size_t c = 0; c < marked.size(); ++c) if (marked[c]) totalled.push_back(int(c));
    }
    std::vector<Money> pageSums(size_t(job.columns.size()));
    std::vector<Money> grandSums(size_t(job.columns.size()));

    const bool imagePage = !job.image.isEmpty();
    PlaceholderValues values{job.printedAt, job.stamp, pg.pageCount() + (imagePage ? 1 : 0), 1};
    const Qt::Alignment vCentre = Qt::AlignVCenter;
    const int gh = l.pageGridHeadLine.height;
    const int rh = l.pageGrid.height;

    try {
        doc.pages.reserve(pg.pageCount());
        for (int p = 0; p < pg.pageCount(); ++p) {
            ReportPage page;
            page.firstRow = pg.firstRow(p);
            page.rowCount = pg.rowCount(p);
            page.texts.reserve(qsizetype(printed.size()) * (page.rowCount + 1) + 8);
            page.boxes.reserve(qsizetype(printed.size()) * (page.rowCount + 1) + 2);
            values.currentPage = p + 1;
            auto band = [&](const QRect& r, const QString& text, Qt::Alignment a, ReportFont f) {
                if (!text.isEmpty()) page.texts.append(ReportText{r, r, text, a, f});
            };
            // Mended: a text longer than its cell ran over its neighbours; it is clipped to it.
            auto cell = [&](const QRect& r, const QString& text, Qt::Alignment a, int lineWidth) {
                page.boxes.append(ReportBox{r, lineWidth});
                if (!text.isEmpty()) page.texts.append(ReportText{inset(r, kCellInset), r, text, a, ReportFont::Body});
            };

            int y = l.top;
            band(QRect(l.left, y, between, l.pageTop.height), ExpandPlaceholders(l.pageTop.text, p + 1, values),
                 Qt::AlignRight | vCentre, ReportFont::Body);
            y += l.pageTop.height;
            band(QRect(l.left, y, between, l.pageHeadline.height), ExpandPlaceholders(job.title, p + 1, values),
                 Qt::AlignHCenter | vCentre, ReportFont::Title);
            y += l.pageHeadline.height;
            band(QRect(l.left, y, between, l.pageTop.height), ExpandPlaceholders(job.subtitle, p + 1, values),
                 Qt::AlignLeft | vCentre, ReportFont::Body);
            y += l.pageTop.height;

            for (const Printed& c : printed)
                cell(QRect(c.x, y, c.width, gh), job.columns[c.column].header, c.headerAlignment, l.pageGridHeadLine.lineWidth);
            y += gh;

            for (int r = page.firstRow; r < page.firstRow + page.rowCount; ++r) {
                const QStringList& cells = job.rows[r];
                for (const Printed& c : printed) {
                    const QString text = cells.value(c.column);
                    cell(QRect(c.x, y, c.width, rh), text, alignmentOf(job.columns[c.column].cellAlignment, text),
                         l.pageGrid.lineWidth);
                }
                // Mended: sums are exact amounts, and an empty or non-numeric cell of a totalled
                // column adds 0 instead of stopping the report.
                for (int c : totalled) {
                    Money m;
                    readAmount(cells.value(c), &m);
                    pageSums[size_t(c)] += m;
                }
                y += rh;
            }
            for (int c : totalled) grandSums[size_t(c)] += pageSums[size_t(c)];

            auto totalBand = [&](int height, int lineWidth, const QString& label, const QString& totals) {
                const QRect box(x0, y, gridRight - x0, height);
                page.boxes.append(ReportBox{box, lineWidth});
                const QRect inner(x0 + kTotalInset, y, qMax(0, gridRight - x0 - 2 * kTotalInset), height);
                page.texts.append(ReportText{inner, box, label, Qt::AlignLeft | vCentre, ReportFont::Body});
                if (!totals.isEmpty()) page.texts.append(ReportText{inner, box, totals, Qt::AlignRight | vCentre, ReportFont::Body});
                y += height;
            };
            if (pageTotals) {
                page.pageTotalText = totalsText(pageItems, pageSums);
                totalBand(l.pageAmount.height, l.pageAmount.lineWidth, QStringLiteral("本页合计"), page.pageTotalText);
            }
            for (int c : totalled) pageSums[size_t(c)] = Money();
            if (grandTotal && p == pg.pageCount() - 1) {
                page.grandTotalText = totalsText(grandItems, grandSums);
                totalBand(l.allAmount.height, l.allAmount.lineWidth, QStringLiteral("总计"), page.grandTotalText);
            }

            band(QRect(l.left, doc.pageLength - l.bottom - l.pageBottom.height, between, l.pageBottom.height),
                 ExpandPlaceholders(l.pageBottom.text, p + 1, values), Qt::AlignHCenter | vCentre, ReportFont::Body);
            doc.pages.append(std::move(page));
            if (pageDone && !pageDone(doc)) return Refusal::because(kLayoutStopped);
        }
        if (imagePage) {
            // The title bands, then the image in what is left above the bottom band.
            ReportPage page;
            page.firstRow = int(job.rows.size());
            const int p = pg.pageCount();
            values.currentPage = p + 1;
            auto band = [&](int y, int height, const QString& text, Qt::Alignment a, ReportFont f) {
                if (!text.isEmpty()) page.texts.append(ReportText{QRect(l.left, y, between, height), QRect(l.left, y, between, height), text, a, f});
            };
            int y = l.top;
            band(y, l.pageTop.height, ExpandPlaceholders(l.pageTop.text, p + 1, values), Qt::AlignRight | vCentre, ReportFont::Body);
            y += l.pageTop.height;
            band(y, l.pageHeadline.height, ExpandPlaceholders(job.title, p + 1, values), Qt::AlignHCenter | vCentre, ReportFont::Title);
            y += l.pageHeadline.height;
            band(y, l.pageTop.height, ExpandPlaceholders(job.subtitle, p + 1, values), Qt::AlignLeft | vCentre, ReportFont::Body);
            y += l.pageTop.height;
            const int bottom = doc.pageLength - l.bottom - l.pageBottom.height;
            page.image = job.image;
            page.imageRect = QRect(l.left, y, between, qMax(0, bottom - y));
            band(bottom, l.pageBottom.height, ExpandPlaceholders(l.pageBottom.text, p + 1, values), Qt::AlignHCenter | vCentre,
                 ReportFont::Body);
            doc.pages.append(std::move(page));
            if (pageDone && !pageDone(doc)) return Refusal::because(kLayoutStopped);
        }
    } catch (const DbError& e) {
        // A sum beyond the range of amounts.
        return Refusal::because(e.message());
    }
    return doc;
}

} // namespace kw
