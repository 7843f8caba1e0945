#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// The login dialog. On the first start, with no credentials stored yet, it asks the user to
// choose a user name and a password, typed twice.
class frmLogin : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmLogin)

public:
    explicit frmLogin(QWidget *parent = nullptr);

    bool loginSucceeded() const { return m_loginSucceeded; }
    bool isChoosingCredentials() const { return m_choosing; }

private:
    void accept() override;
    void reject() override;
    bool chooseCredentials();

    QLineEdit *m_userName;
    QLineEdit *m_password;
    QLineEdit *m_repeat = nullptr;
    bool m_choosing;
    bool m_loginSucceeded = false;
};
