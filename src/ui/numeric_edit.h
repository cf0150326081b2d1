#pragma once
// Input box for money, quantities and counts: digits and one decimal point only (typed or
// pasted), and the whole text is selected on entry so typing replaces it. Each box has a
// range: an edit that would take it past its largest value is refused with a message and the
// text stays as it was, so nothing downstream ever sees the value.
#include <QLineEdit>
#include "data/money.h"

namespace kw::ui {

class NumericEdit : public QLineEdit {
    Q_OBJECT
public:
    enum class Range {
        Amount,     // up to kMaxAmount, "金额过大！" (the default)
        Quantity,   // up to kMaxQuantity, "数量过大！"
        Guests,     // whole numbers up to kMaxGuests, "宾客人数过大！"
        Whole,      // whole numbers up to the box's own largest value, "<its label>过大！" (setWholeRange)
    };
    explicit NumericEdit(QWidget* parent = nullptr);
    explicit NumericEdit(const QString& text, QWidget* parent = nullptr);
    NumericEdit(Range range, const QString& text, QWidget* parent = nullptr);

    void setRange(Range range);
    // Whole numbers from 0 to max; a larger one is refused with label + "过大！" ("容纳人数过大！").
    void setWholeRange(qint64 max, const QString& label);
    Range range() const { return m_range; }
    // The refusal the box shows for this text; "" when the text is inside the range.
    QString refusalFor(const QString& text) const;

    // The value of the text; "" and "." read 0. Typing and pasting keep the text inside the
    // range; a text the program set outside it reads 0 with ok=false.
    Money money(bool* ok = nullptr) const;
    double number(bool* ok = nullptr) const;

protected:
    void focusInEvent(QFocusEvent* e) override;
    // The operator's ways of changing the text; a refusal found during one is shown after it.
    void keyPressEvent(QKeyEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;   // middle-button paste
    void dropEvent(QDropEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    friend class RangeValidator;
    template <class Handler> void asOperator(Handler handler);
    void refused(const QString& message);

    Range m_range = Range::Amount;
    qint64 m_wholeMax = 0;
    QString m_wholeLabel;
    int m_operatorEdits = 0;        // inside one of the operator's events
    QString m_refusal;              // found during that event, shown when it ends
};

} // namespace kw::ui
