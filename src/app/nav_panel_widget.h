#pragma once
// The pop-out navigation panel: nine category buttons down the left, and beside them the
// command page of the category under the pointer (caption and one line of description per
// command). It floats over the board and hides on any click outside it.
#include <QAbstractButton>
#include <QFrame>
#include <QHash>
#include <QList>

class QLabel;
class QStackedWidget;
class QToolButton;

namespace kw {
struct NavCategory;

// A command button of a page: caption over its description line.
class NavCommandButton : public QAbstractButton {
    Q_OBJECT
public:
    NavCommandButton(int index, const QString& caption, const QString& description, QWidget* parent = nullptr);
    int index() const { return m_index; }
    QString description() const { return m_description; }
    QSize sizeHint() const override;
    // The description fits its line without being cut short.
    bool descriptionShownWhole() const;

protected:
    void paintEvent(QPaintEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;

private:
    QFont descriptionFont() const;
    QRectF descriptionRect() const;
    int m_index;
    QString m_description;
    bool m_hover = false;
};

class NavPanelWidget : public QFrame {
    Q_OBJECT
public:
    explicit NavPanelWidget(QWidget* parent = nullptr);

    void setCommandEnabled(int navIndex, bool enabled, const QString& toolTip = {});
    void setCategoryEnabled(int category, bool enabled, const QString& toolTip = {});

    // Shows the page of a category (what hovering its button does).
    void showCategoryPage(int category);
    int shownCategory() const { return m_shown; }
    QString pageHeader() const;
    QToolButton* categoryButton(int category) const { return m_categories.value(category); }
    NavCommandButton* commandButton(int navIndex) const { return m_commands.value(navIndex); }
    // Commands on the page now shown, in order.
    QList<int> shownCommands() const;

    // The toggle button on the main window, which must not count as a click outside.
    void setToggleButton(QWidget* button) { m_toggle = button; }

public slots:
    void popUp();
    void toggle();

signals:
    void commandTriggered(int navIndex);
    void categoryTriggered(int category);
    void visibilityChanged(bool shown);

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QToolButton* addCategoryButton(int i, const QString& caption, QWidget* categories);
    QWidget* addCommandPage(const NavCategory& category);
    QList<QToolButton*> m_categories;
    QHash<int, NavCommandButton*> m_commands;
    QList<QWidget*> m_pages;
    QStackedWidget* m_stack = nullptr;
    QLabel* m_header = nullptr;
    QWidget* m_toggle = nullptr;
    int m_shown = -1;
};

} // namespace kw
