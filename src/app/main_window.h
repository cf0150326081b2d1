#pragma once
// The main window frame: title, the central area that the table board fills, and the status
// bar with operator, warehouse, department and the clock.
#include <QDate>
#include <QMainWindow>

class QLabel;
class QTimer;
class QVBoxLayout;

namespace kw {

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);

    // The area under the toolbar that the table board fills.
    QWidget* centralArea() const { return m_central; }
    void setCentralContent(QWidget* content);

    // Re-reads the session into the status bar (after every login).
    void refreshStatus();
    void updateClock();

    QLabel* operatorLabel() const { return m_operator; }
    QLabel* clockLabel() const { return m_clock; }

    // "yyyy年MM月dd日 星期X" as the clock shows it.
    static QString dateText(const QDate& date);
    static QString weekdayText(const QDate& date);

signals:
    // The close was confirmed; the stores are still open. Screens that must save state on
    // exit (the board's occupied times) connect here.
    void closing();
    // The window is closed and the lock store compacted: the program should end.
    void exitRequested();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    QWidget* m_central = nullptr;
    QVBoxLayout* m_centralLayout = nullptr;
    QWidget* m_content = nullptr;
    QLabel* m_operator = nullptr;
    QLabel* m_warehouse = nullptr;
    QLabel* m_department = nullptr;
    QLabel* m_clock = nullptr;
    QTimer* m_clockTimer = nullptr;
    QDate m_shownDate;
    QString m_datePart;
    bool m_closing = false;
};

} // namespace kw
