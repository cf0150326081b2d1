/*
 * A modal page setup dialog that edits its own copy of a PageLayout on three tabs and, on OK,
 * checks it with the caller's check and saves it to the layout file. Each length field is
 * registered by addLength in m_lengths with an accessor into the layout, then tied into a group by
 * addGroup. On editingFinished, the group's rule decides whether the typed values are taken
 * together. showLayout fills every widget from the layout with m_showing set, so that the change
 * handlers do not write back. QueryPaperCapabilities builds the paper and source lists the dialog
 * is built from, and OpenPageSetup runs the dialog.
 */
#include "report_engine/page_setup_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QValidator>
#include <algorithm>
#include <limits>

#include "report_engine/page_setup.h"
#include "ui/message.h"

namespace kw {

namespace {

// Both the window title and the title of the dialog's warnings.
const QString kTitle = QStringLiteral("页面设置");
// Bounds the header, data and both total rows, as set in addLengthRules.
constexpr int kMaxRowHeight = 2000;           // twips: a taller row is refused

#ifdef Q_OS_WIN
// The printer's bin codes and Qt's names for the sources.
struct Bin { QPrinter::PaperSource source; int code; const char16_t* name; };
// Maps Qt's paper sources to the bin codes stored in paperBin. A source missing from this table is
// not offered.
constexpr Bin kBins[] = {
    {QPrinter::Upper, 1, u"上层纸盒"},       {QPrinter::Lower, 2, u"下层纸盒"},
    {QPrinter::Middle, 3, u"中层纸盒"},      {QPrinter::Manual, 4, u"手动进纸"},
    {QPrinter::Envelope, 5, u"信封"},        {QPrinter::EnvelopeManual, 6, u"手动进信封"},
    {QPrinter::Auto, 7, u"自动选择"},        {QPrinter::Tractor, 8, u"拖纸器"},
    {QPrinter::SmallFormat, 9, u"小号纸"},   {QPrinter::LargeFormat, 10, u"大号纸"},
    {QPrinter::LargeCapacity, 11, u"大容量纸盒"}, {QPrinter::Cassette, 14, u"纸盒"},
    {QPrinter::FormSource, 15, u"进纸器"},
};

// Returns null for a source the table lacks; the caller skips it.
const Bin* binOf(QPrinter::PaperSource source) {
    for (const Bin& b : kBins) if (b.source == source) return &b;
    return nullptr;
}
#endif

// Indexed by the enum value, so the entries must stay in LengthUnit order.
const QString& unitSuffix(LengthUnit unit) {
    static const QString suffixes[] = {QStringLiteral("cm"), QStringLiteral("in"), QStringLiteral("Pix"), QStringLiteral("Twip")};
    return suffixes[int(unit)];
}

// A length field takes digits and one "."; what stands after the number is the unit as shown,
// which may be kept or shortened but not changed. The digit groups of a shown "1,134" stay.
class LengthValidator : public QValidator {
public:
    // Holds a reference to the dialog's m_unit, so a change of unit applies to every field without
    // replacing validators.
    LengthValidator(const LengthUnit& unit, QObject* parent) : QValidator(parent), m_unit(unit) {}
    // Example with unit cm: "21.00 cm", "21.00 c" and "21.00" are acceptable. "21.00 in" and
    // "21.0.0" are invalid, because the text after the number must be a blank and then a prefix of
    // the unit.
    State validate(QString& input, int&) const override {
        static const QRegularExpression number(QStringLiteral("^[0-9,]*(\\.[0-9]*)?"));
        const qsizetype end = number.match(input).capturedLength();
        if (end == input.size()) return Acceptable;
        if (input[end] != u' ') return Invalid;
        return unitSuffix(m_unit).startsWith(input.mid(end + 1)) ? Acceptable : Invalid;
    }
private:
    const LengthUnit& m_unit;
};

// Clicking a length field selects its number (up to the first blank), a line width all of it,
// so that typing replaces the figure and leaves the unit.
class SelectingEdit : public QLineEdit {
public:
    // numberOnly is true for length fields and false for line widths.
    SelectingEdit(bool numberOnly, QWidget* parent) : QLineEdit(parent), m_numberOnly(numberOnly) {}
protected:
    // A selection the user dragged is kept. Otherwise "21.00 cm" selects "21.00", and a text
    // without a blank selects all of it.
    void mouseReleaseEvent(QMouseEvent* e) override {
        QLineEdit::mouseReleaseEvent(e);
        if (hasSelectedText()) return;
        const qsizetype blank = text().indexOf(u' ');
        if (m_numberOnly && blank >= 0) setSelection(0, int(blank));
        else selectAll();
    }
private:
    bool m_numberOnly;
};

// A caption; one with an access key puts the focus in its field.
QLabel* caption(const QString& text, QWidget* buddy, QWidget* page) {
    // Only a label with a buddy is watched by eventFilter, so only access-key captions move the
    // focus.
    auto* l = new QLabel(text, page);
    if (text.contains(u'&')) l->setBuddy(buddy);
    return l;
}

// A group of rows: its row height and line width, more fields below them.
std::pair<QGroupBox*, QGridLayout*> rowsFrame(const QString& title, QLineEdit* height, QLineEdit* lineWidth,
                                              QWidget* parentWidget) {
    // The edits are reparented into the box. Row 0 holds height and line width, so callers add
    // their own fields from row 1 on.
    auto* box = new QGroupBox(title, parentWidget);
    auto* grid = new QGridLayout(box);
    height->setParent(box);
    lineWidth->setParent(box);
    grid->addWidget(new QLabel(QStringLiteral("行高"), box), 0, 0);
    grid->addWidget(height, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("线粗"), box), 0, 2);
    grid->addWidget(lineWidth, 0, 3);
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(3, 1);
    return {box, grid};
}

} // namespace

