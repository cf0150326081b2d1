#pragma once
// Raw output to the kitchen printer's port: a device (/dev/usb/lp0, LPT1..LPT4), a plain file
// (replaced each time) or a network ESC/POS printer given as "host:port". The write always
// runs off the UI thread, bounded by a timeout, so an offline printer cannot freeze a screen.
#include <QByteArray>
#include <QObject>
#include <QString>

namespace kw {

constexpr int kPortTimeoutMs = 5000;
constexpr int kQuitWaitMs = kPortTimeoutMs;   // a write started before the quit gets its whole timeout

struct PortTarget {
    enum Kind { None, Device, File, Network } kind = None;
    QString path;       // Device, File
    QString host;       // Network
    int tcpPort = 0;    // Network; 0 when the text after the colon is out of range
};
// How the configured port text is understood; "LPT1".."LPT4" become /dev/lp0../dev/lp3.
PortTarget resolvePort(const QString& port);

struct PortWriteResult {
    bool ok = false;
    QString message;    // operator text on failure, empty on success
};
// Blocking write of the whole buffer within timeoutMs; failures are also logged. Never call it
// on the UI thread: use PortWriter there.
PortWriteResult writeToPort(const QByteArray& data, const QString& port, int timeoutMs = kPortTimeoutMs);

// Runs writeToPort in a thread of its own; finished() is delivered on this object's thread.
// Deleting the writer early is safe: the write completes and its result is dropped.
// Quitting the application waits for writes still in flight (at most kQuitWaitMs), so a
// ticket sent just before the program ends is not cut off.
// Waits until no PortWriter write is in flight, at most timeoutMs in all. True when none is left.
bool waitForPortWrites(int timeoutMs);

class PortWriter : public QObject {
    Q_OBJECT
public:
    explicit PortWriter(QObject* parent = nullptr);
    void start(const QByteArray& data, const QString& port, int timeoutMs = kPortTimeoutMs);

signals:
    void finished(bool ok, const QString& message);
};

} // namespace kw
