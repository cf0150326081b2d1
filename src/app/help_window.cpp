#include "app/help_window.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include "data/app_info.h"

namespace kw {

const QString HelpWindow::kSource = QStringLiteral("qrc:/kw/help/index.html");

HelpWindow::HelpWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("helpWindow"));
    setWindowTitle(QString::fromUtf16(kAppName) + QStringLiteral(" — 帮助"));
    // Not modal: the cashier reads it while working in the main window.
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(860, 640);

    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("helpBrowser"));
    m_browser->setOpenLinks(true);            // in-page links move within the guide
    m_browser->setOpenExternalLinks(true);    // a web address, if any, goes to the desktop
    m_browser->setSource(QUrl(kSource));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("关闭"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(m_browser, 1);
    layout->addWidget(buttons);
}

} // namespace kw
