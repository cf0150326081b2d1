#include "report_engine/page_layout.h"

#include <QFile>
#include <QSaveFile>
#include <cmath>
#include <functional>
#include <vector>
#include "data/ini_file.h"
#include "data/settings.h"

namespace kw {

namespace {

QString readKey(const QString& section, const QString& key) {
    return ReadProfile(section, key, QString(), kPageLayoutFile);
}

// A decimal text; a fraction is rounded. Anything else leaves the value as it was.
void readInt(const QString& section, const QString& key, int& value) {
    const QString t = readKey(section, key);
    bool ok = false;
    const int i = t.toInt(&ok);
    if (ok) { value = i; return; }
    const double d = t.toDouble(&ok);
    if (ok && std::isfinite(d) && std::fabs(d) < 2147483647.0) value = int(std::lround(d));
}

void readBool(const QString& section, const QString& key, bool& value) {
    const QString t = readKey(section, key);
    if (t.compare(u"True", Qt::CaseInsensitive) == 0) { value = true; return; }
    if (t.compare(u"False", Qt::CaseInsensitive) == 0) { value = false; return; }
    bool ok = false;
    const double d = t.toDouble(&ok);
    if (ok) value = d != 0;
}

void readText(const QString& section, const QString& key, QString& value) {
    value = ReadProfile(section, key, value, kPageLayoutFile);
}

// One key of the file: its name and how it is read and written. The list is in the file's order.
struct Key {
    const char* name;
    std::function<void(const QString& section, const QString& key, PageLayout&)> load;
    std::function<QString(const PageLayout&)> save;
};

QString boolText(bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); }

#define KW_INT_KEY(name, field) \
    Key{name, [](const QString& s, const QString& k, PageLayout& l) { readInt(s, k, l.field); }, \
        [](const PageLayout& l) { return QString::number(l.field); }}
#define KW_BOOL_KEY(name, field) \
    Key{name, [](const QString& s, const QString& k, PageLayout& l) { readBool(s, k, l.field); }, \
        [](const PageLayout& l) { return boolText(l.field); }}
#define KW_TEXT_KEY(name, field) \
    Key{name, [](const QString& s, const QString& k, PageLayout& l) { readText(s, k, l.field); }, \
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

// The file's lines in memory, changed key by key the way a single profile write changes the
// file (other sections and lines stay as they are), then written back once.
class ProfileLines {
public:
    explicit ProfileLines(const QString& path) : m_path(path) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) return;
        m_lines = f.readAll().split('\n');
        for (QByteArray& l : m_lines) if (l.endsWith('\r')) l.chop(1);
        if (!m_lines.isEmpty() && m_lines.last().isEmpty()) m_lines.removeLast();
    }

    void set(const QString& section, const QString& key, const QString& value) {
        const QByteArray newLine = ini::toGbk(key) + '=' + ini::toGbk(value);
        qsizetype sectionLine = -1, lastInSection = -1, keyLine = -1;
        for (qsizetype i = 0; i < m_lines.size(); ++i) {
            const QByteArray t = m_lines[i].trimmed();
            QString name;
            if (sectionName(t, &name)) {
                if (sectionLine >= 0) break;                    // left our section
                if (name.compare(section, Qt::CaseInsensitive) == 0) sectionLine = lastInSection = i;
                continue;
            }
            if (sectionLine < 0) continue;
            if (!t.isEmpty()) lastInSection = i;
            const qsizetype eq = t.indexOf('=');
            if (eq > 0 && ini::fromGbk(t.left(eq)).trimmed().compare(key, Qt::CaseInsensitive) == 0) { keyLine = i; break; }
        }
        if (keyLine >= 0) m_lines[keyLine] = newLine;
        else if (sectionLine >= 0) m_lines.insert(lastInSection + 1, newLine);
        else {
            if (!m_lines.isEmpty() && !m_lines.last().trimmed().isEmpty()) m_lines << QByteArray();
            m_lines << '[' + ini::toGbk(section) + ']' << newLine;
        }
    }

    bool write() const {
        QSaveFile f(m_path);
        if (!f.open(QIODevice::WriteOnly)) return false;
        for (const QByteArray& l : m_lines) { f.write(l); f.write("\r\n"); }
        return f.commit();
    }

private:
    static bool sectionName(const QByteArray& trimmed, QString* name) {
        if (!trimmed.startsWith('[')) return false;
        const qsizetype close = trimmed.indexOf(']');
        if (close < 0) return false;
        *name = ini::fromGbk(trimmed.mid(1, close - 1)).trimmed();
        return true;
    }

    QString m_path;
    QList<QByteArray> m_lines;
};

} // namespace

PageLayout LoadPageLayout(const QString& name) {
    PageLayout layout;
    for (const Key& k : keys()) k.load(name, QLatin1String(k.name), layout);
    if (isCustomPaperCode(layout.paperSize)) layout.paperSize = kCustomPaperSize;
    return layout;
}

bool SavePageLayout(const QString& name, const PageLayout& layout) {
    // One read and one write for the 30 keys: writing them one by one read and rewrote the
    // whole file 29 times.
    ProfileLines file(profilePath(kPageLayoutFile));
    for (const Key& k : keys()) file.set(name, QLatin1String(k.name), k.save(layout));
    return file.write();
}

} // namespace kw
