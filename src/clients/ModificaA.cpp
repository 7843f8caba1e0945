#include "clients/ModificaA.h"

#include "ui/Messages.h"
#include "core/Surname.h"

#include <QLineEdit>
#include <QPushButton>

ModificaA::ModificaA()
    : ClientPanel(QStringLiteral("ModificaA"), QStringLiteral("Modifica Soggetto"),
                  Detail::Editable)
{
    connect(m_form.button(QStringLiteral("Command4"), QStringLiteral("Modifica")),
            &QPushButton::clicked, this, &ModificaA::modify);
    connect(m_form.button(QStringLiteral("Command2"), QStringLiteral("Esci")),
            &QPushButton::clicked, this, &QWidget::close);
}

void ModificaA::modify()
{
    if (!m_shownClient) {
        reportNoSelection();
        return;
    }
    QStringList assignments;
    for (const Sections::BoxColumn &box : detailBoxes())
        assignments << QStringLiteral("%1 = :%1").arg(QString::fromLatin1(box.column));
    Query update(m_db, QStringLiteral("UPDATE Anagrafica SET %1 WHERE Codice_cliente = :code")
                           .arg(assignments.join(QStringLiteral(", "))));
    for (const Sections::BoxColumn &box : detailBoxes()) {
        const QString column = QString::fromLatin1(box.column);
        QString text = control<QLineEdit>(QString::fromLatin1(box.box))->text();
        if (column == QLatin1String("cognome"))
            text = Surname::toStorage(text);
        update.bind(QLatin1Char(':') + column, text);
    }
    update.bind(QStringLiteral(":code"), *m_shownClient);
    if (!update.exec())
        return;
    if (update.numRowsAffected() == 0) {
        reportMissingClient();
        return;
    }
    Messages::confirmation(QStringLiteral("Aggiornamento effettuato"));
}
