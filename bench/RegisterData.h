/*
 * Fills the client and patient tables with invented but repeatable rows, so that searches and
 * lists can be timed on known data. build writes all clients and then all patients in one
 * transaction, stopping at the first error. Names and owners come from one generator with a fixed
 * seed, so adding, removing or moving a draw changes the rows after it. A few rows are set by
 * hand, because the benchmarks check how many lines their searches find.
 */
#pragma once

// The client and patient registers of a busy clinic, shared by the benchmarks: 100,000 clients
// and 150,000 patients written into the database of the working directory.

#include "core/db/Database.h"

#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace RegisterData {

// The benchmark compares both counts with a kept database and builds it again when they differ.
// Clients also bounds the owner drawn for each patient.
constexpr int Clients = 100000;
constexpr int Patients = 150000;

// Surnames and names combined from parts, so that a surname is shared by about fifty clients,
// a surname and first name by one or two, and a patient's name by about a hundred and fifty
// patients; "Luna" is given to one patient in fifty.
inline const QStringList surnameStarts = {
    "Ross",     "Bian",     "Ferr",   "Espos",  "Roman",  "Colomb", "Ricc",    "Marin",
    "Gall",     "Conti",    "Brun",   "Leon",   "Lomb",   "Morett", "Barb",    "Fontan",
    "Sant",     "Marian",   "Rinald", "Carus",  "Ferrar", "Gallo",  "Mart",    "Pell",
    "Vital",    "Serr",     "Cost",   "Giord",  "Mancin", "Rizz",   "Lomb",    "D_Ang",
    "Dell_Acq", "Benedett", "Pagan",  "Orland", "Messin", "Grec",   "Sorrent", "Vitale"};
// 40 starts by 50 endings make 2000 pairs, the bound of the surname draw in build, so a change in
// either list's length must be carried over there. Some parts appear twice, so the different
// surnames are slightly fewer.
inline const QStringList surnameEnds = {
    "i",    "o",    "a",    "ini",  "elli", "etti", "one",  "ucci", "ato",  "ari",
    "oni",  "esi",  "otti", "ero",  "ini",  "ale",  "ino",  "ola",  "ezzi", "ano",
    "acci", "ardi", "uzzi", "ieri", "asso", "elli", "etto", "osi",  "ucci", "iani",
    "ilo",  "ucco", "ella", "ardo", "enti", "iero", "oso",  "ace",  "ulli", "eri",
    "ozzi", "ante", "ida",  "illi", "oppi", "urro", "ettà", "iè",   "ega",  "ido"};
inline const QStringList firstNames = {
    "Mario",   "Anna",   "Luca",    "Giulia",   "Marco",   "Sara",      "Paolo",      "Chiara",
    "Andrea",  "Elena",  "Giorgio", "Laura",    "Stefano", "Marta",     "Davide",     "Silvia",
    "Matteo",  "Paola",  "Simone",  "Federica", "Roberto", "Valentina", "Alessandro", "Francesca",
    "Niccolò", "Lucia",  "Fabio",   "Monica",   "Massimo", "Alessia",   "Giovanni",   "Martina",
    "Antonio", "Serena", "Claudio", "Ilaria",   "Enrico",  "Roberta",   "Daniele",    "Barbara"};
inline const QStringList patientNames = {
    "Fido",  "Birba", "Lulù",  "Rex",   "Micia",    "Argo",  "Kira", "Leo",   "Milo",   "Nala",
    "Oscar", "Pepe",  "Zoe",   "Teddy", "Briciola", "Romeo", "Maya", "Rocky", "Lilly",  "Toby",
    "Emma",  "Simba", "Nina",  "Bobby", "Stella",   "Zeus",  "Gea",  "Ugo",   "Chicco", "Pallina",
    "Fufi",  "Dora",  "Bruno", "Ciro",  "Perla",    "Tigre", "Neve", "Sole",  "Black",  "Frida"};

// 40 names by 25 endings make 1000 combinations. The empty ending keeps the plain name, and "Zeus"
// with "ino" gives the name the patient search types.
inline const QStringList nameEndings = {
    "",   "ino", "etta", "one", "ina", "otto", "ello", "ella", "y",    "ik",    "ix",  "as", "os",
    "ia", "ie",  "a",    "o",   "i",   "ù",    "à",    "ì",    "ucci", "uccia", "ito", "ita"};

// The remainder picks the start and the quotient the ending, so 0 to 1999 covers each pair once:
// 85 gives start 5 and ending 2, "Colomba". Larger numbers wrap round; i must not be negative.
inline QString surnameOf(int i)
{
    return surnameStarts[i % surnameStarts.size()] +
           surnameEnds[(i / surnameStarts.size()) % surnameEnds.size()];
}

