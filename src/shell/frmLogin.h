#pragma once

#include "shell/Credentials.h"

#include <QDialog>

class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// The login dialog. On the first start, with a database read and found with no user, it asks
// to choose a user name and a password, typed twice. A database that does not answer is never a
// first start: the dialog says why and offers "Riprova".
class frmLogin : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmLogin)

public:
    explicit frmLogin(QWidget *parent = nullptr);

    bool loginSucceeded() const { return m_loginSucceeded; }
    bool isChoosingCredentials() const { return m_window == Credentials::Window::FirstStart; }
    bool isWaitingForTheDatabase() const { return m_window == Credentials::Window::Unreachable; }
    // After a temporary password: the new one is asked, twice, before the program opens.
    bool isAskingForANewPassword() const { return m_newPassword != nullptr; }
    // Reads the database again: the usual login, a first start or still its reason.
    void retry();

private:
    void accept() override;
    void reject() override;
    void present(Credentials::Window window, const QString &reason);
    bool chooseCredentials();
    bool logIn();
    void askForANewPassword();
    bool changeTemporaryPassword(const Users::Attempt &attempt);

    QVBoxLayout *m_layout;
    QFormLayout *m_form;
    QLineEdit *m_userName;
    QLineEdit *m_password;
    QLineEdit *m_repeat = nullptr;
    QLabel *m_firstStart = nullptr;
    QLabel *m_unreachable = nullptr;
    QPushButton *m_retry = nullptr;
    QLineEdit *m_newPassword = nullptr;
    QLineEdit *m_repeatNew = nullptr;
    Credentials::Window m_window = Credentials::Window::Login;
    bool m_loginSucceeded = false;
};

// A password box of that object name: typed characters shown as asterisks.
QLineEdit *passwordBox(const QString &name);
