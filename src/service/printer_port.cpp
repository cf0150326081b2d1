/*
 * Turns the configured kitchen-printer port text into a target and writes one byte buffer to it
 * under a single deadline, using a TCP socket, a non-blocking device descriptor or a truncated
 * plain file. writeToPort chooses the route from the kind that resolvePort returns.
 * PortWriter::start runs writeToPort on a new thread and reports back through a queued finished
 * signal. A mutex-guarded count of writes in flight goes up before the thread starts and down
 * after writeToPort returns, so waitForPortWrites and the aboutToQuit hook can block until those
 * writes end.
 */
#include "service/printer_port.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QMutex>
#include <QPointer>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QThread>
#include <QWaitCondition>
#include <memory>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kw {

namespace {
// Writes started by PortWriter and not yet returned from writeToPort.
QMutex g_flightMutex;
QWaitCondition g_flightDone;
int g_inFlight = 0;

// Runs on the caller's thread before the worker starts, so a quit-time wait cannot miss a write
// whose thread has not run yet.
void writeStarted() {
    QMutexLocker lock(&g_flightMutex);
    ++g_inFlight;
}

void writeEnded() {
    QMutexLocker lock(&g_flightMutex);
    // Waiters are woken only when the count reaches zero, because they wait for all writes, not
    // just one.
    if (--g_inFlight == 0) g_flightDone.wakeAll();
}

// aboutToQuit is emitted while the event loop is still being left: waiting there keeps the
// process (and the port) alive until the ticket is out, as receipts do.
void awaitWritesOnQuit() {
    // Being a QPointer, this goes null if the application object is destroyed. A later instance
    // then gets its own connection, while repeated starts on the same instance connect only once.
    static QPointer<QCoreApplication> hooked;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || hooked == app) return;
    hooked = app;
    QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] {
        if (!waitForPortWrites(kQuitWaitMs))
            qWarning().noquote() << QStringLiteral("退出时仍有下单小票未写完");
    });
}

const QString kFailed = QStringLiteral("下单小票打印失败：");

PortWriteResult fail(const QString& reason) {
    PortWriteResult r{false, kFailed + reason};
    qWarning().noquote() << r.message;
    return r;
}

// A passed deadline gives 0, never a negative number, which Qt's waits and poll() would take as
// "no timeout".
int remainingMs(const QDeadlineTimer& deadline) {
    return int(std::max<qint64>(0, deadline.remainingTime()));
}

PortWriteResult writeNetwork(const QByteArray& data, const PortTarget& t, const QString& port,
                             const QDeadlineTimer& deadline) {
    // Port 0 means resolvePort saw digits out of range; for example "kitchen:70000" ends here.
    if (t.tcpPort <= 0) return fail(QStringLiteral("厨房打印机地址无效 ") + port);
    QTcpSocket socket;
    socket.connectToHost(t.host, quint16(t.tcpPort));
    if (!socket.waitForConnected(remainingMs(deadline)))
        return fail(QStringLiteral("无法连接厨房打印机 ") + port);
    socket.write(data);
    // Each wait gets only the time left, so connecting and sending share one budget.
    while (socket.bytesToWrite() > 0) {
        if (deadline.hasExpired() || !socket.waitForBytesWritten(remainingMs(deadline)))
            return fail(QStringLiteral("发送到厨房打印机 %1 超时或中断（%2）").arg(port, socket.errorString()));
    }
    socket.disconnectFromHost();
    // The result of this wait does not change the success returned, since the data has already
    // been handed to the socket.
    if (socket.state() != QAbstractSocket::UnconnectedState) socket.waitForDisconnected(remainingMs(deadline));
    return {true, {}};
}

// The deadline is not used here. Truncate means each ticket replaces the previous file contents.
PortWriteResult writeFile(const QByteArray& data, const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return fail(QStringLiteral("无法打开小票文件 %1（%2）").arg(path, f.errorString()));
    if (f.write(data) != data.size() || !f.flush())
        return fail(QStringLiteral("写入小票文件 %1 出错（%2）").arg(path, f.errorString()));
    return {true, {}};
}

#ifdef Q_OS_UNIX
QString systemError(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

// Non-blocking from open on: a serial port would otherwise wait for carrier in open(), and an
// offline parallel printer would hang write(); poll() keeps both inside the deadline.
PortWriteResult writeDevice(const QByteArray& data, const QString& path, const QDeadlineTimer& deadline) {
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return fail(QStringLiteral("无法打开厨房打印机 %1（%2）").arg(path, systemError(errno)));
    const char* p = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        // A partial write moves the pointer on. For a 300-byte ticket, a return of 128 leaves 172
        // bytes starting at offset 128.
        if (n > 0) { p += n; left -= n; continue; }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            const int err = errno;
            ::close(fd);
            return fail(QStringLiteral("写入厨房打印机 %1 出错（%2）").arg(path, systemError(err)));
        }
        // Reached on EAGAIN/EWOULDBLOCK or a zero-byte write: the code waits for the descriptor to
        // become writable within the remaining time, then loops back to write().
        pollfd pfd{fd, POLLOUT, 0};
        const int ready = ::poll(&pfd, 1, remainingMs(deadline));
        if (ready == 0 || deadline.hasExpired()) {
            ::close(fd);
            return fail(QStringLiteral("厨房打印机 %1 未就绪，写入超时").arg(path));
        }
        // An EINTR from poll falls through, and the loop tries write() again.
        if (ready < 0 && errno != EINTR) {
            const int err = errno;
            ::close(fd);
            return fail(QStringLiteral("写入厨房打印机 %1 出错（%2）").arg(path, systemError(err)));
        }
    }
    ::close(fd);
    return {true, {}};
}

