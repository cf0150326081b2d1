#pragma once
// "数据维护": backup, restore, clearing and compaction, one page each; the action button
// takes the caption of the page shown.
#include <QDialog>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace kw {

class DataMaintenanceDialog : public QDialog {
    Q_OBJECT
public:
    explicit DataMaintenanceDialog(QWidget* parent = nullptr);
    // True after clearing or a restore: the program must end.
    bool mustEnd() const { return m_mustEnd; }

    QTabWidget* tabs() const { return m_tabs; }
    QPushButton* actionButton() const { return m_action; }
    QProgressBar* progress() const { return m_progress; }
    QRadioButton *defaultFolder, *chosenFolder, *defaultFile, *chosenFile;
    QLineEdit *folderEdit, *fileEdit;
    QList<QCheckBox*> clearBoxes;   // in the order of kClearGroups

    void backup();
    void restore();
    void clear();
    void compact();
    void reject() override;
    bool busy() const { return m_busy; }

private:
    QWidget* backupPage();
    QWidget* restorePage();
    QWidget* clearPage();
    QWidget* compactPage();
    void act();
    // Runs work off the GUI thread with the progress bar going; done() back on this thread.
    void runInBackground(std::function<void()> work, std::function<void()> done, std::function<int()> percent = {});
    QTabWidget* m_tabs;
    QPushButton* m_action;
    QPushButton* m_quit;
    QProgressBar* m_progress;
    bool m_mustEnd = false;
    bool m_busy = false;
};

} // namespace kw
