#include "agenda/InserisciNota.h"

#include "core/ShortDate.h"
#include "core/stores/Notes.h"
#include "ui/BoxText.h"
#include "ui/Form.h"
#include "ui/Messages.h"
#include "ui/Validation.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using Form::Kind;
using Validation::Beep;

InserisciNota::InserisciNota(const QString &day)
    : Screen(QStringLiteral("InserisciNota"), QStringLiteral("Inserisci Nota del Giorno"))
{
    // Typed data is saved here: closing with some not saved asks first.
    askBeforeDroppingInput();
    Form::Builder form(this);
    form.fields({
        {"Data Selezionata", "Text1"},
        {"Tipologia Nota", "Combo1", Kind::Combo, "Vaccino", {"Vaccino", "Appuntamento", "Altro"}},
    });
    m_text = Form::multiLineBox();
    m_text->setObjectName(QStringLiteral("Text2"));
    m_text->setTabChangesFocus(true);
    form.add(m_text);

    connect(form.button(QStringLiteral("Command1"), QStringLiteral("Salva")), &QPushButton::clicked,
            this, &InserisciNota::save);
    connect(form.button(QStringLiteral("Command2"), QStringLiteral("Esci")), &QPushButton::clicked,
            this, &QWidget::close);

    m_date = control<QLineEdit>(QStringLiteral("Text1"));
    m_type = control<QComboBox>(QStringLiteral("Combo1"));

    m_date->setText(day);
    // The note is what the user types first: the date stays as the calendar gave it.
    m_text->setFocus(Qt::OtherFocusReason);
}

void InserisciNota::save()
{
    if (!Validation::require({{m_date, QStringLiteral("Inserire data di Riferimento")},
                              {m_text, QStringLiteral("Inserire la nota")}},
                             Beep::No))
        return;
    // A note is kept under its day in the program's form, whichever form was typed.
    const std::optional<QString> day = ShortDate::parse(m_date->text());
    if (!day) {
        Messages::error(ShortDate::invalidText(QStringLiteral("Data Selezionata")));
        m_date->setFocus(Qt::OtherFocusReason);
        m_date->selectAll();
        return;
    }
    m_date->setText(*day);
    const Connection fresh;
    if (Notes::insert(fresh, {0, m_type->currentText(), *day, m_text->toPlainText()}) < 0)
        return;
    inputSaved();
    Messages::confirmation(QStringLiteral("Inserimento effettuato"));
}
