#pragma once
// Message boxes shared by every screen. All are modal to their parent; the standard buttons
// read 确定/取消/是/否 through Qt's zh_CN translation loaded at start-up.
#include <QMessageBox>
#include <QString>

class QWidget;

namespace kw::ui {

inline const QString kInfoTitle = QStringLiteral("提示信息");

void info(QWidget* parent, const QString& text, const QString& title = kInfoTitle);
void warning(QWidget* parent, const QString& text, const QString& title = kInfoTitle);
void critical(QWidget* parent, const QString& text, const QString& title = kInfoTitle);
// OK only and no icon.
void plain(QWidget* parent, const QString& text, const QString& title = kInfoTitle);
// Yes/No with No as the default, so a stray Enter never confirms. True only for Yes.
bool ask(QWidget* parent, const QString& text, const QString& title = kInfoTitle,
         QMessageBox::Icon icon = QMessageBox::Question);

} // namespace kw::ui
