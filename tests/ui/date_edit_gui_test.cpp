// The date picker driven offscreen as an operator types a whole date into it: whichever way the
// box was entered (Tab, a click on the year, a click on the day) and however the date is
// written, the typed date replaces the shown one, year included.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "ui/date_edit.h"

namespace {

class Box : public kw::ui::DateEdit {
public:
    using DateEdit::DateEdit;
    QLineEdit* text() const { return lineEdit(); }
};

TEST(DateEditGui, TypedWholeDateReplacesTheShownOne) {
    enum class Enter { Tab, ClickOnYear, ClickOnDay };
    struct Case { const char* typed; QDate date; };
    const Case cases[] = {
        {"20250301", QDate(2025, 3, 1)},   {"2025-03-01", QDate(2025, 3, 1)}, {"2025-3-1", QDate(2025, 3, 1)},
        {"2025/12/31", QDate(2025, 12, 31)}, {"2024-1-15", QDate(2024, 1, 15)}, {"2027.11.09", QDate(2027, 11, 9)},
    };
    for (Enter how : {Enter::Tab, Enter::ClickOnYear, Enter::ClickOnDay}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.typed << " entered by " << int(how));
            QWidget w;
            auto* before = new QLineEdit(&w);
            auto* box = new Box(QDate(2026, 3, 5), &w);
            auto* after = new QLineEdit(&w);
            box->move(0, 40);
            after->move(0, 80);
            w.show();
            w.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
            EXPECT_EQ(box->displayFormat(), QStringLiteral("yyyy-MM-dd"));
            before->setFocus();
            QLineEdit* edit = box->text();
            const int middle = edit->height() / 2;
            switch (how) {
            case Enter::Tab: QTest::keyClick(before, Qt::Key_Tab); break;
            case Enter::ClickOnYear: QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(6, middle)); break;
            case Enter::ClickOnDay: QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->fontMetrics().horizontalAdvance(QStringLiteral("2026-03-0")) + 2, middle)); break;
            }
            ASSERT_TRUE(box->hasFocus());
            QApplication::processEvents();
            QTest::keyClicks(box, QString::fromUtf8(c.typed));
            after->setFocus();   // leaving the box settles a last section typed short ("1")
            EXPECT_EQ(box->date(), c.date) << box->text()->text().toStdString();
        }
    }
}

} // namespace
