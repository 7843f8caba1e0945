#include "records/StoricoSP.h"

#include "ui/Form.h"
#include "ui/Messages.h"
#include "ui/ResultList.h"
#include "records/BoldHeading.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using Form::Kind;

namespace {

QPushButton *makeButton(const QString &name, const QString &caption)
{
    auto *button = new QPushButton(caption);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

// The card columns of the list, in its order; the first one is the card's number.
const QStringList listedColumns = {
    QStringLiteral("Numeroscheda"),
    QStringLiteral("nome_medico"),
    QStringLiteral("data"),
    QStringLiteral("mucose"),
    QStringLiteral("temperatura"),
    QStringLiteral("linfonodi"),
    QStringLiteral("Stato_di_idratazione"),
    QStringLiteral("polso"),
    QStringLiteral("respiro"),
    QStringLiteral("Auscultazione"),
    QStringLiteral("App_urogenitale"),
    QStringLiteral("Muscolo_scheletrico"),
};

} // namespace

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
        makeButton(QStringLiteral("Command3"), QStringLiteral("Ricerca Paziente"));
    static_cast<QGridLayout *>(patient->layout())->addWidget(searchButton, 0, 2);

    auto *listBox = new QGroupBox(QStringLiteral("Elenco Schede Paziente"));
    auto *listLayout = new QHBoxLayout(listBox);
    m_cards = new ResultList(QStringLiteral("ListView1"));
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
    listLayout->addWidget(m_cards, 1);
    QPushButton *detailButton = makeButton(QStringLiteral("Command1"), QStringLiteral("Dettaglio"));
    auto *detailColumn = new QVBoxLayout;
    detailColumn->addWidget(detailButton);
    detailColumn->addStretch();
    listLayout->addLayout(detailColumn);
    form.add(listBox);

    form.fields({
        {"Anamnesi Remota", "Text1", Kind::ReadOnly},
        {"Anamnesi Recente", "Text2", Kind::ReadOnly},
        {"Stato del sensorio", "Text3", Kind::ReadOnly},
        {"Piano diagnostico", "Text14", Kind::ReadOnly},
    });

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
    m_cards->clear();
    // Cards are read oldest first, so the newest stands at the top of the list.
    Query cards(m_db,
                QStringLiteral("SELECT * FROM SchedaPaziente WHERE %1 ORDER BY Numeroscheda")
                    .arg(Sql::matches(QStringLiteral("NomePaziente"), QStringLiteral(":name"))));
    cards.bindMatch(QStringLiteral(":name"), m_patientName->text());
    if (!cards.exec())
        return;
    bool first = true;
    const int found = m_cards->fill(cards, [&](Query &card) {
        if (first) {
            first = false;
            m_patientCode->setText(card.text(QStringLiteral("codice_paziente")));
            m_patientName->setText(card.text(QStringLiteral("NomePaziente")));
            m_clientCode->setText(card.text(QStringLiteral("Codice_cliente")));
        }
        QStringList row;
        for (const QString &column : listedColumns)
            row << card.text(column);
        return row;
    });
    if (found == 0) {
        Messages::notice(QStringLiteral("Nessuna Scheda Paziente trovata"));
        m_patientName->setFocus(Qt::OtherFocusReason);
        return;
    }
    showOwner();
}

void StoricoSP::showOwner()
{
    bool isCode = false;
    const qint64 code = m_clientCode->text().toLongLong(&isCode);
    if (isCode) {
        Query owner(m_db, QStringLiteral(
                              "SELECT cognome, nome FROM Anagrafica WHERE Codice_cliente = :code"));
        owner.bind(QStringLiteral(":code"), code);
        if (!owner.exec())
            return;
        if (owner.next()) {
            // Shown as stored: the surname keeps its underscores.
            m_surname->setText(owner.text(QStringLiteral("cognome")));
            m_firstName->setText(owner.text(QStringLiteral("nome")));
            return;
        }
    }
    // The owner of an earlier search must not stand beside this card's client code.
    m_surname->clear();
    m_firstName->clear();
    Messages::notice(QStringLiteral("Nessuna Cliente Trovato"));
    m_patientName->setFocus(Qt::OtherFocusReason);
}

void StoricoSP::showDetail()
{
    if (m_cards->selectedRow() < 0) {
        Messages::notice(QStringLiteral("Lista Scheda Pazienti non valorizzata"));
        m_patientName->setFocus(Qt::OtherFocusReason);
        return;
    }
    Query card(
        m_db, QStringLiteral("SELECT Anamnesi_remota, Anamnesi_recente, Stato_del_sensorio, "
                             "Piano_diagnostico FROM SchedaPaziente WHERE Numeroscheda = :number"));
    card.bind(QStringLiteral(":number"), m_cards->selectedText(0).toLongLong());
    if (!card.exec())
        return;
    if (!card.next()) {
        Messages::notice(QStringLiteral("Nessuna scheda Trovata trovata"));
        m_patientName->setFocus(Qt::OtherFocusReason);
        return;
    }
    const auto show = [this, &card](const char *box, const char *column) {
        control<QLineEdit>(QString::fromLatin1(box))
            ->setText(card.text(QString::fromLatin1(column)));
    };
    show("Text1", "Anamnesi_remota");
    show("Text2", "Anamnesi_recente");
    show("Text3", "Stato_del_sensorio");
    show("Text14", "Piano_diagnostico");
}
