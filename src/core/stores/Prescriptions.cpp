/*
 * Checks, stores and reads back prescriptions, each a head row with one row per drug. problem()
 * gives the first reason against storing as a message for the user; store() does not call it, so
 * the caller has to do so first. store() writes the head, then the drugs that refer to its code,
 * in one transaction with their trail entries. byCode() reads both parts and adds each drug's name
 * from the catalogue.
 */
#include "core/stores/Prescriptions.h"

#include "core/Rights.h"
#include "core/db/columns/DrugCatalogueColumns.h"
#include "core/db/columns/PrescriptionColumns.h"
#include "core/stores/Trail.h"

#include <QRegularExpression>

namespace Column = PrescriptionColumns;
namespace Line = PrescriptionLineColumns;
namespace Catalogue = DrugCatalogueColumns;

namespace Prescriptions {

// The checks run in a fixed order and stop at the first that fails, so the user sees one message
// at a time. Number and PIN are matched as text, which lets leading zeros count: "0042" is a valid
// PIN, "42" is not.
QString problem(const Prescription &prescription)
{
    static const QRegularExpression number(QStringLiteral("^[0-9]{13}$"));
    static const QRegularExpression pin(QStringLiteral("^[0-9]{4}$"));
    if (prescription.patientCode <= 0)
        return QStringLiteral("Cercare prima il Paziente");
    if (!number.match(prescription.number).hasMatch())
        return QStringLiteral("Il numero della ricetta ha 13 cifre");
    if (!pin.match(prescription.pin).hasMatch())
        return QStringLiteral("Il PIN della ricetta ha 4 cifre");
    if (prescription.lines.isEmpty())
        return QStringLiteral("Aggiungere almeno un farmaco alla ricetta");
    for (const PrescriptionLine &line : prescription.lines) {
        if (line.packs <= 0)
            return QStringLiteral("Il numero di confezioni deve essere maggiore di zero");
    }
    return {};
}

qint64 store(const Connection &db, const Prescription &prescription)
{
    // A refused right gives -1 like a failed write, before anything is written.
    if (!Rights::check(Rights::Action::RecordCards))
        return -1;
    Transaction transaction(db);
    if (!transaction.isActive())
        return -1;
    // A client or card code of 0 means none and is stored as NULL. byCode() turns that NULL back
    // into 0, so the value survives the round trip.
    const qint64 code =
        Sql::insert(db, Column::Table,
                    {{Column::PatientCode, prescription.patientCode},
                     {Column::ClientCode,
                      prescription.clientCode > 0 ? QVariant(prescription.clientCode) : QVariant()},
                     {Column::CardNumber,
                      prescription.cardNumber > 0 ? QVariant(prescription.cardNumber) : QVariant()},
                     {Column::Number, prescription.number},
                     {Column::Pin, prescription.pin},
                     {Column::Day, prescription.day},
                     {Column::Who, prescription.who}});
    // The trail shows the prescription without its PIN, as the export does.
    if (code < 0 || !Trail::inserted(db, Column::Table, code,
                                     {{Column::PatientCode, prescription.patientCode},
                                      {Column::Number, prescription.number},
                                      {Column::Day, prescription.day},
                                      {Column::Who, prescription.who}}))
        return -1;
    // Each drug row carries the head's new code, so the head must be inserted first. A drug that
    // cannot be written ends the function before the commit, so the prescription is not stored
    // without it.
    for (const PrescriptionLine &line : prescription.lines) {
        if (Trail::insert(db, Line::Table,
                          {{Line::Prescription, code},
                           {Line::Aic, line.aic},
                           {Line::Packs, line.packs},
                           {Line::Dosage, line.dosage},
                           {Line::Duration, line.duration}}) < 0)
            return -1;
    }
    return transaction.commit() ? code : -1;
}

std::optional<Prescription> byCode(const Connection &db, qint64 code, bool *failed)
{
    // Failure is assumed from the start and withdrawn at two exits: when no row has the code, and
    // when head and drugs have both been read. An early return in between therefore reports a
    // failure without setting the flag again.
    if (failed)
        *failed = true;
    Query head(
        db, QStringLiteral("SELECT * FROM %1 WHERE %2 = :codice").arg(Column::Table, Column::Code));
    head.bind(QStringLiteral(":codice"), code);
    if (!head.exec())
        return std::nullopt;
    if (!head.next()) {
        if (failed)
            *failed = false;
        return std::nullopt;
    }
    Prescription prescription;
    prescription.code = head.value(Column::Code).toLongLong();
    prescription.patientCode = head.value(Column::PatientCode).toLongLong();
    prescription.clientCode = head.value(Column::ClientCode).toLongLong();
    prescription.cardNumber = head.value(Column::CardNumber).toLongLong();
    prescription.number = head.text(Column::Number);
    prescription.pin = head.text(Column::Pin);
    prescription.day = head.text(Column::Day);
    prescription.who = head.text(Column::Who);
    // The LEFT JOIN keeps a drug whose code is no longer in the catalogue: it comes back with its
    // packs and dosage but an empty name. Ordering by the line's own code keeps a fixed sequence.
    Query lines(db, QStringLiteral("SELECT r.%1 AS aic, r.%2 AS confezioni, r.%3 AS posologia, "
                                   "r.%4 AS durata, c.%5 AS nome, c.%6 AS confezione FROM %7 r "
                                   "LEFT JOIN %8 c ON c.%9 = r.%1 WHERE r.%10 = :codice ORDER BY "
                                   "r.%11")
                        .arg(Line::Aic, Line::Packs, Line::Dosage, Line::Duration, Catalogue::Name,
                             Catalogue::Package, Line::Table, Catalogue::Table, Catalogue::Aic,
                             Line::Prescription, Line::Code));
    lines.bind(QStringLiteral(":codice"), code);
    if (!lines.exec())
        return std::nullopt;
    while (lines.next()) {
        PrescriptionLine line;
        line.aic = lines.text(QStringLiteral("aic"));
        const QString name = lines.text(QStringLiteral("nome"));
        const QString package = lines.text(QStringLiteral("confezione"));
        // Name and package are joined as "name - package"; without a package the dash is left out
        // too.
        line.name = package.isEmpty() ? name : name + QStringLiteral(" - ") + package;
        line.packs = lines.value(QStringLiteral("confezioni")).toInt();
        line.dosage = lines.text(QStringLiteral("posologia"));
        line.duration = lines.text(QStringLiteral("durata"));
        prescription.lines << line;
    }
    if (failed)
        *failed = false;
    return prescription;
}

} // namespace Prescriptions
