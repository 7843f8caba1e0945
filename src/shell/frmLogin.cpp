#include "shell/frmLogin.h"

#include "shell/Credentials.h"
#include "ui/Messages.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

QLineEdit *passwordBox(const QString &name)
{
    auto *box = new QLineEdit;
    box->setObjectName(name);
    box->setEchoMode(QLineEdit::Password);
    box->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    return box;
}

} // namespace

frmLogin::frmLogin(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      m_choosing(!Credentials::isConfigured())
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("Accesso a Zampalog"));

    m_userName = new QLineEdit;
    m_userName->setObjectName(QStringLiteral("txtUserName"));
    m_password = passwordBox(QStringLiteral("txtPassword"));

    auto *form = new QFormLayout;
    auto *userLabel = new QLabel(QStringLiteral("&Nome utente:"));
    userLabel->setBuddy(m_userName);
    auto *passwordLabel = new QLabel(QStringLiteral("&Password:"));
    passwordLabel->setBuddy(m_password);
    form->addRow(userLabel, m_userName);
    form->addRow(passwordLabel, m_password);
    if (m_choosing) {
        m_repeat = passwordBox(QStringLiteral("txtRepeatPassword"));
        auto *repeatLabel = new QLabel(QStringLiteral("&Ripeti password:"));
        repeatLabel->setBuddy(m_repeat);
        form->addRow(repeatLabel, m_repeat);
    }

    auto *ok = new QPushButton(QStringLiteral("OK"));
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Annulla"));
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    cancel->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &frmLogin::accept);
    connect(cancel, &QPushButton::clicked, this, &frmLogin::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    if (m_choosing) {
        // One line, so that the dialog keeps its width.
        auto *firstStart = new QLabel(
            QStringLiteral("Primo avvio: scegliere il nome utente e la password di accesso."));
        firstStart->setObjectName(QStringLiteral("lblFirstStart"));
        firstStart->setWordWrap(false);
        layout->addWidget(firstStart);
    }
    layout->addLayout(form);
    layout->addLayout(buttons);
    // Wide enough for the whole title: the window manager cuts a title it has no room for.
    layout->addItem(new QSpacerItem(Messages::titleWidth(*this), 0, QSizePolicy::Minimum,
                                    QSizePolicy::Minimum));
    layout->setSizeConstraint(QLayout::SetFixedSize);

    if (const QScreen *screen = this->screen()) {
        adjustSize();
        move(screen->availableGeometry().center() - rect().center());
    }
}

bool frmLogin::chooseCredentials()
{
    if (m_userName->text().trimmed().isEmpty()) {
        Messages::notice(QStringLiteral("Inserire il Nome utente."), QStringLiteral("Accesso"));
        m_userName->setFocus();
        return false;
    }
    if (m_password->text().isEmpty()) {
        Messages::notice(QStringLiteral("Inserire la Password."), QStringLiteral("Accesso"));
        m_password->setFocus();
        return false;
    }
    if (m_password->text() != m_repeat->text()) {
        Messages::notice(QStringLiteral("Le due password non coincidono. Riprovare."),
                         QStringLiteral("Accesso"));
        m_repeat->setFocus();
        m_repeat->selectAll();
        return false;
    }
    if (!Credentials::set(m_userName->text(), m_password->text())) {
        Messages::error(QStringLiteral("Impossibile salvare le credenziali di accesso."));
        return false;
    }
    return true;
}

void frmLogin::accept()
{
    const bool accepted = m_choosing ? chooseCredentials()
                                     : Credentials::check(m_userName->text(), m_password->text());
    if (!accepted) {
        if (!m_choosing) {
            Messages::notice(QStringLiteral("Password non valida. Riprovare."),
                             QStringLiteral("Accesso"));
            m_password->setFocus();
            m_password->selectAll();
        }
        return;
    }
    m_loginSucceeded = true;
    QDialog::accept();
}

void frmLogin::reject()
{
    m_loginSucceeded = false;
    QDialog::reject();
}
