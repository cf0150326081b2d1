#include "ui/numeric_edit.h"

#include <QFocusEvent>
#include <QTimer>
#include <QValidator>
#include <limits>
#include <utility>
#include "data/limits.h"
#include "ui/message.h"

namespace kw::ui {

// ASCII digits and at most one point (none for whole numbers), and the box's range. A check
// the program triggers (setText) is answered the same way but shows nothing.
class RangeValidator : public QValidator {
public:
    explicit RangeValidator(NumericEdit* edit) : QValidator(edit), m_edit(edit) {}
    State validate(QString& input, int&) const override {
        const bool whole = m_edit->range() == NumericEdit::Range::Guests || m_edit->range() == NumericEdit::Range::Whole;
        int points = 0;
        for (const QChar c : input) {
            if (c == u'.') { if (whole || ++points > 1) return Invalid; continue; }
            if (c.unicode() < '0' || c.unicode() > '9') return Invalid;   // \d would let full-width digits in
        }
        const QString refusal = m_edit->refusalFor(input);
        if (refusal.isEmpty()) return Acceptable;
        m_edit->refused(refusal);
        return Invalid;
    }

private:
    NumericEdit* m_edit;
};

NumericEdit::NumericEdit(QWidget* parent) : QLineEdit(parent) {
    setValidator(new RangeValidator(this));
}

NumericEdit::NumericEdit(const QString& text, QWidget* parent) : NumericEdit(parent) {
    setText(text);
}

NumericEdit::NumericEdit(Range range, const QString& text, QWidget* parent) : NumericEdit(parent) {
    m_range = range;
    setText(text);
}

void NumericEdit::setRange(Range range) { m_range = range; }

void NumericEdit::setWholeRange(qint64 max, const QString& label) {
    m_range = Range::Whole;
    m_wholeMax = max;
    m_wholeLabel = label;
}

QString NumericEdit::refusalFor(const QString& text) const {
    const QString t = text.trimmed();
    if (m_range == Range::Amount) return amountTextRefusal(t).message();
    // Digits and a point only (the validator's first check); leading zeros do not count, and a
    // number longer than a double's exact digits is too large for any range here.
    qsizetype digits = t.indexOf(u'.');
    if (digits < 0) digits = t.size();
    qsizetype zeros = 0;
    while (zeros < digits && t[zeros] == u'0') ++zeros;
    const double value = digits - zeros > 15 ? std::numeric_limits<double>::infinity() : t.toDouble();
    if (m_range == Range::Quantity) return quantityRefusal(value).message();
    if (m_range == Range::Whole) return value > double(m_wholeMax) ? m_wholeLabel + QStringLiteral("过大！") : QString();
    return value > kMaxGuests ? QStringLiteral("宾客人数过大！") : QString();
}

Money NumericEdit::money(bool* ok) const {
    const QString t = text().trimmed();
    if (ok) *ok = true;
    if (t.isEmpty() || t == u".") return {};
    bool good = false;
    const Money m = Money::parse(t, &good);
    good = good && refusalFor(t).isEmpty();
    if (ok) *ok = good;
    return good ? m : Money();
}

double NumericEdit::number(bool* ok) const {
    const QString t = text().trimmed();
    const bool good = refusalFor(t).isEmpty();
    if (ok) *ok = good;
    return good ? t.toDouble() : 0;   // "" and "." read 0
}

void NumericEdit::refused(const QString& message) {
    // Only the operator's own edits are answered with a message.
    if (m_operatorEdits > 0 && m_refusal.isEmpty()) m_refusal = message;
}

template <class Handler> void NumericEdit::asOperator(Handler handler) {
    ++m_operatorEdits;
    handler();
    --m_operatorEdits;
    if (m_operatorEdits > 0 || m_refusal.isEmpty()) return;
    // The edit is over and undone; now the message can take the focus for a while.
    const QString message = std::exchange(m_refusal, QString());
    info(window(), message);
    setFocus();
}

void NumericEdit::keyPressEvent(QKeyEvent* e) { asOperator([&] { QLineEdit::keyPressEvent(e); }); }
void NumericEdit::inputMethodEvent(QInputMethodEvent* e) { asOperator([&] { QLineEdit::inputMethodEvent(e); }); }
void NumericEdit::mouseReleaseEvent(QMouseEvent* e) { asOperator([&] { QLineEdit::mouseReleaseEvent(e); }); }
void NumericEdit::dropEvent(QDropEvent* e) { asOperator([&] { QLineEdit::dropEvent(e); }); }
void NumericEdit::contextMenuEvent(QContextMenuEvent* e) { asOperator([&] { QLineEdit::contextMenuEvent(e); }); }

void NumericEdit::focusInEvent(QFocusEvent* e) {
    QLineEdit::focusInEvent(e);
    // Deferred: a mouse click that gave the focus would place the caret after this handler.
    QTimer::singleShot(0, this, &QLineEdit::selectAll);
}

} // namespace kw::ui
