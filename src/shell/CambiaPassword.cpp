/*
 * Lets the person logged in replace their own password through a form of three password boxes.
 * Saving first checks the boxes among themselves, then hands the old and new passwords to
 * Users::changePassword, whose answer chooses the message and where the cursor goes. Only a
 * successful change empties the boxes.
 */
#include "shell/CambiaPassword.h"

#include "core/People.h"
#include "core/db/Database.h"
#include "core/stores/Users.h"
#include "ui/Form.h"
#include "ui/Messages.h"
#include "ui/Validation.h"

#include <QLineEdit>
#include <QPushButton>

using Form::Kind;
using Validation::Beep;

CambiaPassword::CambiaPassword()
    : Screen(QStringLiteral("CambiaPassword"), QStringLiteral("Cambia password"))
{
    askBeforeDroppingInput();
    Form::Builder form(this);
    form.fields({
        {"Password attuale", "Text1", Kind::Password},
        {"Nuova password", "Text2", Kind::Password},
        {"Ripeti nuova password", "Text3", Kind::Password},
    });
    connect(form.button(QStringLiteral("Command1"), QStringLiteral("Salva")), &QPushButton::clicked,
            this, &CambiaPassword::save);
    connect(form.button(QStringLiteral("Command2"), QStringLiteral("Esci")), &QPushButton::clicked,
            this, &QWidget::close);
    // The boxes are looked up by the names given to form.fields above, so the names must match and
    // the fields must be made first.
    m_old = control<QLineEdit>(QStringLiteral("Text1"));
    m_new = control<QLineEdit>(QStringLiteral("Text2"));
    m_repeat = control<QLineEdit>(QStringLiteral("Text3"));
}

void CambiaPassword::save()
{
    if (!Validation::require({{m_old, QStringLiteral("Inserire la password attuale")},
                              {m_new, QStringLiteral("Inserire la nuova password")},
                              {m_repeat, QStringLiteral("Ripetere la nuova password")}},
                             Beep::No))
        return;
    // The comparison is exact, letter case included: "Gatto1" and "gatto1" are refused before the
    // database is opened. The repeated password is left selected, so typing replaces it.
    if (m_new->text() != m_repeat->text()) {
        Messages::error(QStringLiteral("Le due password non coincidono. Riprovare."));
        m_repeat->setFocus(Qt::OtherFocusReason);
        m_repeat->selectAll();
        return;
    }
    // The name comes from the login and not from a box, so the form cannot be pointed at another
    // user.
    const QString userName = People::current().userName;
    const Connection db;
    switch (Users::changePassword(db, userName, m_old->text(), m_new->text())) {
    case Users::Change::Done:
        m_old->clear();
        m_new->clear();
        m_repeat->clear();
        inputSaved();
        Messages::confirmation(QStringLiteral("Aggiornamento effettuato"));
        return;
    case Users::Change::Refused:
        Messages::error(QStringLiteral("La password attuale non è valida."));
        m_old->setFocus(Qt::OtherFocusReason);
        m_old->selectAll();
        return;
    case Users::Change::Missing:
        Messages::error(
            QStringLiteral("L'utente %1 non è tra gli utenti del database.").arg(userName));
        return;
    case Users::Change::NameTaken:
    case Users::Change::LastAdmin:
    case Users::Change::Failed:
        return;
    }
}
