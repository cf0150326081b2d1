#pragma once
// Outside programs the tests read their output with (pdftotext, pdfinfo, …).
#include <gtest/gtest.h>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <utility>

namespace kwtest {

// The program's standard output; a failure to run or a non-zero exit fails the test.
inline QString runTool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " failed: " << p.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A PDF's text layer names some ideographs by their radical twins (same glyph): Kangxi
// radicals and full-width forms fold back by compatibility normalisation, the radicals
// supplement (⻚ for 页 and the like) has no such mapping and is folded by hand.
inline QString foldedPdfText(const QString& s) {
    QString t = s.normalized(QString::NormalizationForm_KC);
    static const std::pair<char16_t, char16_t> twins[] = {
        {u'\u2EDA', u'页'}, {u'\u2EC5', u'见'}, {u'\u2ED3', u'长'}, {u'\u2ED4', u'门'},
        {u'\u2ECB', u'车'}, {u'\u2EE2', u'马'}, {u'\u2EE5', u'鱼'}, {u'\u2EC8', u'讠'}};
    for (const auto& [radical, ideograph] : twins) t.replace(QChar(radical), QChar(ideograph));
    return t;
}

} // namespace kwtest
