#pragma once
// One running copy per program directory. The first copy holds a lock file and listens on a
// local socket named after the directory; a later copy asks it to come to the front and ends.
// Different program directories (--home) are independent, which is how two workstations run
// side by side on one machine.
#include <QObject>
#include <QString>
#include <memory>

class QLocalServer;
class QLockFile;

namespace kw::ui {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString& programDir, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True: this is the first copy and now listens. False: another copy runs and has been
    // asked to activate itself; the caller should end.
    bool claim();
    QString serverName() const { return m_name; }

    // Raises and activates the modal dialog or the visible top window of this copy.
    static void activateTopWindow();

signals:
    void activateRequested();

private:
    void onNewConnection();
    bool notifyRunning();
    QString m_name;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
};

} // namespace kw::ui