// Character devices and FIFOs outside /dev get the device treatment too (no truncation, no
// blocking open); anything else is a plain file.
bool isSpecialFile(const QString& path) {
    struct stat st {};
    // If stat fails (for example the path does not exist yet), the path is treated as a plain
    // file, which writeFile then creates.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return false;
    return !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}
#else
// Without Unix there is no deadline and no truncation: the device is opened and written directly,
// so the write blocks as long as the device does.
PortWriteResult writeDevice(const QByteArray& data, const QString& path, const QDeadlineTimer&) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("无法打开厨房打印机 %1（%2）").arg(path, f.errorString()));
    if (f.write(data) != data.size() || !f.flush())
        return fail(QStringLiteral("写入厨房打印机 %1 出错（%2）").arg(path, f.errorString()));
    return {true, {}};
}
bool isSpecialFile(const QString&) { return false; }
#endif
} // namespace

// The order of checks matters: LPT names first, then host:port, and anything else is a path. Empty
// or blank text gives None.
PortTarget resolvePort(const QString& port) {
    const QString text = port.trimmed();
    PortTarget t;
    if (text.isEmpty()) return t;

    static const QRegularExpression lpt(QStringLiteral("^LPT([1-4]):?$"), QRegularExpression::CaseInsensitiveOption);
    if (const auto m = lpt.match(text); m.hasMatch()) {
        t.kind = PortTarget::Device;
        // "LPT1" or "lpt1:" gives /dev/lp0, and "LPT4" gives /dev/lp3.
        t.path = QStringLiteral("/dev/lp%1").arg(m.captured(1).toInt() - 1);
        return t;
    }
    // "host:port" or "[v6-address]:port"; a path never matches (no slash or backslash allowed).
    static const QRegularExpression net(QStringLiteral("^(?:\\[([0-9A-Fa-f:.]+)\\]|([^/\\\\:\\s\\[\\]]+)):(\\d{1,5})$"));
    if (const auto m = net.match(text); m.hasMatch()) {
        t.kind = PortTarget::Network;
        // "[::1]:9100" fills capture 1 with "::1". "kitchen:9100" leaves it empty, so the host
        // comes from capture 2.
        t.host = m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
        const int p = m.captured(3).toInt();
        t.tcpPort = p >= 1 && p <= 65535 ? p : 0;
        return t;
    }
    t.path = text;
    // A /dev/ prefix makes the target a Device without calling stat, so a missing /dev path still
    // fails at open instead of being created as a file.
    t.kind = text.startsWith(u"/dev/") || isSpecialFile(text) ? PortTarget::Device : PortTarget::File;
    return t;
}

PortWriteResult writeToPort(const QByteArray& data, const QString& port, int timeoutMs) {
    // The deadline starts here and covers everything after it. A negative timeout becomes 0, a
    // deadline that has already expired.
    const QDeadlineTimer deadline(std::max(0, timeoutMs));
    const PortTarget t = resolvePort(port);
    switch (t.kind) {
    case PortTarget::None: return fail(QStringLiteral("未设置厨房打印机端口"));
    case PortTarget::Network: return writeNetwork(data, t, port.trimmed(), deadline);
    case PortTarget::Device: return writeDevice(data, t.path, deadline);
    case PortTarget::File: return writeFile(data, t.path);
    }
    return fail(QStringLiteral("未设置厨房打印机端口"));
}

// A single deadline covers every wake-up, so being woken more than once does not lengthen the
// total wait.
bool waitForPortWrites(int timeoutMs) {
    const QDeadlineTimer deadline(std::max(0, timeoutMs));
    QMutexLocker lock(&g_flightMutex);
    while (g_inFlight > 0)
        if (!g_flightDone.wait(&g_flightMutex, deadline)) break;
    return g_inFlight == 0;
}

PortWriter::PortWriter(QObject* parent) : QObject(parent) {}

void PortWriter::start(const QByteArray& data, const QString& port, int timeoutMs) {
    awaitWritesOnQuit();
    // The result is shared between the worker lambda, which fills it, and the finished handler,
    // which reads it after the thread ends.
    auto result = std::make_shared<PortWriteResult>();
    writeStarted();
    // The thread has no parent: it must outlive an early-deleted writer and cleans up itself.
    QThread* thread = QThread::create([=] {
        *result = writeToPort(data, port, timeoutMs);
        // Called after the result is stored, so a waiter released here never sees a write still
        // being filled in.
        writeEnded();
    });
    // The writer is the connection's context object, so if the writer is deleted the connection
    // goes with it and the result is dropped. Queued delivery runs the handler on the writer's
    // thread.
    connect(thread, &QThread::finished, this, [this, result] { emit finished(result->ok, result->message); },
            Qt::QueuedConnection);
    // The QThread object lives in the thread that called start, so its deletion runs in that
    // thread's event loop after finished.
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

} // namespace kw
