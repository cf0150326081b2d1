#pragma once
// "页面设置": paper, orientation, margins, band and row heights, line widths, the page-top,
// title and page-bottom texts and the total rows of the grid reports. The screen edits a copy
// of the layout it is given: "取消" changes nothing, "确定" saves it to KWPrint.dll and hands it
// back with the title and total specs for the report on screen.
#include <QDialog>
#include <functional>
#include <memory>
#include <optional>
#include <vector>
#include "report_engine/page_layout.h"

class QCheckBox;
class QComboBox;
class QLayout;
class QLineEdit;
class QRadioButton;

namespace kw {
struct PrinterPapers;
enum class LengthUnit;

// The report's texts the screen shows and hands back: its title and its two total specs, each
// with the switch that says whether the total row is printed.
struct PageSetupTexts {
    QString title;
    QString pageTotalSpec;
    bool pageTotals = false;
    QString grandTotalSpec;
    bool grandTotal = false;
};

struct PageSetupOutcome {
    PageLayout layout;
    PageSetupTexts texts;
};

// Asked on "确定" before anything is saved; a message refuses the layout (the screen shows it
// and stays open).
using PageSetupCheck = std::function<QString(const PageLayout&, const PageSetupTexts&)>;

// The current printer's papers (QPageSize codes, sizes in twips, "自定义..." last), sources and
// paper extents: the default printer, else the first installed one. No printer: an empty name.
PrinterPapers QueryPaperCapabilities();

// Shows the screen modally for the layout name; with no printer says so and shows nothing.
// The outcome on "确定" (already saved), nothing on "取消".
std::optional<PageSetupOutcome> OpenPageSetup(QWidget* parent, const PrinterPapers& printer, const QString& layoutName,
                                              const PageLayout& layout, const PageSetupTexts& texts,
                                              const PageSetupCheck& check = {});

class PageSetupDialog : public QDialog {
    Q_OBJECT
public:
    PageSetupDialog(const PrinterPapers& printer, const QString& layoutName, const PageLayout& layout,
                    const PageSetupTexts& texts, QWidget* parent = nullptr);
    ~PageSetupDialog() override;

    // The layout as edited so far and the texts as they stand.
    const PageLayout& layout() const;
    PageSetupTexts texts() const;
    void setCheck(PageSetupCheck check);

    void accept() override;

private:
    struct Length;
    struct Group;
    using Field = std::function<int&(PageLayout&)>;
    QLineEdit* addLength(const char* name, bool horizontal, Field field);
    QLineEdit* addLineWidth(const char* name, Field field);
    QLineEdit* field(const char* name) const;
    QWidget* buildPageTab(QWidget* tabs);
    QWidget* buildFormatTab(QWidget* tabs);
    QWidget* buildTotalsTab(QWidget* tabs);
    QLayout* buildBottomRow();
    void addLengthRules();
    void connectFields();
    // Leaving any of the fields takes all of them when the rule, given their values, accepts
    // (it may change them); else they show their old values again.
    void addGroup(std::vector<QLineEdit*> fields, std::function<bool(std::vector<int>&)> rule);
    void takeGroupOf(QLineEdit* edit);
    void showLengths();
    void showLayout();
    void choosePaper(int index);
    void showBandTextList(QComboBox* list, const QString& text, bool pageTop);
    void takeBandText(bool pageTop, const QString& text);
    bool eventFilter(QObject* watched, QEvent* event) override;

    std::unique_ptr<PrinterPapers> m_printer;
    QString m_layoutName;
    std::unique_ptr<PageLayout> m_layout;
    PageSetupCheck m_check;
    std::vector<Length> m_lengths;
    std::vector<Group> m_groups;
    std::vector<std::pair<QLineEdit*, Field>> m_lineWidths;
    double m_twipsPerPixelX = 15;
    double m_twipsPerPixelY = 15;
    LengthUnit m_unit{};              // the length fields' validator reads it
    bool m_showing = false;

    QComboBox* m_paper = nullptr;
    QComboBox* m_source = nullptr;
    QLineEdit* m_width = nullptr;
    QLineEdit* m_height = nullptr;
    QRadioButton* m_portrait = nullptr;
    QRadioButton* m_landscape = nullptr;
    QCheckBox* m_autoColWidth = nullptr;
    QCheckBox* m_autoGridCenter = nullptr;
    QComboBox* m_pageTopList = nullptr;
    QLineEdit* m_pageTopText = nullptr;
    QLineEdit* m_titleText = nullptr;
    QComboBox* m_pageBottomList = nullptr;
    QLineEdit* m_pageBottomText = nullptr;
    QCheckBox* m_pageTotals = nullptr;
    QLineEdit* m_pageTotalSpec = nullptr;
    QCheckBox* m_grandTotal = nullptr;
    QLineEdit* m_grandTotalSpec = nullptr;
    QComboBox* m_unitList = nullptr;
};

} // namespace kw
