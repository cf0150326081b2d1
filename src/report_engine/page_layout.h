#pragma once
// The page layout of the grid reports and its file KWPrint.dll (an INI file in the program
// directory, GBK like KW.ini), one section per layout name. Lengths are twips (1/1440 inch).
#include <QString>

namespace kw {

inline const QString kPageLayoutFile = QStringLiteral("KWPrint.dll");
// The one layout name every report uses.
inline const QString kGridLayoutName = QStringLiteral("MSHFlexGrid");

// The paper code of a paper given by Width × Height alone. Files and printers also say 256 (the
// printing system's "user-defined" code, also what a printer reports for a size that has no
// code of its own); LoadPageLayout and the page setup read both as this one value.
inline constexpr int kCustomPaperSize = 255;
inline constexpr int kUserDefinedPaperCode = 256;
inline constexpr bool isCustomPaperCode(int code) { return code == kCustomPaperSize || code == kUserDefinedPaperCode; }

struct PageLayout {
    struct Band {
        int height = 0;
        QString text;            // with placeholders (ExpandPlaceholders)
        bool operator==(const Band&) const = default;
    };
    struct Rows {
        int height = 280;
        int lineWidth = 1;       // printer drawing-width units
        bool operator==(const Rows&) const = default;
    };
    struct Amount {
        bool amountSwitch = false;   // stored only: the report's caller decides
        QString amountCol;           // stored only: "列名^格式|…"
        int height = 280;
        int lineWidth = 1;
        bool operator==(const Amount&) const = default;
    };
    struct AllAmount : Amount {
        bool autoColWidth = true;    // scale the columns to fill the width between the margins
        bool autoGridCenter = false; // centre a narrower grid between the margins
        bool operator==(const AllAmount&) const = default;
    };

    int paperSize = kCustomPaperSize;   // printer paper code; custom: Width × Height
    int paperBin = 1;
    // The paper's name as chosen: a printer may list one code under two names (US Letter and
    // ANSI A), and the code alone would bring back the first of them.
    QString paperName;
    int width = 11907;           // paper width and height as the paper stands in portrait
    int height = 16840;
    int orientation = 2;         // 1 portrait, 2 landscape
    int left = 567;
    int right = 567;
    int top = 567;
    int bottom = 567;
    Band pageTop{170, {}};       // its height is also the subtitle band's
    Band pageBottom{170, {}};
    Band pageHeadline{850, {}};  // the text is stored only: the title comes from the caller
    Rows pageGridHeadLine;
    Rows pageGrid;
    Amount pageAmount;
    AllAmount allAmount;

    bool landscape() const { return orientation == 2; }
    // The page as printed: the paper turned for landscape.
    int pageWidth() const { return landscape() ? height : width; }
    int pageLength() const { return landscape() ? width : height; }

    bool operator==(const PageLayout&) const = default;
};

// The section "name" of KWPrint.dll; a missing or unreadable key keeps its default. Numbers are
// decimal texts, yes/no keys "True"/"False" (a number reads as True when not 0). A custom paper
// code (255 or 256) reads as kCustomPaperSize.
PageLayout LoadPageLayout(const QString& name);
// Writes every key of the layout to the section "name", in the file's key order (PaperName
// last, after the keys every reader of the file knows): the file is read once and written
// once. False when it cannot be written.
bool SavePageLayout(const QString& name, const PageLayout& layout);

} // namespace kw
