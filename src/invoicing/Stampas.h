#pragma once

#include "core/db/Database.h"
#include "core/stores/Invoices.h"
#include "ui/Screen.h"

#include <QList>

#include <memory>

class QLabel;
class QLineEdit;
class QRadioButton;
class ResultList;
struct ListColumn;

// A list of invoices found by a search, and "Stampa", which prints the selected one. Every line
// knows its invoice's year, so that invoices numbered alike in two years print each its own.
class InvoicePrintList : public Screen
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InvoicePrintList)

protected:
    InvoicePrintList(const QString &name, const QString &title, QString cancelledLabel);

    // The list under its heading, placed below what the screen already holds.
    void addList(const QList<ListColumn> &columns);
    void clearList();
    // Shows the rows of Invoices::ofClientRows() (withClient false) or ofDateRows() (true).
    void showInvoices(std::unique_ptr<ListRows> invoices, bool withClient);
    void printSelected();

    Connection m_db;
    ResultList *m_list = nullptr;

private:
    // The list keeps each invoice's year unseen, after the columns shown.
    int m_yearColumn = 0;
    QString m_cancelledLabel;
};

// Finds a client by name and lists and prints the client's invoices.
class Stampas : public InvoicePrintList
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Stampas)

public:
    Stampas();

private:
    void choosePrivatePerson();
    void chooseLegalPerson();
    void search();

    QRadioButton *m_privatePerson;
    QLineEdit *m_surname;
    QLineEdit *m_firstName;
    QLabel *m_firstNameLabel;
    QLineEdit *m_code;
};

// Lists the invoices of an issue date and prints the selected one.
class Stampas2 : public InvoicePrintList
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Stampas2)

public:
    Stampas2();

private:
    void search();

    QLineEdit *m_date;
};
