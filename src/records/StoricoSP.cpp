/*
 * Lists the cards of a patient found by name and shows the long texts of a chosen one. search()
 * copies the codes from the oldest card to the read-only boxes, hands the rows to the list, and
 * then showOwner() looks up the client by the code in its box. showDetail() works from the list
 * alone: it takes the card number of the selected line and reads that card from the database.
 */
#include "records/StoricoSP.h"

#include "core/stores/Clients.h"
#include "core/stores/RecordCards.h"
#include "records/BoldHeading.h"
#include "ui/BoxText.h"
#include "ui/Form.h"
#include "ui/Messages.h"
#include "ui/ResultList.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using Form::Kind;

StoricoSP::StoricoSP()
    : Screen(QStringLiteral("StoricoSP"), QStringLiteral("Storico Schede Paziente"))
{
    Form::Builder form(this);
    form.add(boldHeading(QStringLiteral("Dati Paziente")));
    QWidget *patient = form.fields({
        {"Nome Paziente", "Text7"},
        {"Codice Paziente", "Text8", Kind::ReadOnly},
        {"Cognome Cliente", "Text4", Kind::ReadOnly},
        {"Nome Cliente", "Text5", Kind::ReadOnly},
        {"Codice Cliente", "Text9", Kind::ReadOnly},
    });
    QPushButton *searchButton =
        Form::makeButton(QStringLiteral("Command3"), QStringLiteral("Ricerca Paziente"));
    // The cast is not checked at run time: it holds only while fields() lays its widget out on a
    // grid.
    static_cast<QGridLayout *>(patient->layout())->addWidget(searchButton, 0, 2);

    auto *listBox = new QGroupBox(QStringLiteral("Elenco Schede Paziente"));
    auto *listLayout = new QHBoxLayout(listBox);
    m_cards = new ResultList(QStringLiteral("ListView1"));
    // The card number must stay the first column, because showDetail() reads it from column 0 of
    // the selected line.
    m_cards->setColumns({
        {QStringLiteral("Nomeroscheda"), 2900},
        {QStringLiteral("Nome medico"), 2900},
        {QStringLiteral("Data"), 2400},
        {QStringLiteral("Mucose"), 2400},
        {QStringLiteral("Temperatura"), 2400},
        {QStringLiteral("Linfonodi"), 2400},
        {QStringLiteral("Stato Idratazione"), 2400},
        {QStringLiteral("Polso"), 2400},
        {QStringLiteral("Respiro"), 2400},
        {QStringLiteral("Auscultazione"), 2400},
        {QStringLiteral("Apparato Urogenitale"), 2400},
        {QStringLiteral("Muscolo Scheletrico"), 2400},
    });
    // The list takes the spare width, while the column beside it holds the button at the top.
    listLayout->addWidget(m_cards, 1);
    QPushButton *detailButton =
        Form::makeButton(QStringLiteral("Command1"), QStringLiteral("Dettaglio"));
    auto *detailColumn = new QVBoxLayout;
    detailColumn->addWidget(detailButton);
    detailColumn->addStretch();
    listLayout->addLayout(detailColumn);
    form.add(listBox);

    form.fields({
        {"Anamnesi Remota", "Text1", Kind::Multi},
        {"Anamnesi Recente", "Text2", Kind::Multi},
        {"Stato del sensorio", "Text3", Kind::Multi},
        {"Piano diagnostico", "Text14", Kind::Multi},
    });
    // The card's texts are read whole, over several lines.
    for (const char *name : {"Text1", "Text2", "Text3", "Text14"})
        control<QPlainTextEdit>(QString::fromLatin1(name))->setReadOnly(true);
    Form::showLines(this, {"Text1", "Text2", "Text3", "Text14"}, 3);

    connect(searchButton, &QPushButton::clicked, this, &StoricoSP::search);
    connect(detailButton, &QPushButton::clicked, this, &StoricoSP::showDetail);
    connect(form.button(QStringLiteral("Command2"), QStringLiteral("Esci")), &QPushButton::clicked,
            this, &QWidget::close);

    m_patientName = control<QLineEdit>(QStringLiteral("Text7"));
    m_patientCode = control<QLineEdit>(QStringLiteral("Text8"));
    m_surname = control<QLineEdit>(QStringLiteral("Text4"));
    m_firstName = control<QLineEdit>(QStringLiteral("Text5"));
    m_clientCode = control<QLineEdit>(QStringLiteral("Text9"));
    resize(900, 600);
}

