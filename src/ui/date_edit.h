#pragma once
// The date picker of every screen: "yyyy-MM-dd" with a calendar pop-up, made for typing a whole
// date. Entering the box (by Tab or by a click) selects the year, so "20250301", "2025-03-01"
// or "2025-3-1" typed at once replace the date from its first digit; a separator typed right
// after a section filled itself is skipped instead of jumping one section too far.
#include <QDateEdit>

namespace kw::ui {

class DateEdit : public QDateEdit {
    Q_OBJECT
public:
    explicit DateEdit(const QDate& date, QWidget* parent = nullptr);

protected:
    void focusInEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    bool m_sectionFilled = false;   // the last digit moved the cursor on to the next section
};

} // namespace kw::ui