// horizontal picks the X or Y pixel size; field reaches the length inside m_layout. group stays -1
// until addGroup places the field, and takeGroupOf ignores a field without a group.
struct PageSetupDialog::Length {
    QLineEdit* edit;
    bool horizontal;
    Field field;
    int group = -1;
};

// The rule gets the values in the order of lengths, may change them (clamping), and returns
// whether all of them are taken.
struct PageSetupDialog::Group {
    std::vector<int> lengths;                   // indexes into m_lengths
    std::function<bool(std::vector<int>&)> rule;
};

// Uses the default printer, else the first one available. With none, printerName stays empty,
// which OpenPageSetup refuses.
PrinterPapers QueryPaperCapabilities() {
    PrinterPapers p;
    QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) {
        const QList<QPrinterInfo> all = QPrinterInfo::availablePrinters();
        if (!all.isEmpty()) info = all.first();
    }
    if (info.isNull() || info.printerName().isEmpty()) return p;
    p.printerName = info.printerName();

    // Example: 210 mm gives 2100 tenths, which is 11907 twips.
    auto twips = [](double mm) { return twipsFromTenthsMm(mm * 10); };
    for (const QPageSize& size : info.supportedPageSizes()) {
        const QSizeF mm = size.size(QPageSize::Millimeter);
        // A size without a code of its own is printed as Width × Height: the custom code.
        int code = size.windowsId();
        // 256 is folded into 255 here as well, so every later comparison meets one custom code.
        if (code <= 0 || isCustomPaperCode(code)) code = kCustomPaperSize;
        p.papers << PaperEntry{size.name(), code, twips(mm.width()), twips(mm.height())};
    }
    // The physical size range a printer reports for sizes of its own choosing bounds the custom
    // width and length.
    const QPageSize smallest = info.minimumPhysicalPageSize();
    const QPageSize largest = info.maximumPhysicalPageSize();
    if (smallest.isValid() && largest.isValid()) {
        const QSizeF lo = smallest.size(QPageSize::Millimeter);
        const QSizeF hi = largest.size(QPageSize::Millimeter);
        p.minWidth = twips(lo.width());
        p.minLength = twips(lo.height());
        p.maxWidth = twips(hi.width());
        p.maxLength = twips(hi.height());
    } else if (!p.papers.isEmpty()) {
        // The printer takes no sizes of its own choosing: its papers bound the custom one.
        p.minWidth = p.minLength = std::numeric_limits<int>::max();
        for (const PaperEntry& e : p.papers) {
            p.minWidth = std::min(p.minWidth, e.width);
            p.minLength = std::min(p.minLength, e.height);
            p.maxWidth = std::max(p.maxWidth, e.width);
            p.maxLength = std::max(p.maxLength, e.height);
        }
    }
    // Appended only after the bounds are found, so its own size never widens them.
    p.papers << customPaperEntry();
    // A zero maximum means neither the printer's range nor its papers gave bounds. They then
    // collapse to the custom entry's size, and the width and height rule clamps any typed size to
    // it.
    if (p.maxWidth == 0) {
        const PaperEntry custom = customPaperEntry();
        p.minWidth = p.maxWidth = custom.width;
        p.minLength = p.maxLength = custom.height;
    }

#ifdef Q_OS_WIN
    // Bins are only listed on Windows, through the printer's supported sources mapped by kBins.
    QPrinter printer(info);
    for (QPrinter::PaperSource s : printer.supportedPaperSources())
        if (const Bin* b = binOf(s)) p.sources << PaperSourceEntry{QString::fromUtf16(b->name), b->code};
#endif
    // Elsewhere the printing system names no bins: the printer feeds from its default one.
    if (p.sources.isEmpty()) p.sources << PaperSourceEntry{QStringLiteral("默认纸盒"), 1};
    return p;
}

// Returns nothing when there is no printer (after an error message) or when the dialog is
// cancelled. Otherwise it returns the accepted layout and texts, which accept has already tried to
// save.
std::optional<PageSetupOutcome> OpenPageSetup(QWidget* parent, const PrinterPapers& printer, const QString& layoutName,
                                              const PageLayout& layout, const PageSetupTexts& texts,
                                              const PageSetupCheck& check) {
    if (printer.printerName.isEmpty()) {
        ui::critical(parent, QStringLiteral("没有找到打印机，不能进行打印设置！"), QStringLiteral("错误"));
        return std::nullopt;
    }
    PageSetupDialog dialog(printer, layoutName, layout, texts, parent);
    // The check is only consulted in accept, so setting it after construction is enough.
    dialog.setCheck(check);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return PageSetupOutcome{dialog.layout(), dialog.texts()};
}

