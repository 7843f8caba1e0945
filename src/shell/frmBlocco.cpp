#include "shell/frmBlocco.h"

#include "core/db/Database.h"
#include "core/stores/Users.h"
#include "shell/frmLogin.h"
#include "ui/Messages.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

frmBlocco::frmBlocco(const QString &userName, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmBlocco"));
    setWindowTitle(QStringLiteral("Zampalog bloccato"));
    auto *said = new QLabel(QStringLiteral("Il programma è stato bloccato perché inattivo. "
                                           "Inserire la password per continuare."));
    said->setObjectName(QStringLiteral("lblBlocco"));
    m_userName = new QLineEdit(userName);
    m_userName->setObjectName(QStringLiteral("txtUserName"));
    m_userName->setReadOnly(true);
    m_password = passwordBox(QStringLiteral("txtPassword"));
    auto *form = new QFormLayout;
    auto *userLabel = new QLabel(QStringLiteral("Nome utente:"));
    auto *passwordLabel = new QLabel(QStringLiteral("&Password:"));
    passwordLabel->setBuddy(m_password);
    form->addRow(userLabel, m_userName);
    form->addRow(passwordLabel, m_password);
    auto *ok = new QPushButton(QStringLiteral("OK"));
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &frmBlocco::accept);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(said);
    layout->addLayout(form);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_password->setFocus();
}

void frmBlocco::accept()
{
    const Connection db;
    const Users::Attempt attempt = Users::logIn(db, m_userName->text(), m_password->text());
    switch (attempt.outcome) {
    case Users::Attempt::Accepted:
        m_password->clear();
        QDialog::accept();
        return;
    case Users::Attempt::LockedOut:
        Messages::notice(Users::lockOutText(attempt.minutesLeft), QStringLiteral("Accesso"));
        break;
    case Users::Attempt::Refused:
        Messages::notice(QStringLiteral("Password non valida. Riprovare."),
                         QStringLiteral("Accesso"));
        break;
    case Users::Attempt::Unreadable:
        break; // the database's own message has been shown
    }
    m_password->setFocus();
    m_password->selectAll();
}

void frmBlocco::reject()
{
    // Esc leaves the program locked.
}