void StoricoSP::search()
{
    // Clearing first means that a failed read leaves no lines of an earlier patient in the list.
    m_cards->clear();
    // Cards are read oldest first, so the newest stands at the top of the list.
    std::unique_ptr<ListRows> cards = RecordCards::ofPatientNamedRows(m_patientName->text());
    // A null pointer is not the same as no cards: it ends the search without a notice, while an
    // empty set of rows goes on to the message below.
    if (!cards)
        return;
    if (cards->size() > 0) {
        // The oldest card, on the bottom line, names the patient and the owner.
        const qsizetype oldest = cards->size() - 1;
        // The codes are read from the rows because the list has no column for them.
        m_patientCode->setText(cards->cell(oldest, RecordCards::PatientCodeColumn));
        m_patientName->setText(cards->cell(oldest, RecordCards::PatientNameColumn));
        m_clientCode->setText(cards->cell(oldest, RecordCards::ClientCodeColumn));
    }
    // The rows are moved into the list here, so their cells must be read before this line and
    // cards must not be used after it.
    const int found = m_cards->showRows(std::move(cards));
    if (found == 0) {
        Messages::notice(QStringLiteral("Nessuna Scheda Paziente trovata"));
        m_patientName->setFocus(Qt::OtherFocusReason);
        return;
    }
    // This needs the client code box filled from the rows above, so it comes last and only when
    // cards were found.
    showOwner();
}

void StoricoSP::showOwner()
{
    bool failed = false;
    // The failed flag separates a database error from a code without a client; only the second is
    // told to the user here.
    const std::optional<Client> owner = Clients::byCode(m_db, m_clientCode->text(), &failed);
    if (failed)
        return;
    if (owner) {
        // Shown as stored: the surname keeps its underscores.
        m_surname->setText(owner->surname);
        m_firstName->setText(owner->firstName);
        return;
    }
    // The owner of an earlier search must not stand beside this card's client code.
    m_surname->clear();
    m_firstName->clear();
    Messages::notice(QStringLiteral("Nessuna Cliente Trovato"));
    m_patientName->setFocus(Qt::OtherFocusReason);
}

void StoricoSP::showDetail()
{
    // A negative row means that no line is selected, which is also the case for an empty list.
    if (m_cards->selectedRow() < 0) {
        Messages::notice(QStringLiteral("Lista Scheda Pazienti non valorizzata"));
        m_patientName->setFocus(Qt::OtherFocusReason);
        return;
    }
    bool failed = false;
    // The list has no columns for the histories, the sensorium and the plan, so the card is read
    // by its number.
    const std::optional<RecordCard> card =
        RecordCards::byNumber(m_db, m_cards->selectedText(0).toLongLong(), &failed);
    if (failed)
        return;
    if (!card) {
        Messages::notice(QStringLiteral("Nessuna scheda Trovata trovata"));
        m_patientName->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Box names belong to their own screen: Text1 is the past history here but the owner's surname
    // on the entry screen, so names must not be carried over from one to the other.
    Form::setText(control<QWidget>(QStringLiteral("Text1")), card->pastHistory);
    Form::setText(control<QWidget>(QStringLiteral("Text2")), card->recentHistory);
    Form::setText(control<QWidget>(QStringLiteral("Text3")), card->sensorium);
    Form::setText(control<QWidget>(QStringLiteral("Text14")), card->diagnosticPlan);
}