// Returns false at the first failure with the reason in error, which must not be null and is left
// untouched on success.
inline bool build(QString *error)
{
    const Connection db;
    if (!db.isOpen()) {
        *error = QStringLiteral("cannot open the database");
        return false;
    }
    QSqlDatabase handle = db.database();
    QSqlQuery sql(handle);
    // Must come before the transaction, inside which SQLite refuses the change.
    sql.exec(QStringLiteral("PRAGMA synchronous=OFF"));
    if (!handle.transaction()) {
        *error = handle.lastError().text();
        return false;
    }
    // The fixed seed repeats the same sequence of draws, so figures from different runs concern
    // the same data.
    QRandomGenerator random(1997);
    QSqlQuery client(handle);
    client.prepare(QStringLiteral(
        "INSERT INTO Anagrafica (tipo_persona, cognome, nome, citta, provincia, cap, indirizzo, "
        "nato_a, sesso, partita_iva, codice_fiscale, tel_abitazione, tel_secondario, "
        "tel_cellulare, e_mail, registrato_da, registrato_il) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (int i = 0; i < Clients; ++i) {
        // The first clients are the ones the searches look for.
        QString surname = surnameOf(static_cast<int>(random.bounded(2000)));
        // Drawn even for the first three clients, whose names are replaced below, so those
        // exceptions do not shift the draws that follow.
        QString name = firstNames[static_cast<int>(random.bounded(firstNames.size()))];
        // No start and ending combine into "D_Angelo", so these two are the only ones and the
        // client search can expect exactly two lines.
        if (i < 2) {
            surname = QStringLiteral("D_Angelo");
            name = QStringLiteral("Mario");
        } else if (i == 2) {
            // The third client of an empty table, to whom the first three patients are given
            // below; the detail benchmark expects at least those three.
            surname = QStringLiteral("Rossi");
            name = QStringLiteral("Niccolò");
        }
        const QVariantList values = {QStringLiteral("Fisica"),
                                     surname,
                                     name,
                                     QStringLiteral("Bologna"),
                                     QStringLiteral("BO"),
                                     QString::number(40100 + i % 100),
                                     QStringLiteral("Via Emilia %1").arg(i % 500),
                                     QStringLiteral("Modena"),
                                     i % 2 ? QStringLiteral("Maschio") : QStringLiteral("Femmina"),
                                     QString(),
                                     QStringLiteral("CF%1").arg(i, 14, 10, QLatin1Char('0')),
                                     QStringLiteral("051 %1").arg(i),
                                     QString(),
                                     QStringLiteral("333 %1").arg(i),
                                     QStringLiteral("cliente%1@example.it").arg(i),
                                     QStringLiteral("Giulia"),
                                     QStringLiteral("12/03/26")};
        // Values are bound by position, so their order and number, 17 here, must follow the column
        // list of the insert.
        for (int v = 0; v < values.size(); ++v)
            client.bindValue(v, values[v]);
        if (!client.exec()) {
            *error = client.lastError().text();
            return false;
        }
    }
    QSqlQuery patient(handle);
    patient.prepare(QStringLiteral(
        "INSERT INTO Animali (Nome, Specie, Razza, Sesso, \"Età\", Peso, Codice_cliente, "
        "Numero_tatuaggio, Numero_microchip, Data_inserimento) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, "
        "?)"));
    // Row 7 of every 50 is a "Luna", 3000 in all, and draws no name. The first three patients go
    // to client 3, the others to a random owner from 1 to 100,000. Microchips are 380 and twelve
    // digits: row 42 gives 380000000000042.
    for (int i = 0; i < Patients; ++i) {
        const QVariantList values = {
            // One patient in fifty is a "Luna", the register's most common name.
            i % 50 == 7 ? QStringLiteral("Luna")
                        : patientNames[static_cast<int>(random.bounded(patientNames.size()))] +
                              nameEndings[static_cast<int>(random.bounded(nameEndings.size()))],
            i % 3 ? QStringLiteral("Cane") : QStringLiteral("Gatto"),
            QStringLiteral("Meticcio"),
            i % 2 ? QStringLiteral("Maschio") : QStringLiteral("Femmina"),
            QString::number(i % 18),
            QString::number(3 + i % 40),
            QString::number(i < 3 ? 3 : 1 + random.bounded(Clients)),
            QStringLiteral("T%1").arg(i),
            QStringLiteral("380%1").arg(i, 12, 10, QLatin1Char('0')),
            QStringLiteral("12/03/26")};
        for (int v = 0; v < values.size(); ++v)
            patient.bindValue(v, values[v]);
        if (!patient.exec()) {
            *error = patient.lastError().text();
            return false;
        }
    }
    // Until this succeeds none of the 250,000 rows is permanent.
    if (!handle.commit()) {
        *error = handle.lastError().text();
        return false;
    }
    // Has to follow the commit, as a checkpoint cannot run inside a write transaction. In WAL mode
    // it empties the log into the main file, so a kept database is complete in that one file.
    sql.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    return true;
}

} // namespace RegisterData
