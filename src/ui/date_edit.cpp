#include "ui/date_edit.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QTimer>

namespace kw::ui {

DateEdit::DateEdit(const QDate& date, QWidget* parent) : QDateEdit(date, parent) {
    setCalendarPopup(true);
    setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
}

void DateEdit::focusInEvent(QFocusEvent* e) {
    QDateEdit::focusInEvent(e);
    m_sectionFilled = false;
    if (e->reason() == Qt::PopupFocusReason) return;   // back from the calendar: leave it as chosen
    // Deferred: a mouse click that gave the focus places the cursor after this handler.
    QTimer::singleShot(0, this, [this] {
        if (hasFocus()) setSelectedSection(QDateTimeEdit::YearSection);
    });
}

void DateEdit::keyPressEvent(QKeyEvent* e) {
    const QString text = e->text();
    const bool separator = text == u"-" || text == u"/" || text == u".";
    if (separator && m_sectionFilled) {
        m_sectionFilled = false;
        e->accept();
        return;
    }
    const Section before = currentSection();
    QDateEdit::keyPressEvent(e);
    m_sectionFilled = text.size() == 1 && text.at(0).isDigit() && currentSection() != before;
}

} // namespace kw::ui
