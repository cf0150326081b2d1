#include "report_engine/page_layout.h"

#include <cmath>
#include <functional>
#include <vector>
#include "data/ini_file.h"
#include "data/settings.h"

namespace kw {

namespace {

// A key as the profile functions read it: its trimmed value (at most 127 bytes), or empty.
QString readKey(const IniFile& file, const QString& section, const QString& key) {
    return file.value(section, key, 127).value_or(QString()).trimmed();
}

// A decimal text; a fraction is rounded. Anything else leaves the value as it was.
void readInt(const IniFile& file, const QString& section, const QString& key, int& value) {
    const QString t = readKey(file, section, key);
    bool ok = false;
    const int i = t.toInt(&ok);
    if (ok) { value = i; return; }
    const double d = t.toDouble(&ok);
    if (ok && std::isfinite(d) && std::fabs(d) < 2147483647.0) value = int(std::lround(d));
}

void readBool(const IniFile& file, const QString& section, const QString& key, bool& value) {
    const QString t = readKey(file, section, key);
    if (t.compare(u"True", Qt::CaseInsensitive) == 0) { value = true; return; }
    if (t.compare(u"False", Qt::CaseInsensitive) == 0) { value = false; return; }
    bool ok = false;
    const double d = t.toDouble(&ok);
    if (ok) value = d != 0;
}

// A text key that is absent keeps the value it had.
void readText(const IniFile& file, const QString& section, const QString& key, QString& value) {
    if (const std::optional<QString> v = file.value(section, key, 127)) value = v->trimmed();
}

// One key of the file: its name and how it is read and written. The list is in the file's order.
struct Key {
    const char* name;
    std::function<void(const IniFile& file, const QString& section, const QString& key, PageLayout&)> load;
    std::function<QString(const PageLayout&)> save;
};

QString boolText(bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); }

#define KW_INT_KEY(name, field) \
    Key{name, [](const IniFile& f, const QString& s, const QString& k, PageLayout& l) { readInt(f, s, k, l.field); }, \
        [](const PageLayout& l) { return QString::number(l.field); }}
#define KW_BOOL_KEY(name, field) \
    Key{name, [](const IniFile& f, const QString& s, const QString& k, PageLayout& l) { readBool(f, s, k, l.field); }, \
        [](const PageLayout& l) { return boolText(l.field); }}
#define KW_TEXT_KEY(name, field) \
    Key{name, [](const IniFile& f, const QString& s, const QString& k, PageLayout& l) { readText(f, s, k, l.field); }, \
        [](const PageLayout& l) { return l.field; }}

const std::vector<Key>& keys() {
    static const std::vector<Key> list = {
        KW_INT_KEY("PaperSize", paperSize),
        KW_INT_KEY("PaperBin", paperBin),
        KW_INT_KEY("Width", width),
        KW_INT_KEY("Height", height),
        KW_INT_KEY("Orientation", orientation),
        KW_INT_KEY("Left", left),
        KW_INT_KEY("Right", right),
        KW_INT_KEY("Top", top),
        KW_INT_KEY("Bottom", bottom),
        KW_INT_KEY("PageTop.Height", pageTop.height),
        KW_TEXT_KEY("PageTop.Text", pageTop.text),
        KW_INT_KEY("PageBottom.Height", pageBottom.height),
        KW_TEXT_KEY("PageBottom.Text", pageBottom.text),
        KW_INT_KEY("PageHeadline.Height", pageHeadline.height),
        KW_TEXT_KEY("PageHeadline.Text", pageHeadline.text),
        KW_INT_KEY("PageGridHeadLine.Height", pageGridHeadLine.height),
        KW_INT_KEY("PageGridHeadLine.LineWidth", pageGridHeadLine.lineWidth),
        KW_INT_KEY("PageGrid.Height", pageGrid.height),
        KW_INT_KEY("PageGrid.LineWidth", pageGrid.lineWidth),
        KW_BOOL_KEY("PageAmount.AmountSwitch", pageAmount.amountSwitch),
        KW_TEXT_KEY("PageAmount.AmountCol", pageAmount.amountCol),
        KW_INT_KEY("PageAmount.Height", pageAmount.height),
        KW_INT_KEY("PageAmount.LineWidth", pageAmount.lineWidth),
        KW_BOOL_KEY("AllAmount.AmountSwitch", allAmount.amountSwitch),
        KW_TEXT_KEY("AllAmount.AmountCol", allAmount.amountCol),
        KW_INT_KEY("AllAmount.Height", allAmount.height),
        KW_INT_KEY("AllAmount.LineWidth", allAmount.lineWidth),
        KW_BOOL_KEY("AllAmount.AutoColWidth", allAmount.autoColWidth),
        KW_BOOL_KEY("AllAmount.AutoGridCenter", allAmount.autoGridCenter),
        KW_TEXT_KEY("PaperName", paperName),
    };
    return list;
}

#undef KW_INT_KEY
#undef KW_BOOL_KEY
#undef KW_TEXT_KEY

} // namespace

PageLayout LoadPageLayout(const QString& name) {
    PageLayout layout;
    const IniFile file(profilePath(kPageLayoutFile));   // one read for all the keys
    for (const Key& k : keys()) k.load(file, name, QLatin1String(k.name), layout);
    if (isCustomPaperCode(layout.paperSize)) layout.paperSize = kCustomPaperSize;
    return layout;
}

bool SavePageLayout(const QString& name, const PageLayout& layout) {
    // One read and one write for the 30 keys: writing them one by one read and rewrote the
    // whole file 29 times.
    IniFile file(profilePath(kPageLayoutFile));
    for (const Key& k : keys()) file.setValue(name, QLatin1String(k.name), k.save(layout));
    return file.save();
}

} // namespace kw
