#include "ui/numeric_edit.h"

#include <QFocusEvent>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QTimer>

namespace kw::ui {

NumericEdit::NumericEdit(QWidget* parent) : QLineEdit(parent) {
    // ASCII digits only: \d would also let full-width digits through.
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*\\.?[0-9]*")), this));
}

NumericEdit::NumericEdit(const QString& text, QWidget* parent) : NumericEdit(parent) {
    setText(text);
}

void NumericEdit::focusInEvent(QFocusEvent* e) {
    QLineEdit::focusInEvent(e);
    // Deferred: a mouse click that gave the focus would place the caret after this handler.
    QTimer::singleShot(0, this, &QLineEdit::selectAll);
}

} // namespace kw::ui
