/*
 * Builds the 数据维护 dialog: four tabs share one action button and one quit button. Switching tabs
 * relabels the action button, and act dispatches on that label to backup, restore, clear or
 * compact. Backup and restore do their store work on a separate thread through runInBackground,
 * which locks the controls and shows the progress bar until the result comes back on the GUI
 * thread. Clearing and compaction run directly on the GUI thread. After a successful restore or
 * clearing, or a failed restore whose store cannot be reopened, m_mustEnd is set and the dialog
 * closes accepted, so dataMaintenanceScreen tells its caller to end the program.
 */
#include "app/data_maintenance_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>
#include "app/data_maintenance.h"
#include "app/system_screens.h"
#include "data/clock.h"
#include "data/database.h"
#include "data/settings.h"
#include "data/stores.h"
#include "ui/message.h"
#include "ui/store_guard.h"
#include "ui/screen_fit.h"

namespace kw {

namespace {
const QString kErrorTitle = QStringLiteral("错误");
// The four action-button captions, in tab order. act compares the button text against them, so
// they must stay distinct from one another.
const QString kCaptions[] = {QStringLiteral("备份"), QStringLiteral("恢复"), QStringLiteral("清理"), QStringLiteral("开始")};

// Appends the detail below a blank line only when there is one: ("A", "B") gives "A\n\nB", while
// ("A", "") gives just "A".
QString withDetail(const QString& message, const QString& detail) {
    return detail.isEmpty() ? message : message + QStringLiteral("\n\n") + detail;
}

} // namespace

DataMaintenanceDialog::DataMaintenanceDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("数据维护"));
    setObjectName(QStringLiteral("dataMaintenanceDialog"));
    m_tabs = new QTabWidget(this);
    m_tabs->addTab(backupPage(), QStringLiteral("数据备份"));
    m_tabs->addTab(restorePage(), QStringLiteral("数据恢复"));
    m_tabs->addTab(clearPage(), QStringLiteral("数据清理"));
    m_tabs->addTab(compactPage(), QStringLiteral("数据优化"));
    m_progress = new QProgressBar(this);
    m_progress->setVisible(false);
    m_progress->setTextVisible(false);
    // The button starts with the backup caption because the backup page is the first tab added,
    // and so the one shown at start.
    m_action = new QPushButton(kCaptions[0], this);
    m_quit = new QPushButton(QStringLiteral("退出"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_progress, 1);
    buttons->addStretch();
    buttons->addWidget(m_action);
    buttons->addWidget(m_quit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs, 1);
    layout->addLayout(buttons);
    resize(560, 380);
    // The index is clamped to 0..3 so that any index outside the caption array, such as the -1
    // QTabWidget reports with no tabs, still picks a caption.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int i) { m_action->setText(kCaptions[std::clamp(i, 0, 3)]); });
    connect(m_action, &QPushButton::clicked, this, &DataMaintenanceDialog::act);
    connect(m_quit, &QPushButton::clicked, this, &QDialog::reject);
}

// Dispatch goes by the button text, not the tab index. Any text other than the first three
// captions falls through to compact.
void DataMaintenanceDialog::act() {
    const QString caption = m_action->text();
    if (caption == kCaptions[0]) backup();
    else if (caption == kCaptions[1]) restore();
    else if (caption == kCaptions[2]) clear();
    else compact();
}

