/*
 * Edits the mail settings of the recalls. The constructor fills the form from
 * RecallNotices::mailSettings(); save() reads the stored settings again, lays the boxes over them
 * and writes the result back. The boxes are found by object name, so a name in the section tables
 * must match the one asked for in save().
 */
#include "agenda/PostaRichiami.h"

#include "core/stores/RecallNotices.h"
#include "ui/Form.h"
#include "ui/Messages.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using Form::Kind;

PostaRichiami::PostaRichiami()
    : Screen(QStringLiteral("PostaRichiami"), QStringLiteral("Posta per i Richiami"))
{
    const MailSettings settings = RecallNotices::mailSettings();
    Form::Builder form(this);
    form.section(QStringLiteral("Server di Posta dello Studio"),
                 {
                     {"Server", "Text1", Kind::Line, settings.server},
                     {"Porta", "Text2", Kind::Line, QString::number(settings.port)},
                     {"Sicurezza",
                      "Combo1",
                      Kind::Combo,
                      settings.security == MailSettings::Security::Ssl ? "SSL" : "STARTTLS",
                      {"STARTTLS", "SSL"}},
                     {"Utente", "Text3", Kind::Line, settings.user},
                     {"Password", "Text4", Kind::Password},
                     {"Mittente", "Text5", Kind::Line, settings.sender},
                     {"Nome dello Studio", "Text6", Kind::Line, settings.clinic},
                 },
                 2);
    form.section(QStringLiteral("Messaggio"),
                 {
                     {"Oggetto", "Text7", Kind::Line, settings.subject},
                     {"Testo", "Text8", Kind::Multi},
                 });
    auto *help = new QLabel(QStringLiteral(
        "Segnaposto: {cliente} {animale} {tipo} {descrizione} {scadenza} {elenco} {studio}"));
    help->setObjectName(QStringLiteral("Label1"));
    form.add(help);
    // The field table gives this box no starting value, so the stored text is put in here.
    control<QPlainTextEdit>(QStringLiteral("Text8"))->setPlainText(settings.text);
    if (!settings.password.isEmpty())
        control<QLineEdit>(QStringLiteral("Text4"))
            ->setPlaceholderText(QStringLiteral("(salvata: lasciare vuoto per non cambiarla)"));

    connect(form.button(QStringLiteral("Command1"), QStringLiteral("Salva")), &QPushButton::clicked,
            this, &PostaRichiami::save);
    connect(form.button(QStringLiteral("Command2"), QStringLiteral("Esci")), &QPushButton::clicked,
            this, &QWidget::close);
}

void PostaRichiami::save()
{
    // Starts from the stored settings rather than from empty ones: a password box left blank then
    // keeps its old value.
    MailSettings settings = RecallNotices::mailSettings();
    const auto text = [this](const char *name) {
        return control<QLineEdit>(QString::fromLatin1(name))->text().trimmed();
    };
    bool number = false;
    const int port = text("Text2").toInt(&number);
    // toInt() clears the flag for a blank box or for letters; "0" and "65536" do parse, and the
    // range check stops them. Nothing has been changed or written yet at this point.
    if (!number || port <= 0 || port > 65535) {
        Messages::error(QStringLiteral("Porta non valida: un numero da 1 a 65535 (di solito 587 "
                                       "per STARTTLS, 465 per SSL)"));
        control<QLineEdit>(QStringLiteral("Text2"))->setFocus(Qt::OtherFocusReason);
        return;
    }
    settings.server = text("Text1");
    settings.port = port;
    settings.security =
        control<QComboBox>(QStringLiteral("Combo1"))->currentText() == QLatin1String("SSL")
            ? MailSettings::Security::Ssl
            : MailSettings::Security::StartTls;
    settings.user = text("Text3");
    auto *password = control<QLineEdit>(QStringLiteral("Text4"));
    // Taken as typed, without the trimming that text() applies to the other boxes, because a space
    // can be part of a password.
    if (!password->text().isEmpty())
        settings.password = password->text();
    settings.sender = text("Text5");
    settings.clinic = text("Text6");
    settings.subject = control<QLineEdit>(QStringLiteral("Text7"))->text();
    settings.text = control<QPlainTextEdit>(QStringLiteral("Text8"))->toPlainText();
    switch (RecallNotices::saveMailSettings(settings)) {
    case RecallNotices::MailSaved::Saved:
        break;
    // This screen adds no message of its own here; the boxes keep what was typed, for another try.
    case RecallNotices::MailSaved::DatabaseFailed:
        return;
    case RecallNotices::MailSaved::SettingsFailed:
        Messages::error(QStringLiteral("Le impostazioni non sono state salvate: il file delle "
                                       "impostazioni non si può scrivere"));
        return;
    }
    // Emptied after the save, so that the typed password does not stay in the box and the next
    // save leaves the stored one alone.
    password->clear();
    if (!settings.password.isEmpty())
        password->setPlaceholderText(QStringLiteral("(salvata: lasciare vuoto per non cambiarla)"));
    Messages::confirmation(QStringLiteral("Aggiornamento effettuato"));
}
