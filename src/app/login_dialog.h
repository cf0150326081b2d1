#pragma once
// The login screen "系统登录". It stays alive (hidden) for the whole run, so the wrong-password
// counter of its LoginService is never reset; after a shift handover it is shown again.
#include <QDialog>
#include <memory>
#include "data/stores.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kw {
class LoginService;

class LoginDialog : public QDialog {
    Q_OBJECT
public:
    explicit LoginDialog(QWidget* parent = nullptr);
    ~LoginDialog() override;

    // Login screen load: finds the stores from KW.ini, opens them (unless the program already
    // has current stores) and fills the operator list. A failure is shown and leaves 登录
    // disabled with the data-folder button offered. Call once the screen is visible.
    bool load();

    // Shows the screen again for the next login (return after a shift handover).
    void showForLogin();

    QComboBox* nameBox() const { return m_name; }
    QLineEdit* passwordBox() const { return m_password; }
    QPushButton* loginButton() const { return m_login; }
    QPushButton* dataDirButton() const { return m_dataDir; }
    // Offered only while the store has no table and no product.
    QPushButton* demoButton() const { return m_demo; }
    QLabel* demoNote() const { return m_demoNote; }

public slots:
    void login();

signals:
    void loggedIn();
    // The program must end: 退出, the screen closed, or too many wrong passwords.
    void exitRequested();

protected:
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    bool openStores(bool reopen);
    void chooseDataDir();
    void fillDemoData();
    void finishLogin(const QString& name);
    void setBusy(bool busy);

    Stores m_stores;                          // held when this screen opened them
    std::unique_ptr<LoginService> m_service;
    int m_release = 0;                        // lets go of both when the process closes its connections
    QComboBox* m_name = nullptr;
    QLineEdit* m_password = nullptr;
    QPushButton* m_login = nullptr;
    QPushButton* m_exit = nullptr;
    QPushButton* m_dataDir = nullptr;
    QPushButton* m_demo = nullptr;
    QLabel* m_demoNote = nullptr;
    QLabel* m_busy = nullptr;
    bool m_exiting = false;
};

} // namespace kw
