#include "shell/frmLogin.h"

#include "core/People.h"
#include "core/db/Database.h"
#include "core/stores/Users.h"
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

QLineEdit *passwordBox(const QString &name)
{
    auto *box = new QLineEdit;
    box->setObjectName(name);
    box->setEchoMode(QLineEdit::Password);
    // 42 is the character code of "*", shown in place of the style's own password mark.
    box->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    return box;
}

frmLogin::frmLogin(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("Accesso a Zampalog"));

    m_userName = new QLineEdit;
    m_userName->setObjectName(QStringLiteral("txtUserName"));
    m_password = passwordBox(QStringLiteral("txtPassword"));

    m_form = new QFormLayout;
    auto *userLabel = new QLabel(QStringLiteral("&Nome utente:"));
    userLabel->setBuddy(m_userName);
    auto *passwordLabel = new QLabel(QStringLiteral("&Password:"));
    passwordLabel->setBuddy(m_password);
    m_form->addRow(userLabel, m_userName);
    m_form->addRow(passwordLabel, m_password);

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
    m_layout = new QVBoxLayout(this);
    m_layout->addLayout(m_form);
    m_layout->addLayout(buttons);
    // Wide enough for the whole title: the window manager cuts a title it has no room for.
    m_layout->addItem(new QSpacerItem(Messages::titleWidth(*this), 0, QSizePolicy::Minimum,
                                      QSizePolicy::Minimum));
    m_layout->setSizeConstraint(QLayout::SetFixedSize);

    QString reason;
    const Credentials::Window window = Credentials::window(&reason);
    present(window, reason);

    if (const QScreen *screen = this->screen()) {
        adjustSize();
        move(screen->availableGeometry().center() - rect().center());
    }
}

void frmLogin::present(Credentials::Window window, const QString &reason)
{
    m_window = window;
    if (window == Credentials::Window::Unreachable) {
        if (!m_unreachable) {
            m_unreachable = new QLabel;
            m_unreachable->setObjectName(QStringLiteral("lblDatabase"));
            m_unreachable->setWordWrap(true);
            m_retry = new QPushButton(QStringLiteral("&Riprova"));
            m_retry->setObjectName(QStringLiteral("cmdRetry"));
            m_retry->setAutoDefault(false);
            connect(m_retry, &QPushButton::clicked, this, &frmLogin::retry);
            m_layout->insertWidget(0, m_unreachable);
            m_layout->insertWidget(1, m_retry, 0, Qt::AlignLeft);
        }
        QString text = QStringLiteral("Il database non risponde: l'accesso non si può verificare. "
                                      "Premere \"Riprova\" quando il database è di nuovo "
                                      "raggiungibile.");
        if (!reason.isEmpty())
            text += QLatin1Char('\n') + reason;
        m_unreachable->setText(text);
        m_unreachable->setMaximumWidth(qMax(width(), 420));
    } else if (m_unreachable) {
        m_unreachable->hide();
        m_retry->hide();
    }
    if (window == Credentials::Window::FirstStart && !m_repeat) {
        m_repeat = passwordBox(QStringLiteral("txtRepeatPassword"));
        auto *repeatLabel = new QLabel(QStringLiteral("&Ripeti password:"));
        repeatLabel->setBuddy(m_repeat);
        m_form->addRow(repeatLabel, m_repeat);
        // One line, so that the dialog keeps its width.
        m_firstStart = new QLabel(
            QStringLiteral("Primo avvio: scegliere il nome utente e la password di accesso."));
        m_firstStart->setObjectName(QStringLiteral("lblFirstStart"));
        m_firstStart->setWordWrap(false);
        m_layout->insertWidget(0, m_firstStart);
    }
}

void frmLogin::retry()
{
    QString reason;
    present(Credentials::window(&reason), reason);
    if (m_window == Credentials::Window::Unreachable)
        return;
    (m_window == Credentials::Window::FirstStart ? m_userName : m_password)->setFocus();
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
    People::setCurrent({m_userName->text(), m_userName->text(), Role::Administrator});
    return true;
}

