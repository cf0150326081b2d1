#pragma once
// What the page setup screen works with apart from its widgets: lengths shown in a unit and
// read back, the printer's papers and sources, and the preset page-top and page-bottom texts.
#include <QList>
#include <QString>

namespace kw {

// The screen's units, in the order of its list.
enum class LengthUnit { Centimetre = 0, Inch, Pixel, Twip };
QString lengthUnitName(LengthUnit unit);       // "厘米", "英寸", "像素", "缇"

// twips in the unit: "21.00 cm", "0.39 in", "1,067 Pix", "1,134 Twip". twipsPerPixel is the
// screen's for the field's direction.
QString formatLength(int twips, LengthUnit unit, double twipsPerPixel);
// The number at the text's start in the unit, as whole twips: digit groups are skipped, so a
// shown "1,134 Twip" reads 1134; the unit after the number is ignored; no number reads 0.
int parseLength(const QString& text, LengthUnit unit, double twipsPerPixel);

// Paper sizes come in tenths of a millimetre: × 5.67, rounded.
int twipsFromTenthsMm(double tenths);

struct PaperEntry {
    QString name;
    int code = 0;                    // the printer's paper code; kCustomPaperSize for "自定义..."
    int width = 0;                   // twips, as the paper stands in portrait
    int height = 0;
};

struct PaperSourceEntry {
    QString name;
    int code = 0;                    // the printer's bin code
};

// One printer's papers and sources as the page setup offers them.
struct PrinterPapers {
    QString printerName;             // empty: no printer
    QList<PaperEntry> papers;        // the last entry is always customPaperEntry()
    QList<PaperSourceEntry> sources;
    // The largest and smallest paper the printer takes, in twips.
    int minWidth = 0;
    int minLength = 0;
    int maxWidth = 0;
    int maxLength = 0;
};

// "自定义...": 11907 × 16863 twips.
PaperEntry customPaperEntry();

// The entries of the page-top and page-bottom lists and the texts they set.
struct BandTextPreset {
    QString entry;
    QString pageTop;
    QString pageBottom;
};
const QList<BandTextPreset>& bandTextPresets();
// What a list shows for a text that is none of its presets.
inline const QString kNoBandTextPreset = QStringLiteral("尚未设置");

} // namespace kw
