#pragma once
// "系统设置": basic settings, billing modes, receipt printers, and where the data live
// ("修改数据库路径"); and the small "网络数据库路径" screen that picks a shared folder.
#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace kw {
namespace ui { class Grid; class NumericEdit; }
struct PrinterSettings;

class SystemSettingsDialog : public QDialog {
    Q_OBJECT
public:
    explicit SystemSettingsDialog(QWidget* parent = nullptr);

    QTabWidget* tabs() const { return m_tabs; }
    // Basic page.
    QCheckBox *pointsBox, *zeroingBox, *roundingBox, *trayBox, *voucherBox;
    QLineEdit* pointsAmount;
    ui::NumericEdit* zeroingLimit;
    QRadioButton *truncateOption, *nearestOption;
    void saveBasic();
    // Billing page.
    ui::Grid* modes() const { return m_modes; }
    void addMode();
    void editMode();
    void deleteMode();
    // Printer page.
    struct PrinterFrame {
        QGroupBox* frame;
        QCheckBox* box;   // the frame's tick: the printer is used
        QComboBox *port, *width;
        QLineEdit *title, *footer1, *footer2, *feed;
    };
    PrinterFrame front, kitchen;
    void savePrinter(bool kitchen);
    void testPrinter(bool kitchen);
    // Data location page.
    QRadioButton *localOption, *folderOption, *serverOption;
    QLineEdit *folderPath, *host, *port, *dbname, *user, *password;
    QPushButton* testButton;
    void saveLocation();
    void testConnection();

private:
    QWidget* basicPage();
    QWidget* billingPage();
    QWidget* printerPage();
    QWidget* locationPage();
    PrinterFrame printerFrame(bool kitchen, QWidget* parent);
    PrinterSettings frameValues(const PrinterFrame& f) const;
    void fillModes();
    void leavePoints();
    void leaveZeroing();
    QTabWidget* m_tabs;
    ui::Grid* m_modes = nullptr;
    bool m_asking = false;
};

class NetworkPathDialog : public QDialog {
    Q_OBJECT
public:
    NetworkPathDialog(const QString& path, QWidget* parent = nullptr);
    QString path() const;
    QLineEdit* pathEdit() const { return m_path; }
    void confirm();

private:
    QLineEdit* m_path;
};

} // namespace kw