bool frmLogin::logIn()
{
    const Users::Attempt attempt = Credentials::attempt(m_userName->text(), m_password->text());
    switch (attempt.outcome) {
    case Users::Attempt::Accepted:
        if (attempt.mustChangePassword)
            return changeTemporaryPassword(attempt);
        People::setCurrent(attempt.person);
        return true;
    case Users::Attempt::Unreadable:
        // The database's own message has been shown; the login waits for it.
        present(Credentials::Window::Unreachable, QString());
        return false;
    case Users::Attempt::LockedOut:
        Messages::notice(Users::lockOutText(attempt.minutesLeft), QStringLiteral("Accesso"));
        break;
    case Users::Attempt::Refused:
        Messages::notice(QStringLiteral("Password non valida. Riprovare."),
                         QStringLiteral("Accesso"));
        break;
    }
    m_password->setFocus();
    m_password->selectAll();
    return false;
}

void frmLogin::askForANewPassword()
{
    auto *said = new QLabel(QStringLiteral("Password provvisoria: sceglierne una nuova."));
    said->setObjectName(QStringLiteral("lblNewPassword"));
    m_newPassword = passwordBox(QStringLiteral("txtNewPassword"));
    m_repeatNew = passwordBox(QStringLiteral("txtRepeatNewPassword"));
    auto *newLabel = new QLabel(QStringLiteral("Nuo&va password:"));
    newLabel->setBuddy(m_newPassword);
    auto *repeatLabel = new QLabel(QStringLiteral("Ripe&ti nuova password:"));
    repeatLabel->setBuddy(m_repeatNew);
    m_form->addRow(said);
    m_form->addRow(newLabel, m_newPassword);
    m_form->addRow(repeatLabel, m_repeatNew);
    m_userName->setReadOnly(true);
    m_password->setReadOnly(true);
}

bool frmLogin::changeTemporaryPassword(const Users::Attempt &attempt)
{
    if (!m_newPassword) {
        askForANewPassword();
        m_newPassword->setFocus();
        return false;
    }
    if (m_newPassword->text().isEmpty()) {
        Messages::notice(QStringLiteral("Inserire la nuova password."), QStringLiteral("Accesso"));
        m_newPassword->setFocus();
        return false;
    }
    if (m_newPassword->text() != m_repeatNew->text()) {
        Messages::notice(QStringLiteral("Le due password non coincidono. Riprovare."),
                         QStringLiteral("Accesso"));
        m_repeatNew->setFocus();
        m_repeatNew->selectAll();
        return false;
    }
    if (m_newPassword->text() == m_password->text()) {
        Messages::notice(QStringLiteral("La nuova password deve essere diversa da quella "
                                        "provvisoria."),
                         QStringLiteral("Accesso"));
        m_newPassword->setFocus();
        m_newPassword->selectAll();
        return false;
    }
    const Connection db;
    if (Users::changePassword(db, m_userName->text(), m_password->text(), m_newPassword->text()) !=
        Users::Change::Done) {
        Messages::error(QStringLiteral("Impossibile salvare la nuova password."));
        return false;
    }
    People::setCurrent(attempt.person);
    return true;
}

void frmLogin::accept()
{
    if (m_window == Credentials::Window::Unreachable) {
        retry();
        // A first start asks for the password twice: the user sees the new box first.
        if (m_window != Credentials::Window::Login)
            return;
    }
    const bool accepted = isChoosingCredentials() ? chooseCredentials() : logIn();
    if (!accepted)
        return;
    m_loginSucceeded = true;
    QDialog::accept();
}

// Esc and the window's close button also end here, through QDialog.
void frmLogin::reject()
{
    m_loginSucceeded = false;
    QDialog::reject();
}