PageSetupDialog::PageSetupDialog(const PrinterPapers& printer, const QString& layoutName, const PageLayout& layout,
                                 const PageSetupTexts& texts, QWidget* parent)
    : QDialog(parent), m_printer(std::make_unique<PrinterPapers>(printer)), m_layoutName(layoutName),
      m_layout(std::make_unique<PageLayout>(layout)) {
    setWindowTitle(kTitle);
    // Example: 96 dpi gives 15 twips per pixel. The max with 1 keeps a zero DPI from dividing by
    // zero.
    m_twipsPerPixelX = 1440.0 / std::max(1, logicalDpiX());
    m_twipsPerPixelY = 1440.0 / std::max(1, logicalDpiY());
    // showLayout and choosePaper treat the last paper as the custom one, so a printer list passed
    // in without it gets it here.
    if (m_printer->papers.isEmpty() || !isCustomPaperCode(m_printer->papers.last().code))
        m_printer->papers << customPaperEntry();
    // Folds 256 into 255, so the dialog sees one custom code.
    if (isCustomPaperCode(m_layout->paperSize)) m_layout->paperSize = kCustomPaperSize;

    auto* tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("tabs"));
    // Built in this order, which is also the order the fields take the focus in.
    tabs->addTab(buildPageTab(tabs), QStringLiteral("页面"));
    tabs->addTab(buildFormatTab(tabs), QStringLiteral("格式"));
    tabs->addTab(buildTotalsTab(tabs), QStringLiteral("汇总"));
    // The unit list must exist before connectFields connects it.
    QLayout* bottomRow = buildBottomRow();
    auto* column = new QVBoxLayout(this);
    column->addWidget(tabs, 1);
    column->addLayout(bottomRow);
    // The rules find fields by object name, so they need every tab built. The connections need
    // every widget.
    addLengthRules();
    connectFields();

    // Clicking a caption with an access key puts the focus in its field.
    for (QLabel* l : findChildren<QLabel*>())
        if (l->buddy()) l->installEventFilter(this);

    // The caller's title and totals override what the layout file held. A spec is kept in the
    // layout only while its switch is on.
    m_titleText->setText(texts.title);
    m_layout->pageHeadline.text = texts.title;
    m_pageTotalSpec->setText(texts.pageTotalSpec);
    m_grandTotalSpec->setText(texts.grandTotalSpec);
    m_layout->pageAmount.amountSwitch = texts.pageTotals;
    m_layout->pageAmount.amountCol = texts.pageTotals ? texts.pageTotalSpec : QString();
    m_layout->allAmount.amountSwitch = texts.grandTotal;
    m_layout->allAmount.amountCol = texts.grandTotal ? texts.grandTotalSpec : QString();
    // Runs last, once every widget and connection exists.
    showLayout();
}

// A name no field has gives null, and addGroup then matches nothing for it.
QLineEdit* PageSetupDialog::field(const char* name) const {
    return findChild<QLineEdit*>(QLatin1String(name));
}

QWidget* PageSetupDialog::buildPageTab(QWidget* tabs) {
    // "页面": paper, orientation, margins.
    auto* solution = new QWidget(tabs);
    solution->setObjectName(QStringLiteral("SOLUTION"));
    auto* paperBox = new QGroupBox(QStringLiteral("纸张"), solution);
    auto* paperGrid = new QGridLayout(paperBox);
    m_paper = new QComboBox(paperBox);
    m_paper->setObjectName(QStringLiteral("paper"));
    // Entries follow m_printer->papers, so combo index i is papers[i]. The sources below match the
    // same way.
    for (const PaperEntry& e : m_printer->papers) m_paper->addItem(e.name);
    m_source = new QComboBox(paperBox);
    m_source->setObjectName(QStringLiteral("source"));
    for (const PaperSourceEntry& e : m_printer->sources) m_source->addItem(e.name);
    m_width = addLength("paperWidth", true, [](PageLayout& l) -> int& { return l.width; });
    m_height = addLength("paperHeight", false, [](PageLayout& l) -> int& { return l.height; });
    paperGrid->addWidget(caption(QStringLiteral("大小(&Z):"), m_paper, paperBox), 0, 0);
    paperGrid->addWidget(m_paper, 0, 1, 1, 3);
    paperGrid->addWidget(caption(QStringLiteral("来源(&S):"), m_source, paperBox), 1, 0);
    paperGrid->addWidget(m_source, 1, 1, 1, 3);
    paperGrid->addWidget(caption(QStringLiteral("横向(&H):"), m_width, paperBox), 2, 0);
    paperGrid->addWidget(m_width, 2, 1);
    paperGrid->addWidget(caption(QStringLiteral("纵向(&V):"), m_height, paperBox), 2, 2);
    paperGrid->addWidget(m_height, 2, 3);
    paperGrid->setColumnStretch(1, 1);
    paperGrid->setColumnStretch(3, 1);

    auto* orientationBox = new QGroupBox(QStringLiteral("方向"), solution);
    auto* orientationColumn = new QVBoxLayout(orientationBox);
    m_portrait = new QRadioButton(QStringLiteral("纵向(&O)"), orientationBox);
    m_portrait->setObjectName(QStringLiteral("portrait"));
    m_landscape = new QRadioButton(QStringLiteral("横向(&A)"), orientationBox);
    m_landscape->setObjectName(QStringLiteral("landscape"));
    // The group is exclusive, so the portrait button's toggled signal alone tells the orientation.
    auto* orientationGroup = new QButtonGroup(this);
    orientationGroup->addButton(m_portrait);
    orientationGroup->addButton(m_landscape);
    orientationColumn->addWidget(m_portrait);
    orientationColumn->addWidget(m_landscape);
    orientationColumn->addStretch(1);

    auto* marginBox = new QGroupBox(QStringLiteral("页边距"), solution);
    auto* marginGrid = new QGridLayout(marginBox);
    QLineEdit* left = addLength("left", true, [](PageLayout& l) -> int& { return l.left; });
    QLineEdit* right = addLength("right", true, [](PageLayout& l) -> int& { return l.right; });
    QLineEdit* top = addLength("top", false, [](PageLayout& l) -> int& { return l.top; });
    QLineEdit* bottom = addLength("bottom", false, [](PageLayout& l) -> int& { return l.bottom; });
    marginGrid->addWidget(caption(QStringLiteral("左(&L):"), left, marginBox), 0, 0);
    marginGrid->addWidget(left, 0, 1);
    marginGrid->addWidget(caption(QStringLiteral("右(&R):"), right, marginBox), 0, 2);
    marginGrid->addWidget(right, 0, 3);
    marginGrid->addWidget(caption(QStringLiteral("上(&T):"), top, marginBox), 1, 0);
    marginGrid->addWidget(top, 1, 1);
    marginGrid->addWidget(caption(QStringLiteral("下(&B):"), bottom, marginBox), 1, 2);
    marginGrid->addWidget(bottom, 1, 3);
    marginGrid->setRowStretch(2, 1);

    auto* solutionGrid = new QGridLayout(solution);
    solutionGrid->addWidget(paperBox, 0, 0, 1, 2);
    solutionGrid->addWidget(orientationBox, 1, 0);
    solutionGrid->addWidget(marginBox, 1, 1);
    solutionGrid->setColumnStretch(1, 1);
    solutionGrid->setRowStretch(2, 1);
    return solution;

}

