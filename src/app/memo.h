#pragma once
// The memo pad's file: bq/book.txt under the program directory, in the Chinese ANSI code
// page (GBK) with CRLF line ends, so a file carried over from an older station reads as is.
#include <QDateTime>
#include <QString>

namespace kw {

QString memoPath();
// Every run of blank lines (whitespace-only lines included) becomes a single line break.
QString collapseBlankLines(const QString& text);
// The memo as the pad shows it: the file's text with blank lines collapsed; "" when the
// file is missing or unreadable.
QString LoadMemo();
// Replaces the file (creating bq/ when needed) with the trimmed text and a final line break.
bool SaveMemo(const QString& text);
// "添加日期": a line break when the text is not empty, then "------<date time>------" and a
// line break; blank lines collapsed.
QString appendDateLine(const QString& text, const QDateTime& at);

} // namespace kw
