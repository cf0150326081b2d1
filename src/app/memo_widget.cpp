/*
 * Shows the memo page: a plain-text editor over the file that LoadMemo and SaveMemo handle, with
 * buttons that append a date line or clear the text. The event filter on the editor saves each
 * time the editor loses the focus. A cleared pad therefore reaches the file only once the focus
 * moves away.
 */
#include "app/memo_widget.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>
#include "app/memo.h"
#include "data/clock.h"
#include "ui/message.h"

namespace kw {

MemoWidget::MemoWidget(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("memoWidget"));
    m_edit = new QPlainTextEdit(this);
    m_edit->setObjectName(QStringLiteral("memoEdit"));
    m_edit->setPlaceholderText(QStringLiteral("在此记录交接事项、预订提醒等。"));
    // This filter lets the page see the editor's focus-out, which is when save() writes the file.
    m_edit->installEventFilter(this);

    m_addDate = new QPushButton(QStringLiteral("添加日期"), this);
    m_clear = new QPushButton(QStringLiteral("清空备忘录"), this);
    for (QPushButton* b : {m_addDate, m_clear}) b->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_addDate);
    buttons->addWidget(m_clear);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(m_edit, 1);
    layout->addLayout(buttons);

    connect(m_addDate, &QPushButton::clicked, this, &MemoWidget::addDate);
    connect(m_clear, &QPushButton::clicked, this, &MemoWidget::clearMemo);
}

void MemoWidget::load() {
    m_edit->setPlainText(LoadMemo());
}

void MemoWidget::addDate() {
    // The whole text is rewritten, so the date line lands at the end wherever the cursor was, and
    // blank runs elsewhere collapse as well.
    m_edit->setPlainText(appendDateLine(m_edit->toPlainText(), now()));
    m_edit->setFocus();
    m_edit->moveCursor(QTextCursor::End);
}

void MemoWidget::clearMemo() {
    if (!ui::ask(this, QStringLiteral("您确定清空备忘录吗？"), ui::kInfoTitle, QMessageBox::Question)) return;
    m_edit->clear();
    m_edit->setFocus();
}

void MemoWidget::save() {
    // A pad that cannot be written (read-only install) simply keeps its text on screen.
    SaveMemo(m_edit->toPlainText());
}

bool MemoWidget::eventFilter(QObject* watched, QEvent* e) {
    // The event is passed on unchanged, so the editor still handles its own focus change.
    if (watched == m_edit && e->type() == QEvent::FocusOut) save();
    return QWidget::eventFilter(watched, e);
}

} // namespace kw