QWidget* DataMaintenanceDialog::backupPage() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("SOLUTION"));
    auto* frame = new QGroupBox(QStringLiteral("备份路径"), page);
    // The default folder is checked at start, so backup uses DefaultBackupFolder until the user
    // picks 指定路径 or browses. The edit is prefilled with that same folder.
    defaultFolder = new QRadioButton(QStringLiteral("默认路径"), frame);
    chosenFolder = new QRadioButton(QStringLiteral("指定路径"), frame);
    defaultFolder->setChecked(true);
    folderEdit = new QLineEdit(QDir::toNativeSeparators(DefaultBackupFolder()), frame);
    auto* browse = ui::browseButton(frame);
    auto* grid = new QVBoxLayout(frame);
    auto* first = new QHBoxLayout;
    first->addWidget(defaultFolder);
    first->addWidget(new QLabel(QDir::toNativeSeparators(DefaultBackupFolder()), frame), 1);
    auto* second = new QHBoxLayout;
    second->addWidget(chosenFolder);
    second->addWidget(folderEdit, 1);
    second->addWidget(browse);
    grid->addLayout(first);
    grid->addLayout(second);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(frame);
    layout->addStretch();
    // A chosen directory is cleaned and shown with native separators, and 指定路径 is checked so that
    // backup takes the edit text. Cancelling the picker gives an empty result and leaves both
    // unchanged.
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString dir = QFileDialog::getExistingDirectory(this, QStringLiteral("选择备份目录 "),
                                                              QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
        if (dir.isEmpty()) return;
        folderEdit->setText(QDir::toNativeSeparators(QDir::cleanPath(dir)));
        chosenFolder->setChecked(true);
    });
    return page;
}

QWidget* DataMaintenanceDialog::restorePage() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("CLASS"));
    auto* frame = new QGroupBox(QStringLiteral("恢复文件"), page);
    defaultFile = new QRadioButton(QStringLiteral("默认文件"), frame);
    chosenFile = new QRadioButton(QStringLiteral("指定文件"), frame);
    defaultFile->setChecked(true);
    fileEdit = new QLineEdit(QDir::toNativeSeparators(DefaultRestoreFile()), frame);
    auto* browse = ui::browseButton(frame);
    auto* grid = new QVBoxLayout(frame);
    auto* first = new QHBoxLayout;
    first->addWidget(defaultFile);
    first->addWidget(new QLabel(QDir::toNativeSeparators(DefaultRestoreFile()), frame), 1);
    auto* second = new QHBoxLayout;
    second->addWidget(chosenFile);
    second->addWidget(fileEdit, 1);
    second->addWidget(browse);
    grid->addLayout(first);
    grid->addLayout(second);
    auto* note = new QLabel(QStringLiteral("注：恢复数据将覆盖现有全部数据！建议做好当前数据备份。"), page);
    note->setProperty("role", "warn");
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(frame);
    layout->addWidget(note);
    layout->addStretch();
    // Browsing starts in the default backup folder and offers only .dat files. A picked file
    // selects 指定文件; cancelling changes nothing.
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString file = QFileDialog::getOpenFileName(this, QString(), DefaultBackupFolder(), QStringLiteral("备份文件 (*.dat)"));
        if (file.isEmpty()) return;
        fileEdit->setText(QDir::toNativeSeparators(file));
        chosenFile->setChecked(true);
    });
    return page;
}

QWidget* DataMaintenanceDialog::clearPage() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("CLASS1"));
    auto* layout = new QVBoxLayout(page);
    // One check box per entry of kClearGroups, in that order, so clearBoxes[i] stands for
    // kClearGroups[i]; clear relies on this index match.
    for (ClearGroup g : kClearGroups) {
        auto* box = new QCheckBox(ClearGroupCaption(g) + ClearGroupNote(g), page);
        clearBoxes << box;
        layout->addWidget(box);
    }
    layout->addStretch();
    // "清空全部数据" excludes the other five and they exclude it, ticked or unticked.
    for (int i = 0; i < clearBoxes.size(); ++i) {
        // Reacts to clicked, which fires on user clicks and not on setChecked, so unticking the
        // other boxes here sets off no further handlers.
        connect(clearBoxes[i], &QCheckBox::clicked, this, [this, i] {
            if (i == 0) {
                for (int k = 1; k < clearBoxes.size(); ++k) clearBoxes[k]->setChecked(false);
            } else {
                clearBoxes[0]->setChecked(false);
            }
        });
    }
    return page;
}

QWidget* DataMaintenanceDialog::compactPage() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("CLASS2"));
    auto* first = new QLabel(QStringLiteral("如果压缩或修复数据库请点击“开始”执行压缩/修复"), page);
    auto* second = new QLabel(QStringLiteral("注意：执行本项操作需关闭其它站点并关闭数据库"), page);
    second->setProperty("role", "warn");
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(first);
    layout->addWidget(second);
    layout->addStretch();
    return page;
}

