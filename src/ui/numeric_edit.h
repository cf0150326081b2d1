#pragma once
// Input box for money and quantities: digits and one decimal point only (typed or pasted),
// and the whole text is selected on entry so typing replaces it.
#include <QLineEdit>
#include "data/money.h"

namespace kw::ui {

class NumericEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit NumericEdit(QWidget* parent = nullptr);
    explicit NumericEdit(const QString& text, QWidget* parent = nullptr);

    Money money() const { return Money::parseLeading(text()); }
    double number() const { return text().toDouble(); }   // "" and "." read 0

protected:
    void focusInEvent(QFocusEvent* e) override;
};

} // namespace kw::ui