QWidget* PageSetupDialog::buildFormatTab(QWidget* tabs) {
    // "格式": data rows, header row, the three text bands.
    auto* format = new QWidget(tabs);
    format->setObjectName(QStringLiteral("CLASS"));
    // addLength parents the edit to the dialog; rowsFrame moves it into its box.
    QLineEdit* gridHeight = addLength("gridHeight", false, [](PageLayout& l) -> int& { return l.pageGrid.height; });
    QLineEdit* gridLine = addLineWidth("gridLineWidth", [](PageLayout& l) -> int& { return l.pageGrid.lineWidth; });
    auto [gridBox, gridGrid] = rowsFrame(QStringLiteral("数据行"), gridHeight, gridLine, format);
    m_autoColWidth = new QCheckBox(QStringLiteral("自动列宽"), gridBox);
    m_autoColWidth->setObjectName(QStringLiteral("autoColWidth"));
    m_autoGridCenter = new QCheckBox(QStringLiteral("表格居中"), gridBox);
    m_autoGridCenter->setObjectName(QStringLiteral("autoGridCenter"));
    gridGrid->addWidget(m_autoColWidth, 1, 0, 1, 2);
    gridGrid->addWidget(m_autoGridCenter, 1, 2, 1, 2);

    QLineEdit* headHeight = addLength("headHeight", false, [](PageLayout& l) -> int& { return l.pageGridHeadLine.height; });
    QLineEdit* headLine = addLineWidth("headLineWidth", [](PageLayout& l) -> int& { return l.pageGridHeadLine.lineWidth; });
    auto [headBox, headGrid] = rowsFrame(QStringLiteral("标题行"), headHeight, headLine, format);
    // The header row stands on every page; the box says so and changes nothing.
    auto* headEveryPage = new QCheckBox(QStringLiteral("每页显示"), headBox);
    headEveryPage->setObjectName(QStringLiteral("headEveryPage"));
    // Always ticked and disabled: it only states a fact.
    headEveryPage->setChecked(true);
    headEveryPage->setEnabled(false);
    headGrid->addWidget(headEveryPage, 1, 0, 1, 2);

    auto* fieldsBox = new QGroupBox(QStringLiteral("字段"), format);
    auto* fieldsGrid = new QGridLayout(fieldsBox);
    // Editable, but NoInsert keeps typed text from becoming an entry, so entry indexes stay
    // aligned with bandTextPresets.
    auto bandList = [&](const char* name) {
        auto* list = new QComboBox(fieldsBox);
        list->setObjectName(QLatin1String(name));
        list->setEditable(true);
        list->setInsertPolicy(QComboBox::NoInsert);
        for (const BandTextPreset& p : bandTextPresets()) list->addItem(p.entry);
        return list;
    };
    auto bandText = [&](const char* name) {
        auto* edit = new QLineEdit(fieldsBox);
        edit->setObjectName(QLatin1String(name));
        return edit;
    };
    m_pageTopList = bandList("pageTopList");
    m_pageTopText = bandText("pageTopText");
    m_titleText = bandText("titleText");
    m_pageBottomList = bandList("pageBottomList");
    m_pageBottomText = bandText("pageBottomText");
    QLineEdit* pageTopHeight = addLength("pageTopHeight", false, [](PageLayout& l) -> int& { return l.pageTop.height; });
    QLineEdit* titleHeight = addLength("titleHeight", false, [](PageLayout& l) -> int& { return l.pageHeadline.height; });
    QLineEdit* pageBottomHeight =
        addLength("pageBottomHeight", false, [](PageLayout& l) -> int& { return l.pageBottom.height; });
    // The title has no preset list; a null list lets its text span two columns.
    const std::tuple<QString, QComboBox*, QLineEdit*, QLineEdit*> bands[] = {
        {QStringLiteral("页眉:"), m_pageTopList, m_pageTopText, pageTopHeight},
        {QStringLiteral("标题:"), nullptr, m_titleText, titleHeight},
        {QStringLiteral("页脚:"), m_pageBottomList, m_pageBottomText, pageBottomHeight},
    };
    int row = 0;
    for (const auto& [label, list, text, height] : bands) {
        // Moves the height edit from the dialog into the box.
        height->setParent(fieldsBox);
        fieldsGrid->addWidget(new QLabel(label, fieldsBox), row, 0);
        if (list) {
            fieldsGrid->addWidget(list, row, 1);
            fieldsGrid->addWidget(text, row, 2);
        } else {
            fieldsGrid->addWidget(text, row, 1, 1, 2);
        }
        fieldsGrid->addWidget(new QLabel(QStringLiteral("高度:"), fieldsBox), row, 3);
        fieldsGrid->addWidget(height, row, 4);
        ++row;
    }
    fieldsGrid->setColumnStretch(1, 2);
    fieldsGrid->setColumnStretch(2, 3);
    fieldsGrid->setColumnStretch(4, 2);

    auto* formatGrid = new QGridLayout(format);
    formatGrid->addWidget(gridBox, 0, 0);
    formatGrid->addWidget(headBox, 0, 1);
    formatGrid->addWidget(fieldsBox, 1, 0, 1, 2);
    formatGrid->setRowStretch(2, 1);
    return format;

}

