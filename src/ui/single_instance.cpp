#include "ui/single_instance.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QMainWindow>
#include <QThread>
#include <QWidget>

namespace kw::ui {

static const QByteArray kActivate = QByteArrayLiteral("activate");

SingleInstance::SingleInstance(const QString& programDir, QObject* parent) : QObject(parent) {
    const QString canonical = QFileInfo(programDir).canonicalFilePath();
    const QString dir = canonical.isEmpty() ? QDir::cleanPath(QDir(programDir).absolutePath()) : canonical;
    m_name = QStringLiteral("kw-") +
             QString::fromLatin1(QCryptographicHash::hash(dir.toUtf8(), QCryptographicHash::Sha1).toHex().left(16));
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::claim() {
    // The lock file decides who is first, so two copies started at the same moment cannot both
    // listen; a lock left by a crashed copy is recognised as stale by its process id.
    m_lock = std::make_unique<QLockFile>(QDir::temp().filePath(m_name + QStringLiteral(".lock")));
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(0)) {
        m_lock.reset();
        notifyRunning();
        return false;
    }
    // We own the lock, so any socket of that name was left by a crashed copy.
    QLocalServer::removeServer(m_name);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::onNewConnection);
    m_server->listen(m_name);   // failing to listen only loses the activation, never the program
    return true;
}

bool SingleInstance::notifyRunning() {
    // The first copy may hold the lock but not listen yet: a few short tries.
    for (int attempt = 0; attempt < 10; ++attempt) {
        QLocalSocket socket;
        socket.connectToServer(m_name);
        if (socket.waitForConnected(500)) {
            socket.write(kActivate);
            socket.waitForBytesWritten(1000);
            socket.disconnectFromServer();
            return true;
        }
        QThread::msleep(100);
    }
    return false;
}

void SingleInstance::onNewConnection() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (socket->readAll().contains(kActivate)) emit activateRequested();
        });
    }
}

void SingleInstance::activateTopWindow() {
    QWidget* target = QApplication::activeModalWidget();
    if (!target) {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible() || w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip) continue;
            if (qobject_cast<QMainWindow*>(w)) { target = w; break; }
            if (!target && qobject_cast<QDialog*>(w)) target = w;
        }
    }
    if (!target) return;
    if (target->isMinimized()) target->showNormal();
    target->raise();
    target->activateWindow();
}

} // namespace kw::ui
