#include "shell/RegistroAttivita.h"

#include "core/Clock.h"
#include "core/Rights.h"
#include "core/ShortDate.h"
#include "core/db/Schema.h"
#include "core/stores/Trail.h"
#include "core/stores/Users.h"
#include "ui/Form.h"
#include "ui/Messages.h"
#include "ui/ResultList.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The choices of a filter: the first, empty, stands for any.
QStringList anyAnd(QStringList entries)
{
    entries.prepend(QString());
    return entries;
}

QStringList userNames(const Connection &db)
{
    // The command line's actions are the computer's user's.
    QStringList names;
    for (const UserRow &user : Users::all(db))
        names << user.userName;
    if (!names.contains(People::systemUserName()))
        names << People::systemUserName();
    return names;
}

QStringList tableNames()
{
    QStringList names;
    for (const Schema::Table &table : Schema::declaredTables())
        names << table.name;
    names.sort();
    return names;
}

} // namespace

RegistroAttivita::RegistroAttivita()
    : Screen(QStringLiteral("RegistroAttivita"), QStringLiteral("Registro attività"))
{
    using Form::Kind;
    Form::Builder form(this);
    const QDate today = Clock::today();
    form.section(QStringLiteral("Periodo"),
                 {
                     {"Dal", "Text1", Kind::Line, ShortDate::format(today.addDays(-30))},
                     {"Al", "Text2", Kind::Line, Form::Today},
                 },
                 2);
    form.section(QStringLiteral("Filtri"),
                 {
                     {"Persona", "Combo1", Kind::Combo, QString(), anyAnd(userNames(m_db))},
                     {"Azione", "Combo2", Kind::Combo, QString(), anyAnd(Trail::kindNames())},
                     {"Tabella", "Combo3", Kind::Combo, QString(), anyAnd(tableNames())},
                 },
                 3);

    auto *listBox = new QGroupBox(QStringLiteral("Eventi"));
    auto *listLayout = new QVBoxLayout(listBox);
    m_events = new ResultList(QStringLiteral("ListView1"));
    m_events->setColumns({
        {QStringLiteral("Quando"), 1900},
        {QStringLiteral("Chi"), 1200},
        {QStringLiteral("Postazione"), 1300},
        {QStringLiteral("Azione"), 1400},
        {QStringLiteral("Tabella"), 1300},
        {QStringLiteral("Chiave"), 900},
        {QStringLiteral("Prima"), 2400},
        {QStringLiteral("Dopo"), 2400},
    });
    listLayout->addWidget(m_events);
    m_found = new QLabel;
    m_found->setObjectName(QStringLiteral("Label1"));
    listLayout->addWidget(m_found);
    form.add(listBox);

    connect(form.button(QStringLiteral("Command1"), QStringLiteral("Cerca"), Form::Role::Search),
            &QPushButton::clicked, this, &RegistroAttivita::search);
    connect(form.button(QStringLiteral("Command2"), QStringLiteral("Esci")), &QPushButton::clicked,
            this, &QWidget::close);

    m_from = control<QLineEdit>(QStringLiteral("Text1"));
    m_to = control<QLineEdit>(QStringLiteral("Text2"));
    m_who = control<QComboBox>(QStringLiteral("Combo1"));
    m_kind = control<QComboBox>(QStringLiteral("Combo2"));
    m_table = control<QComboBox>(QStringLiteral("Combo3"));
    resize(
        ResultList::twipsToPixels(1900 + 1200 + 1300 + 1400 + 1300 + 900 + 2400 + 2400 + 600, this),
        560);
}

void RegistroAttivita::search()
{
    const std::optional<QDate> from = ShortDate::day(m_from->text());
    if (!from) {
        Messages::error(QStringLiteral("Data iniziale non valida"));
        m_from->setFocus();
        return;
    }
    const std::optional<QDate> to = ShortDate::day(m_to->text());
    if (!to) {
        Messages::error(QStringLiteral("Data finale non valida"));
        m_to->setFocus();
        return;
    }
    if (!Rights::check(Rights::Action::Users))
        return;
    std::unique_ptr<ListRows> events = Trail::list(
        {*from, *to, m_who->currentText(), m_kind->currentText(), m_table->currentText()});
    if (!events) {
        m_events->clear();
        m_found->clear();
        return;
    }
    const qsizetype found = m_events->showRows(std::move(events));
    m_found->setText(QStringLiteral("Eventi trovati: %1").arg(found));
    if (found == 0)
        Messages::notice(QStringLiteral("Nessun evento trovato"));
}