// While the work runs, m_busy and the disabled action, quit and tab widgets keep the user from
// starting a second job or leaving. reject checks m_busy for Esc and the window's close button.
void DataMaintenanceDialog::runInBackground(std::function<void()> work, std::function<void()> done, std::function<int()> percent) {
    m_busy = true;
    m_action->setEnabled(false);
    m_quit->setEnabled(false);
    m_tabs->setEnabled(false);
    m_progress->setVisible(true);
    // With a percent function the bar runs 0..100. A zero range makes QProgressBar show a busy
    // indicator instead of a value.
    m_progress->setRange(0, percent ? 100 : 0);   // no measure: a running bar
    m_progress->setValue(0);
    auto* poll = new QTimer(this);
    if (percent) {
        // Polled every 200 ms and held within 0..99, so the bar never shows full before done hides
        // it. For example, percent() returning 110 shows 99, and -5 shows 0.
        connect(poll, &QTimer::timeout, this, [this, percent] { m_progress->setValue(std::clamp(percent(), 0, 99)); });
        poll->start(200);
    }
    // The thread takes ownership of work by move. The work runs off the GUI thread, so it must not
    // touch widgets.
    QThread* thread = QThread::create(std::move(work));
    QPointer<DataMaintenanceDialog> self(this);
    // Queued back to the GUI thread: the handler re-enables the controls and clears m_busy before
    // calling done, so done may start another job or close the dialog.
    connect(thread, &QThread::finished, this, [self, poll, done = std::move(done)] {
        poll->deleteLater();
        if (!self) return;
        self->m_progress->setVisible(false);
        self->m_action->setEnabled(true);
        self->m_quit->setEnabled(true);
        self->m_tabs->setEnabled(true);
        self->m_busy = false;
        done();
    }, Qt::QueuedConnection);
    // The thread object deletes itself once finished; nothing else holds or frees it.
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

void DataMaintenanceDialog::reject() {
    if (m_busy) return;   // a backup or restore under way finishes first
    QDialog::reject();
}

void DataMaintenanceDialog::backup() {
    // The path is converted to '/' separators before use. The default radio overrides whatever the
    // edit holds; otherwise the edit text is trimmed.
    const QString folder = QDir::fromNativeSeparators(defaultFolder->isChecked() ? DefaultBackupFolder() : folderEdit->text().trimmed());
    StoreConfig config;
    try {
        // The store configuration is read on the GUI thread before the worker starts. A DbError
        // here stops the backup with its message.
        config = mainStore().config();
    } catch (const DbError& e) {
        ui::critical(this, e.message(), kErrorTitle);
        return;
    }
    // outcome and the copy counter are shared by pointer: the worker writes to them, and the done
    // and percent callbacks read them. The shared pointers keep both alive whichever side finishes
    // last.
    auto outcome = std::make_shared<MaintenanceOutcome>();
    auto copied = std::make_shared<std::atomic<int>>(0);
    // The backup time is taken once, here on the GUI thread, and passed to BackupStore.
    const QDateTime at = now();
    std::function<int()> percent;
    // The page copy is most of the work (SQLite); checking the copy takes the rest of the bar.
    if (config.engine == Engine::SQLite) percent = [copied] { return copied->load() * 9 / 10; };
    runInBackground([config, folder, at, outcome, copied] { *outcome = BackupStore(config, folder, at, copied.get()); },
                    [this, outcome] {
                        if (outcome->ok) ui::info(this, kBackupDone);
                        else ui::critical(this, withDetail(kBackupFailed, outcome->detail), kErrorTitle);
                    },
                    percent);
}

void DataMaintenanceDialog::restore() {
    // The same path handling as backup: the default radio wins, otherwise the trimmed edit text
    // with '/' separators.
    const QString source = QDir::fromNativeSeparators(defaultFile->isChecked() ? DefaultRestoreFile() : fileEdit->text().trimmed());
    StoreConfig config;
    Refusal refusal;
    try {
        config = mainStore().config();
        // The checks run in order. The file must exist, RestoreFileRefusal must accept it for this
        // configuration, and only then are other stations checked; each of the first two stops
        // with its own message.
        if (!QFileInfo(source).isFile()) {
            ui::info(this, QStringLiteral("恢复文件不存在：") + QDir::toNativeSeparators(source));
            return;
        }
        refusal = RestoreFileRefusal(config, source);
        if (refusal.refused()) {
            ui::critical(this, refusal.message(), kErrorTitle);
            return;
        }
        refusal = OtherStationsRefusal(mainStore(), lockStore(), QStringLiteral("恢复"));
    } catch (const DbError& e) {
        ui::critical(this, e.message(), kErrorTitle);
        return;
    }
    // The other-stations refusal is shown outside the try. The user must still confirm before any
    // connection is released.
    if (ui::refusalShown(this, refusal)) return;
    if (!ui::ask(this, QStringLiteral("确定从 ") + QDir::toNativeSeparators(source) + QStringLiteral(" 中恢复数据吗？"), ui::kInfoTitle,
                 QMessageBox::Information))
        return;
    // Every connection of this program goes first, worker threads' included: the store file
    // is replaced under them.
    releaseAllConnections();
    auto outcome = std::make_shared<MaintenanceOutcome>();
    const QDateTime at = now();
    // config is captured by value, so the worker and the failure handler both use the
    // configuration read before the restore.
    runInBackground([config, source, at, outcome] { *outcome = RestoreStore(config, source, DefaultBackupFolder(), at); },
                    [this, outcome, config] {
                        // A successful restore means the program must end, so the dialog closes
                        // accepted right after the notice.
                        if (outcome->ok) {
                            m_mustEnd = true;
                            ui::info(this, kRestoreDone);
                            accept();
                            return;
                        }
                        // On failure, the stores released before the restore are reopened and made
                        // current again. If reopening throws, m_mustEnd is set instead.
                        try {
                            // The store this session works on, not what KW.ini may name by now.
                            setCurrentStores(ReopenStores(config));
                        } catch (const DbError&) {
                            m_mustEnd = true;   // without a store the program cannot go on
                        }
                        ui::critical(this, withDetail(kRestoreFailed, outcome->detail), kErrorTitle);
                        // The error is shown in both failure cases, and the dialog closes only
                        // when reopening failed.
                        if (m_mustEnd) accept();
                    });
}

void DataMaintenanceDialog::clear() {
    QList<ClearGroup> groups;
    // Checked boxes map to groups by index. Because of the exclusion set up in clearPage, this
    // yields either the first group alone or any mix of the others.
    for (int i = 0; i < clearBoxes.size(); ++i)
        if (clearBoxes[i]->isChecked()) groups << kClearGroups[i];
    if (groups.isEmpty()) {
        ui::info(this, QStringLiteral("请选择要清理的数据。"));
        return;
    }
    try {
        // Other stations are checked and the user is asked before ClearData runs on the GUI
        // thread. A DbError from any of these steps shows its message and leaves m_mustEnd unset.
        if (ui::refusalShown(this, OtherStationsRefusal(mainStore(), lockStore(), QStringLiteral("清理")))) return;
        if (!ui::ask(this, QStringLiteral("确定清理数据吗？（建议先备份数据）"), ui::kInfoTitle, QMessageBox::Information)) return;
        ClearData(mainStore(), groups);
    } catch (const DbError& e) {
        ui::critical(this, e.message(), kErrorTitle);
        return;
    }
    // After clearing, the program must end; dataMaintenanceScreen returns this flag.
    m_mustEnd = true;
    ui::info(this, kClearDone);
    accept();
}

void DataMaintenanceDialog::compact() {
    bool ok = false;
    try {
        // Runs on the GUI thread. A DbError is treated like a false result, and both show the same
        // failure message.
        ok = CompactStore(mainStore());
    } catch (const DbError&) {
    }
    if (ok) ui::info(this, kCompactDone);
    else ui::critical(this, kCompactFailed, kErrorTitle);
}

bool dataMaintenanceScreen(QWidget* parent) {
    // Modal run. The result code of exec is ignored and only mustEnd is returned, so the caller
    // ends the program when it is true.
    DataMaintenanceDialog d(parent);
    d.exec();
    return d.mustEnd();
}

} // namespace kw