QWidget* PageSetupDialog::buildTotalsTab(QWidget* tabs) {
    // "汇总": the page-total and grand-total rows.
    auto* totals = new QWidget(tabs);
    totals->setObjectName(QStringLiteral("INDhz"));
    // Names its fields prefix + "Height", "LineWidth", "Col" and "Switch"; addLengthRules finds
    // "pageAmountHeight" and "allAmountHeight" by these names.
    auto totalFrame = [&](const QString& title, const char* prefix, QCheckBox*& sw, QLineEdit*& spec,
                          const QString& switchText, Field height, Field lineWidth) {
        QLineEdit* h = addLength((QByteArray(prefix) + "Height").constData(), false, std::move(height));
        QLineEdit* w = addLineWidth((QByteArray(prefix) + "LineWidth").constData(), std::move(lineWidth));
        auto [box, grid] = rowsFrame(title, h, w, totals);
        spec = new QLineEdit(box);
        spec->setObjectName(QLatin1String(prefix) + QStringLiteral("Col"));
        sw = new QCheckBox(switchText, box);
        sw->setObjectName(QLatin1String(prefix) + QStringLiteral("Switch"));
        grid->addWidget(new QLabel(QStringLiteral("列名"), box), 1, 0);
        grid->addWidget(spec, 1, 1, 1, 3);
        grid->addWidget(sw, 2, 0, 1, 4);
        return box;
    };
    QGroupBox* pageTotalBox = totalFrame(QStringLiteral("页计行"), "pageAmount", m_pageTotals, m_pageTotalSpec,
                                         QStringLiteral("每页显示"), [](PageLayout& l) -> int& { return l.pageAmount.height; },
                                         [](PageLayout& l) -> int& { return l.pageAmount.lineWidth; });
    QGroupBox* grandTotalBox = totalFrame(QStringLiteral("汇总行"), "allAmount", m_grandTotal, m_grandTotalSpec,
                                          QStringLiteral("显示"), [](PageLayout& l) -> int& { return l.allAmount.height; },
                                          [](PageLayout& l) -> int& { return l.allAmount.lineWidth; });
    // Explains the column spec format to the user; the dialog does not parse it.
    auto* note = new QLabel(QStringLiteral("    填入要合计的列名，用(|)分割。如需定义数据格式，在列名后输入(^)再输入格式定义符。"
                                           "示例：[数量^#,##0|金额^￥#,##0.00]"),
                            totals);
    note->setObjectName(QStringLiteral("note"));
    note->setWordWrap(true);
    auto* totalsGrid = new QGridLayout(totals);
    totalsGrid->addWidget(pageTotalBox, 0, 0);
    totalsGrid->addWidget(grandTotalBox, 0, 1);
    totalsGrid->addWidget(note, 1, 0, 1, 2);
    totalsGrid->setRowStretch(2, 1);
    return totals;

}

QLayout* PageSetupDialog::buildBottomRow() {
    // Below the tabs: the unit and the buttons. Return in a field takes the field, not the screen.
    m_unitList = new QComboBox(this);
    m_unitList->setObjectName(QStringLiteral("unit"));
    // Added in enum order, so the list index converts straight to a LengthUnit.
    for (LengthUnit u : {LengthUnit::Centimetre, LengthUnit::Inch, LengthUnit::Pixel, LengthUnit::Twip})
        m_unitList->addItem(lengthUnitName(u));
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("ok"));
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    for (QPushButton* b : {ok, cancel}) b->setAutoDefault(false);
    auto* bottomRow = new QHBoxLayout;
    bottomRow->addWidget(new QLabel(QStringLiteral("单位:"), this));
    bottomRow->addWidget(m_unitList);
    bottomRow->addStretch(1);
    bottomRow->addWidget(ok);
    bottomRow->addWidget(cancel);
    // Goes to this class's accept, which takes pending input, checks and saves.
    connect(ok, &QPushButton::clicked, this, &PageSetupDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    return bottomRow;

}

