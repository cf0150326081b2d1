/*
 * Converts lengths between twips and the figures the page setup screen shows in centimetres,
 * inches, pixels or twips, and holds the screen's fixed lists: the custom paper entry and the
 * page-top and page-bottom text presets. formatLength divides twips by the unit's size and rounds
 * for display, and parseLength reads the leading number back and multiplies. A shown figure
 * therefore comes back only to the precision it was shown at.
 */
#include "report_engine/page_setup.h"

#include <QLocale>
#include <cmath>
#include "report_engine/page_layout.h"

namespace kw {

namespace {

// Twips per unit for the fixed units.
constexpr double kTwipsPerCm = 567;
constexpr double kTwipsPerInch = 1440;

// A pixel's size comes from the screen; a non-positive value falls back to 15 twips, which is 1440
// / 96. Twip and any other value give 1.
double twipsPerUnit(LengthUnit unit, double twipsPerPixel) {
    switch (unit) {
    case LengthUnit::Centimetre: return kTwipsPerCm;
    case LengthUnit::Inch: return kTwipsPerInch;
    case LengthUnit::Pixel: return twipsPerPixel > 0 ? twipsPerPixel : 15;
    case LengthUnit::Twip: break;
    }
    return 1;
}

} // namespace

QString lengthUnitName(LengthUnit unit) {
    switch (unit) {
    case LengthUnit::Centimetre: return QStringLiteral("厘米");
    case LengthUnit::Inch: return QStringLiteral("英寸");
    case LengthUnit::Pixel: return QStringLiteral("像素");
    case LengthUnit::Twip: break;
    }
    return QStringLiteral("缇");
}

QString formatLength(int twips, LengthUnit unit, double twipsPerPixel) {
    QLocale c(QLocale::C);
    c.setNumberOptions({});                     // with digit groups: "1,134"
    // Example: 11907 twips in centimetres is 11907 / 567 = 21.0, shown as "21.00 cm".
    const double v = twips / twipsPerUnit(unit, twipsPerPixel);
    // Halves round away from zero, as the shown figures are read by people, not by the binary
    // value nearest to them.
    switch (unit) {
    case LengthUnit::Centimetre: return c.toString(std::round(v * 100) / 100, 'f', 2) + QStringLiteral(" cm");
    case LengthUnit::Inch: return c.toString(std::round(v * 100) / 100, 'f', 2) + QStringLiteral(" in");
    case LengthUnit::Pixel: return c.toString(std::round(v), 'f', 0) + QStringLiteral(" Pix");
    case LengthUnit::Twip: break;
    }
    // Twips are shown as the stored integer, with digit groups: 1134 gives "1,134 Twip".
    return c.toString(twips) + QStringLiteral(" Twip");
}

int parseLength(const QString& text, LengthUnit unit, double twipsPerPixel) {
    // Digits and at most one ".", from the start; a "," between digits is a digit group.
    QString number;
    bool point = false;
    for (QChar ch : text) {
        // Only ASCII digits count. Any other character that is not a digit-group comma or the
        // first "." ends the number.
        if (ch.isDigit() && ch.unicode() < 128) number += ch;
        else if (ch == u',' && !number.isEmpty() && !point) continue;
        else if (ch == u'.' && !point) { point = true; number += ch; }
        else break;
    }
    bool ok = false;
    double v = number.toDouble(&ok);
    // An empty number, or a lone ".", fails to convert and reads 0.
    if (!ok) return 0;
    // Example: "21.00 cm" reads 21 and gives 21 × 567 = 11907 twips.
    v = std::round(v * 10000) / 10000;          // four decimals
    const double twips = std::round(v * twipsPerUnit(unit, twipsPerPixel));
    // Huge figures are capped at the int maximum. No minus sign is read, so the result is never
    // negative.
    return twips >= 2147483647.0 ? 2147483647 : int(twips);
}

// Example: 2100 tenths (210 mm) gives 2100 × 5.67 = 11907 twips.
int twipsFromTenthsMm(double tenths) { return int(std::lround(std::round(tenths) * 5.67)); }

PaperEntry customPaperEntry() { return {QStringLiteral("自定义..."), kCustomPaperSize, 11907, 16863}; }

// Built once, on the first call. A list's entry index in the dialog is an index into this list.
const QList<BandTextPreset>& bandTextPresets() {
    static const QList<BandTextPreset> presets = {
        {QStringLiteral("默认设置"), QStringLiteral("&UserData"), QStringLiteral("第&page页/共&PageCount页")},
        {QStringLiteral("制单日期"), QStringLiteral("制单日期：&date"), QStringLiteral("制单日期：&date")},
        {QStringLiteral("制单时间"), QStringLiteral("制单时间：&time"), QStringLiteral("制单时间：&now")},
        {QStringLiteral("共page页"), QStringLiteral("共&PageCount页"), QStringLiteral("共&PageCount页")},
        {QStringLiteral("第page页"), QStringLiteral("第&page页"), QStringLiteral("第&page页")},
    };
    return presets;
}

} // namespace kw
