#include "shell/Utenti.h"

#include "core/People.h"
#include "core/db/Database.h"
#include "shell/IdleLock.h"
#include "ui/Form.h"
#include "ui/Messages.h"
#include "ui/ResultList.h"
#include "ui/Validation.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using Form::Kind;
using Validation::Beep;

namespace {

QStringList roleNames()
{
    QStringList names;
    for (const Role role : People::roles())
        names << People::roleName(role);
    return names;
}

} // namespace

Utenti::Utenti() : Screen(QStringLiteral("Utenti"), QStringLiteral("Utenti"))
{
    Form::Builder form(this);
    auto *listBox = new QGroupBox(QStringLiteral("Utenti del programma"));
    auto *listLayout = new QVBoxLayout(listBox);
    m_list = new ResultList(QStringLiteral("ListView1"));
    m_list->setColumns({
        {QStringLiteral("Nome utente"), 1800},
        {QStringLiteral("Nome completo"), 2600},
        {QStringLiteral("Ruolo"), 1600},
        {QStringLiteral("Attivo"), 800},
        {QStringLiteral("Ultimo accesso"), 2000},
    });
    listLayout->addWidget(m_list);
    form.add(listBox);
    form.section(QStringLiteral("Utente"), {
                                               {"Nome utente", "Text1"},
                                               {"Nome completo", "Text2"},
                                               {"Ruolo", "Combo1", Kind::Combo,
                                                People::roleName(Role::Veterinarian), roleNames()},
                                               {"Password provvisoria", "Text3", Kind::Password},
                                           });
    form.section(QStringLiteral("Blocco per inattività"),
                 {{"Minuti senza uso prima del blocco (0 = mai)", "Text4"}});
    connect(form.button(QStringLiteral("Command1"), QStringLiteral("Aggiungi")),
            &QPushButton::clicked, this, &Utenti::add);
    connect(form.button(QStringLiteral("Command2"), QStringLiteral("Cambia ruolo")),
            &QPushButton::clicked, this, &Utenti::changeRole);
    connect(form.button(QStringLiteral("Command3"), QStringLiteral("Disattiva")),
            &QPushButton::clicked, this, [this] { setActive(false); });
    connect(form.button(QStringLiteral("Command4"), QStringLiteral("Riattiva")),
            &QPushButton::clicked, this, [this] { setActive(true); });
    connect(form.button(QStringLiteral("Command5"), QStringLiteral("Password provvisoria")),
            &QPushButton::clicked, this, &Utenti::setTemporaryPassword);
    connect(form.button(QStringLiteral("Command7"), QStringLiteral("Salva blocco")),
            &QPushButton::clicked, this, &Utenti::saveIdleLock);
    connect(form.button(QStringLiteral("Command6"), QStringLiteral("Esci")), &QPushButton::clicked,
            this, &QWidget::close);
    m_userName = control<QLineEdit>(QStringLiteral("Text1"));
    m_fullName = control<QLineEdit>(QStringLiteral("Text2"));
    m_role = control<QComboBox>(QStringLiteral("Combo1"));
    m_password = control<QLineEdit>(QStringLiteral("Text3"));
    m_idleMinutes = control<QLineEdit>(QStringLiteral("Text4"));
    const Connection db;
    const int minutes = Users::idleLockMinutes(db);
    if (minutes >= 0)
        m_idleMinutes->setText(QString::number(minutes));
    refresh();
}

void Utenti::saveIdleLock()
{
    bool isNumber = false;
    const int minutes = m_idleMinutes->text().trimmed().toInt(&isNumber);
    if (!isNumber || minutes < 0 || minutes > 999) {
        Messages::error(QStringLiteral("Inserire i minuti, da 0 (mai) a 999."));
        m_idleMinutes->setFocus(Qt::OtherFocusReason);
        m_idleMinutes->selectAll();
        return;
    }
    const Connection db;
    report(Users::setIdleLockMinutes(db, minutes), QStringLiteral("Aggiornamento effettuato"));
}

void Utenti::refresh()
{
    // The lock follows the people and the clinic's choice.
    if (IdleLock *lock = IdleLock::instance())
        lock->start();
    const Connection db;
    m_users = Users::all(db);
    std::vector<QStringList> rows;
    for (const UserRow &user : m_users)
        rows.push_back({user.userName, user.fullName, People::roleName(user.role),
                        user.active ? QStringLiteral("Sì") : QStringLiteral("No"), user.lastLogin});
    // The list shows the last row given first: by name, from the top.
    std::reverse(rows.begin(), rows.end());
    m_list->showRows(std::move(rows));
}

const UserRow *Utenti::selected()
{
    const int index = m_list->selectedArrivalIndex();
    if (index < 0 || index >= static_cast<int>(m_users.size())) {
        Messages::error(QStringLiteral("Selezionare un utente nell'elenco."));
        return nullptr;
    }
    // The rows were given in reverse.
    return &m_users[m_users.size() - 1 - static_cast<size_t>(index)];
}

bool Utenti::report(Users::Change change, const QString &done)
{
    switch (change) {
    case Users::Change::Done:
        refresh();
        Messages::confirmation(done);
        return true;
    case Users::Change::NameTaken:
        Messages::error(QStringLiteral("Esiste già un utente con questo nome."));
        break;
    case Users::Change::LastAdmin:
        Messages::error(QStringLiteral("Deve restare almeno un Amministratore attivo: l'ultimo "
                                       "non si può disattivare né cambiare di ruolo."));
        break;
    case Users::Change::Missing:
        Messages::error(QStringLiteral("L'utente non è più nel database."));
        refresh();
        break;
    case Users::Change::Refused:
    case Users::Change::Failed:
        break; // already said
    }
    return false;
}

void Utenti::add()
{
    if (!Validation::require({{m_userName, QStringLiteral("Inserire il Nome utente")},
                              {m_password, QStringLiteral("Inserire la password provvisoria")}},
                             Beep::No))
        return;
    const Role role = People::roleNamed(m_role->currentText()).value_or(Role::Secretary);
    const Connection db;
    if (report(Users::add(db, m_userName->text().trimmed(), m_fullName->text().trimmed(), role,
                          m_password->text()),
               QStringLiteral("Inserimento effettuato"))) {
        m_userName->clear();
        m_fullName->clear();
        m_password->clear();
    }
}

void Utenti::changeRole()
{
    const UserRow *user = selected();
    if (!user)
        return;
    const Role role = People::roleNamed(m_role->currentText()).value_or(Role::Secretary);
    const Connection db;
    report(Users::setRole(db, user->code, role), QStringLiteral("Aggiornamento effettuato"));
}

void Utenti::setActive(bool active)
{
    const UserRow *user = selected();
    if (!user)
        return;
    const Connection db;
    report(Users::setActive(db, user->code, active), QStringLiteral("Aggiornamento effettuato"));
}

void Utenti::setTemporaryPassword()
{
    const UserRow *user = selected();
    if (!user)
        return;
    if (!Validation::require(m_password, QStringLiteral("Inserire la password provvisoria"),
                             Beep::No))
        return;
    const Connection db;
    if (report(Users::setTemporaryPassword(db, user->code, m_password->text()),
               QStringLiteral("Aggiornamento effettuato")))
        m_password->clear();
}