void PageSetupDialog::addLengthRules() {
    // The rules by which the lengths are taken.
    addGroup({m_width, m_height}, [this](std::vector<int>& v) {
        const PrinterPapers& p = *m_printer;
        // Example: a printer with maxWidth 12240 turns a typed 30000 into 12240. The min guards
        // against a minimum above the maximum. The rule always accepts, so a paper size is always
        // taken once clamped.
        if (p.maxWidth > 0) v[0] = std::clamp(v[0], std::min(p.minWidth, p.maxWidth), p.maxWidth);
        if (p.maxLength > 0) v[1] = std::clamp(v[1], std::min(p.minLength, p.maxLength), p.maxLength);
        return true;
    });
    // Margins must fit the width as printed, which depends on orientation. qint64 keeps two capped
    // values from overflowing. A refused pair is replaced by the stored values in takeGroupOf.
    addGroup({field("left"), field("right")}, [this](std::vector<int>& v) { return qint64(v[0]) + v[1] <= m_layout->pageWidth(); });
    addGroup({field("top"), field("bottom")}, [this](std::vector<int>& v) { return qint64(v[0]) + v[1] <= m_layout->pageLength(); });
    // Mended: a band or row of no height was taken and left a report that could not be laid out.
    addGroup({field("pageTopHeight"), field("titleHeight"), field("pageBottomHeight")}, [this](std::vector<int>& v) {
        qint64 sum = 0;
        for (int h : v) { if (h <= 0) return false; sum += h; }
        return m_printer->maxLength <= 0 || sum <= m_printer->maxLength;
    });
    // Each row height must lie within 1 to kMaxRowHeight twips.
    addGroup({field("headHeight"), field("gridHeight"), field("pageAmountHeight"), field("allAmountHeight")},
             [](std::vector<int>& v) {
                 return std::all_of(v.begin(), v.end(), [](int h) { return h > 0 && h <= kMaxRowHeight; });
             });

}

void PageSetupDialog::connectFields() {
    connect(m_paper, &QComboBox::currentIndexChanged, this, &PageSetupDialog::choosePaper);
    connect(m_source, &QComboBox::currentIndexChanged, this, [this](int i) {
        // Only a choice made while not showing is written, as the bin code of that source.
        if (!m_showing && i >= 0 && i < m_printer->sources.size()) m_layout->paperBin = m_printer->sources[i].code;
    });
    connect(m_portrait, &QRadioButton::toggled, this, [this](bool on) {
        // Turning portrait off means landscape is on.
        if (!m_showing) m_layout->orientation = on ? 1 : 2;
    });
    connect(m_autoColWidth, &QCheckBox::toggled, this, [this](bool on) {
        // Centring means nothing while the columns fill the width: the box is shown unticked
        // and the value cleared with it, so what is saved is what the screen shows.
        m_autoGridCenter->setEnabled(!on);
        if (on) m_autoGridCenter->setChecked(false);
        if (!m_showing) m_layout->allAmount.autoColWidth = on;
    });
    connect(m_autoGridCenter, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_showing) m_layout->allAmount.autoGridCenter = on;
    });
    // amount is a plain function picking which Amount to change; the capture-less lambdas below
    // convert to it.
    auto totalSwitch = [this](QCheckBox* box, QLineEdit* spec, PageLayout::Amount& (*amount)(PageLayout&)) {
        connect(box, &QCheckBox::toggled, this, [this, spec, amount](bool on) {
            // The spec field follows the box even while showing.
            spec->setEnabled(on);
            if (m_showing) return;
            amount(*m_layout).amountSwitch = on;
            amount(*m_layout).amountCol = on ? spec->text() : QString();
        });
        // Writes the spec even while the switch is off. accept recomputes amountCol from the
        // switch, so such a spec is not saved.
        connect(spec, &QLineEdit::editingFinished, this, [this, spec, amount] { amount(*m_layout).amountCol = spec->text(); });
    };
    totalSwitch(m_pageTotals, m_pageTotalSpec, [](PageLayout& l) -> PageLayout::Amount& { return l.pageAmount; });
    totalSwitch(m_grandTotal, m_grandTotalSpec, [](PageLayout& l) -> PageLayout::Amount& { return l.allAmount; });
    for (const bool pageTop : {true, false}) {
        QComboBox* list = pageTop ? m_pageTopList : m_pageBottomList;
        QLineEdit* text = pageTop ? m_pageTopText : m_pageBottomText;
        // activated fires only on a user's choice, not on setCurrentIndex from showBandTextList.
        connect(list, &QComboBox::activated, this, [this, pageTop](int i) {
            const BandTextPreset& p = bandTextPresets().value(i);
            takeBandText(pageTop, pageTop ? p.pageTop : p.pageBottom);
        });
        // Typed into the list: an entry's name chooses it, anything else is the text itself.
        connect(list->lineEdit(), &QLineEdit::editingFinished, this, [this, list, pageTop] {
            const QString typed = list->currentText();
            // The placeholder shown for an unmatched text is not taken, so the current band text
            // stays.
            if (typed == kNoBandTextPreset) return;
            for (const BandTextPreset& p : bandTextPresets())
                if (p.entry == typed) return takeBandText(pageTop, pageTop ? p.pageTop : p.pageBottom);
            takeBandText(pageTop, typed);
        });
        connect(text, &QLineEdit::editingFinished, this, [this, text, pageTop] { takeBandText(pageTop, text->text()); });
    }
    connect(m_titleText, &QLineEdit::editingFinished, this, [this] { m_layout->pageHeadline.text = m_titleText->text(); });
    // A cleared list's -1 clamps to centimetres. Every length is then shown again in the new unit.
    connect(m_unitList, &QComboBox::currentIndexChanged, this, [this](int i) {
        m_unit = LengthUnit(std::clamp(i, 0, 3));
        showLengths();
    });

}

// disconnect(this) drops each connection from a child to a handler whose context is this dialog.
PageSetupDialog::~PageSetupDialog() {
    // The field with the focus finishes its editing while QDialog hides the window, after this
    // class's members are gone: nothing may be taken then.
    for (QObject* child : findChildren<QObject*>()) child->disconnect(this);
}

