#pragma once

#include "core/db/Database.h"
#include "ui/Screen.h"

#include <QHash>

class QLineEdit;

// Drug sales: finds the client by surname and records one sale to that client.
class InserimentoF : public Screen
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InserimentoF)

public:
    InserimentoF();

private:
    void search();
    void save();
    // A drug of the catalogue to choose while "Nome farmaco" is typed; a chosen one is sold
    // from the stock.
    void offerCatalogue();

    Connection m_db;
    QLineEdit *m_drugName;
    QLineEdit *m_quantity;
    QLineEdit *m_surname;
    QLineEdit *m_firstName;
    QLineEdit *m_clientCodeBox;
    QLineEdit *m_drugCode;
    // The catalogue's packs by the text the list of choices shows.
    QHash<QString, QString> m_catalogue;
    // The client of the last successful search; the sale is stored with it.
    qint64 m_clientCode = 0;
    bool m_clientFound = false;
};
