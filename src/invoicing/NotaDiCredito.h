#pragma once

#include "core/stores/CreditNotes.h"
#include "ui/Screen.h"

#include <optional>

class QLineEdit;
class ResultList;

// A credit note: the invoice found by number and year, the amount to credit of each fee (at
// first what is left to credit), the date and the reason; "Calcola" works the amounts out at
// the invoice's rate and regime, "Salva" numbers and stores the note, "Stampa" prints it and
// "File XML" writes its electronic form (TD04) for a client with partita IVA.
class NotaDiCredito : public Screen
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NotaDiCredito)

public:
    NotaDiCredito();

private:
    void lookUp();
    std::optional<CreditNotes::Fees> typedFees();
    void calculate();
    void save();
    void print();
    void writeFile();
    void clearFound();
    QLineEdit *box(const char *name) const;

    // The calendar year when the screen opened: the note is numbered in that year.
    const int m_year;
    std::optional<Invoice> m_invoice;
    CreditNotes::Fees m_already{}; // what earlier notes credited of m_invoice
    std::optional<CreditNote> m_saved;
};

// The credit notes of a year, newest on top; "Stampa" or a double click prints one again.
class ElencoNoteDiCredito : public Screen
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ElencoNoteDiCredito)

public:
    ElencoNoteDiCredito();

private:
    void search();
    // Prints the selected note again, issuing nothing.
    void printSelected();

    int m_shownYear = 0; // the year of the notes in the list
    QLineEdit *m_yearBox;
    ResultList *m_list;
};
