#pragma once

#include <QDialog>

class QLineEdit;

// The lock of an idle program: the person who was working types their password again. Nothing
// else opens it; the screens behind it are hidden until then, each with what it holds.
class frmBlocco : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmBlocco)

public:
    explicit frmBlocco(const QString &userName, QWidget *parent = nullptr);

private:
    void accept() override;
    void reject() override;

    QLineEdit *m_userName;
    QLineEdit *m_password;
};
