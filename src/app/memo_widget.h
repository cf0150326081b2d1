#pragma once
// The "备忘录" page: a free-text pad kept in bq/book.txt, saved whenever it loses the focus.
#include <QWidget>

class QPlainTextEdit;
class QPushButton;

namespace kw {

class MemoWidget : public QWidget {
    Q_OBJECT
public:
    explicit MemoWidget(QWidget* parent = nullptr);

    void load();                 // at window load
    void addDate();              // "添加日期"
    void clearMemo();            // "清空备忘录" (asks first)
    void save();                 // what losing the focus does

    QPlainTextEdit* editor() const { return m_edit; }
    QPushButton* addDateButton() const { return m_addDate; }
    QPushButton* clearButton() const { return m_clear; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QPlainTextEdit* m_edit = nullptr;
    QPushButton* m_addDate = nullptr;
    QPushButton* m_clear = nullptr;
};

} // namespace kw
