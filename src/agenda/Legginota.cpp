/*
 * Shows agenda notes in a table, either those of one day or the whole archive. The constructor
 * builds the form and keeps pointers to its controls; the list button then runs list(), which
 * checks the date, picks one of two queries and hands the row source it gets to the table.
 */
#include "agenda/Legginota.h"

#include "core/ShortDate.h"
#include "core/stores/Notes.h"
#include "ui/Form.h"
#include "ui/Messages.h"
#include "ui/ResultList.h"
#include "ui/Validation.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using Form::Kind;
using Validation::Beep;

Legginota::Legginota()
    : Screen(QStringLiteral("Legginota"), QStringLiteral("Elenco Note in Agenda alla Data"))
{
    Form::Builder form(this);
    form.section(QStringLiteral("Criterio di Selezione per Lista Note"),
                 {
                     {"Data di Riferimento", "Text1", Kind::Line, Form::Today},
                     {"Tutte le note in archivio", "Check1", Kind::Check},
                 });

    auto *listBox = new QGroupBox(QStringLiteral("Lista Note"));
    auto *listLayout = new QVBoxLayout(listBox);
    m_notes = new ResultList(QStringLiteral("ListView1"));
    m_notes->setColumns({
        {QStringLiteral("Codice Nota"), 1500},
        {QStringLiteral("Tipo Nota"), 1400},
        {QStringLiteral("Data Inserimento nota"), 1900},
        {QStringLiteral("Nota"), 4100},
    });
    listLayout->addWidget(m_notes);
    form.add(listBox);

    connect(form.button(QStringLiteral("Command1"), QStringLiteral("Lista Note")),
            &QPushButton::clicked, this, &Legginota::list);
    connect(form.button(QStringLiteral("Command3"), QStringLiteral("Esci")), &QPushButton::clicked,
            this, &QWidget::close);

    m_date = control<QLineEdit>(QStringLiteral("Text1"));
    m_all = control<QCheckBox>(QStringLiteral("Check1"));
    // The four columns take 1500 + 1400 + 1900 + 4100 = 8900 twips and 1000 more are left around
    // them; a column width changed above has to be changed here too. The height of 450 is passed
    // unconverted.
    resize(ResultList::twipsToPixels(1500 + 1400 + 1900 + 4100 + 1000, this), 450);
}

void Legginota::list()
{
    m_notes->clear();
    // The date box must pass this check even with the archive box ticked; the tick only skips the
    // parsing.
    if (!Validation::require(m_date, QStringLiteral("Inserire Data Riferimento"), Beep::No))
        return;
    // A day is looked for in the form the notes are kept in, whichever form was typed.
    std::optional<QString> day;
    if (!m_all->isChecked()) {
        day = ShortDate::parse(m_date->text());
        if (!day) {
            Messages::error(ShortDate::invalidText(QStringLiteral("Data di Riferimento")));
            m_date->setFocus(Qt::OtherFocusReason);
            m_date->selectAll();
            return;
        }
        m_date->setText(*day);
    }
    // The notes are read in the order they were written; the list shows the last one first.
    std::unique_ptr<ListRows> notes = day ? Notes::ofDayRows(*day) : Notes::allRows();
    // No row source ends the search without a message here, unlike a source with zero rows, which
    // gets the notice below.
    if (!notes)
        return;
    if (m_notes->showRows(std::move(notes)) == 0)
        Messages::notice(QStringLiteral("Nessuna Nota trovata"));
}
