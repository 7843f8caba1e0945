#pragma once

#include "ui/Screen.h"

class QLineEdit;
class QPlainTextEdit;
class QTableWidget;

// The yearly sending to the Sistema Tessera Sanitaria: the year (the previous one until its
// deadline of 16 March), the deadline, the certificate's expiry, the invoices due with their
// state; "Prepara" writes the files, "Invia" sends them, "Aggiorna esito" asks the outcome,
// "Ricevuta" keeps the PDF receipt of the chosen invoice's sending, "Opposizione" marks or
// clears the client's opposition on the chosen invoice.
class SistemaTesseraSanitaria : public Screen
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SistemaTesseraSanitaria)

public:
    SistemaTesseraSanitaria();

private:
    int year() const;
    void reload();
    void prepare();
    void send();
    void updateOutcome();
    void receipt();
    void toggleOpposition();
    int chosenRow() const;

    QLineEdit *m_year = nullptr;
    QLineEdit *m_deadline = nullptr;
    QPlainTextEdit *m_certificate = nullptr;
    QTableWidget *m_list = nullptr;
};
