#pragma once
// The about box: a borderless picture with the product's name, version, e-mail and web
// address. A left click anywhere closes it; the address and the e-mail open the browser and
// the mail program.
#include <QDialog>

class QLabel;

namespace kw {

class AboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* parent = nullptr);

    static QString webAddress();    // KW.ini [dt] zy
    static QString mailAddress();   // KW.ini [dt] yx

    QLabel* webLabel() const { return m_web; }
    QLabel* mailLabel() const { return m_mail; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QLabel* m_web = nullptr;
    QLabel* m_mail = nullptr;
    Qt::MouseButton m_pressed = Qt::NoButton;
};

} // namespace kw
