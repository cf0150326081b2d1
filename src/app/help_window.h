#pragma once
// The bundled help, shown inside the program: the Chinese quick guide from the resources in
// a text browser, with its table of contents as in-page links. Needs no web browser.
#include <QDialog>

class QTextBrowser;

namespace kw {

class HelpWindow : public QDialog {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget* parent = nullptr);
    QTextBrowser* browser() const { return m_browser; }

    static const QString kSource;   // the guide in the resources

private:
    QTextBrowser* m_browser = nullptr;
};

} // namespace kw