const PageLayout& PageSetupDialog::layout() const { return *m_layout; }

// Read from the widgets, so the spec texts are returned even when their switches are off.
PageSetupTexts PageSetupDialog::texts() const {
    return {m_titleText->text(), m_pageTotalSpec->text(), m_pageTotals->isChecked(), m_grandTotalSpec->text(),
            m_grandTotal->isChecked()};
}

void PageSetupDialog::setCheck(PageSetupCheck check) { m_check = std::move(check); }

// Every length field is a SelectingEdit whose validator follows m_unit. It joins m_lengths without
// a group until addGroup.
QLineEdit* PageSetupDialog::addLength(const char* name, bool horizontal, Field field) {
    auto* edit = new SelectingEdit(true, this);
    edit->setObjectName(QLatin1String(name));
    edit->setValidator(new LengthValidator(m_unit, edit));
    m_lengths.push_back({edit, horizontal, std::move(field)});
    // An emptied field shows "0", selected, and counts as typed.
    connect(edit, &QLineEdit::textEdited, this, [edit](const QString& text) {
        if (!text.isEmpty()) return;
        edit->setText(QStringLiteral("0"));
        // Marked modified so takeGroupOf parses the 0 instead of restoring the stored value; the
        // group's rule then decides whether to take it.
        edit->setModified(true);
        edit->selectAll();
    });
    connect(edit, &QLineEdit::editingFinished, this, [this, edit] { takeGroupOf(edit); });
    return edit;
}

// A line width takes up to four digits, with no unit and no rule. It is not in m_lengths, so a
// unit change leaves it alone.
QLineEdit* PageSetupDialog::addLineWidth(const char* name, Field field) {
    auto* edit = new SelectingEdit(false, this);
    edit->setObjectName(QLatin1String(name));
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}")), edit));
    m_lineWidths.push_back({edit, field});
    connect(edit, &QLineEdit::textEdited, this, [edit](const QString& text) {
        if (!text.isEmpty()) return;
        edit->setText(QStringLiteral("0"));
        edit->selectAll();
    });
    connect(edit, &QLineEdit::editingFinished, this, [this, edit, field] {
        int& value = field(*m_layout);
        // An empty text reads 0; the field then shows the stored number.
        value = edit->text().toInt();
        edit->setText(QString::number(value));
    });
    return edit;
}

// Matches fields by pointer and records the index the group is about to have. It must run after
// every addLength.
void PageSetupDialog::addGroup(std::vector<QLineEdit*> fields, std::function<bool(std::vector<int>&)> rule) {
    Group g{{}, std::move(rule)};
    for (QLineEdit* edit : fields)
        for (size_t i = 0; i < m_lengths.size(); ++i)
            if (m_lengths[i].edit == edit) {
                g.lengths.push_back(int(i));
                m_lengths[i].group = int(m_groups.size());
            }
    m_groups.push_back(std::move(g));
}

// A whole group is checked together. Example: portrait A4 (11907 wide) with right 567: a typed
// left of 9000 sums to 9567 and is taken, while 12000 is refused and the field shows the stored
// left again.
void PageSetupDialog::takeGroupOf(QLineEdit* edit) {
    const auto it = std::find_if(m_lengths.begin(), m_lengths.end(), [edit](const Length& l) { return l.edit == edit; });
    if (it == m_lengths.end() || it->group < 0) return;
    const Group& g = m_groups[size_t(it->group)];
    // Only what was typed is read back: a figure shown rounded ("0.39 in") is not the length.
    std::vector<int> values;
    bool typed = false;
    for (int i : g.lengths) {
        Length& l = m_lengths[size_t(i)];
        // isModified is true only after typing, because the setText calls below clear it.
        typed = typed || l.edit->isModified();
        values.push_back(l.edit->isModified()
                             ? parseLength(l.edit->text(), m_unit, l.horizontal ? m_twipsPerPixelX : m_twipsPerPixelY)
                             : l.field(*m_layout));
    }
    // The rule takes all of the group's values or none of them.
    if (typed && g.rule(values))
        for (size_t k = 0; k < g.lengths.size(); ++k) m_lengths[size_t(g.lengths[k])].field(*m_layout) = values[k];
    // Every field of the group is shown again from the layout in the current unit, whether the
    // values were taken or refused.
    for (int i : g.lengths) {
        Length& l = m_lengths[size_t(i)];
        l.edit->setText(formatLength(l.field(*m_layout), m_unit, l.horizontal ? m_twipsPerPixelX : m_twipsPerPixelY));
    }
}

// Shows every length from the layout in m_unit; setText also clears each field's modified flag.
void PageSetupDialog::showLengths() {
    for (Length& l : m_lengths)
        l.edit->setText(formatLength(l.field(*m_layout), m_unit, l.horizontal ? m_twipsPerPixelX : m_twipsPerPixelY));
}

