#pragma once

#include "core/db/Database.h"
#include "core/stores/Invoices.h"
#include "ui/Screen.h"

#include <optional>

class QComboBox;
class QLineEdit;

// Issuing one invoice: the fees, the client found by name, the amounts worked out from the fees,
// and "Salva", which numbers and stores the invoice and closes the screen.
class InvoiceEntry : public Screen
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InvoiceEntry)

public:
    enum class Person { Private, Legal };
    InvoiceEntry(const QString &name, Person person);

private:
    struct Fee
    {
        QLineEdit *box;
        QString label;
    };

    void searchAndCalculate();
    bool findClient();
    // Reads the six fees; after an "ERRORE" box naming the first one that is not a number,
    // std::nullopt.
    std::optional<Amounts> calculate();
    // The rate in force on the typed date (today's while the date cannot be read).
    int rateOfDate() const;
    void show(const Amounts &amounts);
    void save();
    bool flatRate() const;
    // The flat-rate regime's captions: IVA and withholding "Regime forfettario".
    void showFlatRateCaptions();

    const Person m_person;
    // The calendar year when the screen opened: the invoice is numbered in that year.
    const int m_year;
    // The IVA rate in force on the invoice's date: today's at opening, the typed date's from
    // each calculation on.
    int m_rate;
    // The studio's regime and whether it charges the stamp duty, taken when the screen opened.
    const QString m_regime;
    const bool m_stampCharged;
    Connection m_db;
    qint64 m_clientCode = 0; // 0 until a search finds a client
    bool m_issued = false;

    QList<Fee> m_fees; // in screen order: visit, vaccines, surgery, medical, lab, therapy
    QLineEdit *m_visit;
    QLineEdit *m_vaccines;
    QLineEdit *m_date;
    QComboBox *m_payment;
    QLineEdit *m_surname;
    QLineEdit *m_firstName = nullptr;
    QLineEdit *m_code;
};

// Invoice entry for a private person: the client is found by surname and first name.
class InserimentoS : public InvoiceEntry
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InserimentoS)

public:
    InserimentoS() : InvoiceEntry(QStringLiteral("InserimentoS"), Person::Private) {}
};

// Invoice entry for a legal person: the client is found by its name alone, and the invoice
// carries the withholding.
class InserimentoSG : public InvoiceEntry
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InserimentoSG)

public:
    InserimentoSG() : InvoiceEntry(QStringLiteral("InserimentoSG"), Person::Legal) {}
};
