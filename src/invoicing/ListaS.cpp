#include "invoicing/ListaS.h"

#include "ui/Form.h"
#include "ui/Messages.h"
#include "core/Money.h"
#include "ui/ResultList.h"
#include "core/Invoices.h"
#include "core/StoredAmount.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

ListaS::ListaS() : Screen(QStringLiteral("ListaS"), QStringLiteral("Lista fatture"))
{
    using Form::Kind;
    Form::Builder form(this);
    auto *frame = new QGroupBox(QStringLiteral("Elenco fatture"));
    auto *frameLayout = new QVBoxLayout(frame);
    m_list = new ResultList(QStringLiteral("ListView1"));
    m_list->setColumns({
        {QStringLiteral("Numero fattura"), 1500},
        {QStringLiteral("Data Fattura"), 1500},
        {QStringLiteral("Totale Complessivo"), 2000},
        {QStringLiteral("Stato Fattura"), 2000},
        {QStringLiteral("Codice Cliente"), 2000},
        {QStringLiteral("Importo Visita"), 2000},
        {QStringLiteral("Importo Vaccini"), 2000},
        {QStringLiteral("Importo Chirurgia"), 2000},
        {QStringLiteral("Prestazioni mediche"), 2000},
        {QStringLiteral("Esami di laboratorio"), 2000},
        {QStringLiteral("Importo Terapia"), 1500},
        {QStringLiteral("IVA"), 1500},
        {QStringLiteral("ENPAV"), 1500},
    });
    m_list->setMinimumSize(ResultList::twipsToPixels(11000, m_list),
                           ResultList::twipsToPixels(4000, m_list));
    frameLayout->addWidget(m_list);
    form.add(frame);
    form.fields(
        {
            {QStringLiteral("Totale Fatture Attive"), QStringLiteral("Text1"), Kind::ReadOnly},
            {QStringLiteral("Totale Fatture Annullate"), QStringLiteral("Text2"), Kind::ReadOnly},
        },
        2);
    connect(form.button(QStringLiteral("Command1"), QStringLiteral("Lista Fatture")),
            &QPushButton::clicked, this, &ListaS::list);
    connect(form.button(QStringLiteral("Command2"), QStringLiteral("Esci")), &QPushButton::clicked,
            this, &QWidget::close);
    m_issued = control<QLineEdit>(QStringLiteral("Text1"));
    m_cancelled = control<QLineEdit>(QStringLiteral("Text2"));
}

void ListaS::list()
{
    m_issued->clear();
    m_cancelled->clear();
    m_list->clear();

    // The list's columns in order, then the state again for the sums. Values are read by
    // position: a list of every invoice must not look each column up by name on every row.
    enum Shown { Plain, Amount };
    static const QList<std::pair<const char *, Shown>> columns = {
        {"numerofattura", Plain},
        {"data_fattura", Plain},
        {"totale_complessivo", Amount},
        {"stato_fattura", Plain},
        {"Codice_cliente", Plain},
        {"Importo_visita", Amount},
        {"Importo_vaccini", Amount},
        {"Importo_chirurgia", Amount},
        {"Importo_prest_mediche", Amount},
        {"esami_di_laboratorio", Amount},
        {"importo_terapia", Amount},
        {"iva_20", Amount},
        {"enpav_2", Amount},
    };
    constexpr int TotalColumn = 2;
    constexpr int StateColumn = 3;
    QStringList names;
    for (const auto &column : columns)
        names << QString::fromLatin1(column.first);
    Query query(m_db, QStringLiteral("SELECT %1 FROM Fatture ORDER BY rowid")
                          .arg(names.join(QStringLiteral(", "))));
    if (!query.exec())
        return;
    StoredAmountTexts amounts;
    AmountTotal issued;
    AmountTotal cancelled;
    const int found = m_list->fill(query, [&](Query &row) {
        const QSqlQuery &values = row.raw();
        QStringList line;
        line.reserve(columns.size());
        for (int i = 0; i < columns.size(); ++i) {
            const QVariant value = values.value(i);
            line << (columns[i].second == Amount ? amounts.text(value)
                                                 : (value.isNull() ? QString() : value.toString()));
        }
        // A row in any other state is listed but counted in neither sum.
        const QString state = line.at(StateColumn);
        if (state == Invoices::Issued)
            issued.add(values.value(TotalColumn).toDouble());
        else if (state == Invoices::Cancelled)
            cancelled.add(values.value(TotalColumn).toDouble());
        return line;
    });
    if (found == 0) {
        Messages::notice(QStringLiteral("Nessuna Fattura Trovata"));
        return;
    }
    m_issued->setText(Money::text(issued.value()));
    m_cancelled->setText(Money::text(cancelled.value()));
}