// The handlers skip writing while m_showing is set, so filling the widgets leaves the layout
// unchanged.
void PageSetupDialog::showLayout() {
    m_showing = true;
    const PageLayout& l = *m_layout;
    // A custom size is the last entry; a code no entry has chooses none.
    int paper = -1;
    // Of two names for one code, the one chosen.
    if (isCustomPaperCode(l.paperSize)) paper = int(m_printer->papers.size()) - 1;
    else
        for (int i = 0; i < m_printer->papers.size(); ++i)
            if (m_printer->papers[i].code == l.paperSize && (paper < 0 || m_printer->papers[i].name == l.paperName)) {
                paper = i;
                if (m_printer->papers[i].name == l.paperName) break;
            }
    // -1 leaves no paper chosen.
    m_paper->setCurrentIndex(paper);
    const bool custom = paper == int(m_printer->papers.size()) - 1;
    // Width and height can be typed only for the custom paper.
    m_width->setEnabled(custom);
    m_height->setEnabled(custom);
    // The layout's bin, not the printer's current one: the layout is what gets printed.
    int source = -1;
    for (int i = 0; i < m_printer->sources.size() && source < 0; ++i)
        if (m_printer->sources[i].code == l.paperBin) source = i;
    // -1 leaves no source chosen when no bin matches.
    m_source->setCurrentIndex(source);
    (l.orientation == 1 ? m_portrait : m_landscape)->setChecked(true);
    m_autoColWidth->setChecked(l.allAmount.autoColWidth);
    m_autoGridCenter->setEnabled(!l.allAmount.autoColWidth);
    // Shown unticked while columns fill the width, as the toggled handler does.
    m_autoGridCenter->setChecked(!l.allAmount.autoColWidth && l.allAmount.autoGridCenter);
    m_pageTotals->setChecked(l.pageAmount.amountSwitch);
    m_pageTotalSpec->setEnabled(l.pageAmount.amountSwitch);
    m_grandTotal->setChecked(l.allAmount.amountSwitch);
    m_grandTotalSpec->setEnabled(l.allAmount.amountSwitch);
    for (auto& [edit, field] : m_lineWidths) edit->setText(QString::number(field(*m_layout)));
    m_pageTopText->setText(l.pageTop.text);
    m_pageBottomText->setText(l.pageBottom.text);
    showBandTextList(m_pageTopList, l.pageTop.text, true);
    showBandTextList(m_pageBottomList, l.pageBottom.text, false);
    m_unitList->setCurrentIndex(int(LengthUnit::Centimetre));
    // Set directly as well, because setCurrentIndex emits nothing when centimetres is already
    // chosen.
    m_unit = LengthUnit::Centimetre;
    showLengths();
    m_showing = false;
}

void PageSetupDialog::choosePaper(int index) {
    // Ignored while showing and for an index outside the list, such as -1.
    if (m_showing || index < 0 || index >= m_printer->papers.size()) return;
    const PaperEntry& e = m_printer->papers[index];
    m_layout->paperSize = e.code;
    // The name is stored so showLayout can tell apart two papers with one code.
    m_layout->paperName = e.name;
    // Choosing the custom entry resets the size to its 11907 × 16863.
    m_layout->width = e.width;
    m_layout->height = e.height;
    const bool custom = index == int(m_printer->papers.size()) - 1;
    m_width->setEnabled(custom);
    m_height->setEnabled(custom);
    showLengths();
}

// Picks the first preset whose text for this band equals the text, and shows its entry name;
// otherwise it shows the placeholder. Without a match the current index is left as it was.
void PageSetupDialog::showBandTextList(QComboBox* list, const QString& text, bool pageTop) {
    int match = -1;
    const QList<BandTextPreset>& presets = bandTextPresets();
    for (int i = 0; i < presets.size() && match < 0; ++i)
        if ((pageTop ? presets[i].pageTop : presets[i].pageBottom) == text) match = i;
    if (match >= 0) list->setCurrentIndex(match);
    list->setEditText(match >= 0 ? presets[match].entry : kNoBandTextPreset);
}

// Keeps the layout, the text field and the list in step for one band.
void PageSetupDialog::takeBandText(bool pageTop, const QString& text) {
    (pageTop ? m_layout->pageTop : m_layout->pageBottom).text = text;
    (pageTop ? m_pageTopText : m_pageBottomText)->setText(text);
    showBandTextList(pageTop ? m_pageTopList : m_pageBottomList, text, pageTop);
    // Takes the title text as it stands at the same time.
    m_layout->pageHeadline.text = m_titleText->text();
}

bool PageSetupDialog::eventFilter(QObject* watched, QEvent* event) {
    // The event still goes on to QDialog, so the label's own handling is kept.
    if (event->type() == QEvent::MouseButtonRelease)
        if (auto* l = qobject_cast<QLabel*>(watched); l && l->buddy()) l->buddy()->setFocus(Qt::MouseFocusReason);
    return QDialog::eventFilter(watched, event);
}

void PageSetupDialog::accept() {
    // A field still being typed in is taken first, as leaving it would.
    if (auto* edit = qobject_cast<QLineEdit*>(focusWidget()); edit && edit->isModified()) emit edit->editingFinished();
    m_layout->pageHeadline.text = m_titleText->text();
    // A total's spec is kept only while its switch is ticked.
    m_layout->pageAmount.amountCol = m_pageTotals->isChecked() ? m_pageTotalSpec->text() : QString();
    m_layout->allAmount.amountCol = m_grandTotal->isChecked() ? m_grandTotalSpec->text() : QString();
    if (m_check) {
        // A non-empty message refuses the layout: it is shown and the dialog stays open.
        const QString refused = m_check(*m_layout, texts());
        if (!refused.isEmpty()) {
            ui::warning(this, refused, kTitle);
            return;
        }
    }
    // A failed save is only warned about; the dialog still closes as accepted.
    if (!SavePageLayout(m_layoutName, *m_layout))
        ui::warning(this, QStringLiteral("页面设置不能保存到 %1！").arg(kPageLayoutFile), kTitle);
    QDialog::accept();
}

} // namespace kw
