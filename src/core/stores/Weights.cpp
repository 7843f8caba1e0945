/*
 * Parses, prints and stores animals' weights. parseKg() and kgText() convert between typed text
 * with a decimal comma and a double. add() opens the transaction, checks that the animal exists
 * and hands over to record(), which inserts the weighing and refreshes the weight kept on the
 * patient's row. record() opens no transaction itself, so its caller must hold one for the two
 * writes to stand or fall together.
 */
#include "core/stores/Weights.h"

#include "core/db/columns/PatientColumns.h"
#include "core/db/columns/WeightColumns.h"
#include "core/stores/Trail.h"

#include <QRegularExpression>

namespace Weights {

namespace Column = WeightColumns;

// The pattern bounds the digits, the final test bounds the value: "12,5" gives 12.5, while "0,000"
// and "2000,5" fit the pattern and are still refused.
std::optional<double> parseKg(const QString &typed)
{
    static const QRegularExpression form(QStringLiteral(R"(^\d{1,4}([,.]\d{1,3})?$)"));
    const QString text = typed.trimmed();
    if (!form.match(text).hasMatch())
        return std::nullopt;
    QString plain = text;
    plain.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double kg = plain.toDouble(&ok);
    if (!ok || kg <= 0 || kg > MostKg)
        return std::nullopt;
    return kg;
}

QString invalidText()
{
    return QStringLiteral("Peso non valido: scrivere i chili con la virgola, per esempio 12,5 (al "
                          "massimo %1 kg)")
        .arg(kgText(MostKg));
}

QString kgText(double kg)
{
    // Three fixed decimals guarantee a point, where the stripping of zeros stops: 12.5 goes
    // "12.500", "12.5", "12,5", and 2000 goes "2000.000", "2000.", "2000" with its own zeros kept.
    QString text = QString::number(kg, 'f', 3);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text.replace(QLatin1Char('.'), QLatin1Char(','));
}

QList<Weight> ofPatient(const Connection &db, qint64 patientCode, bool *failed)
{
    Query query(db, QStringLiteral("SELECT * FROM %1 WHERE %2 = :patient ORDER BY %3, %4")
                        .arg(Column::Table, Column::PatientCode, Column::Day, Column::Code));
    query.bind(QStringLiteral(":patient"), patientCode);
    QList<Weight> found;
    const bool ok = query.exec();
    if (failed)
        *failed = !ok;
    if (!ok)
        return found;
    while (query.next()) {
        Weight weight;
        weight.code = query.value(Column::Code).toLongLong();
        weight.patientCode = query.value(Column::PatientCode).toLongLong();
        weight.day = QDate::fromString(query.text(Column::Day), Qt::ISODate);
        weight.kg = query.value(Column::Kg).toDouble();
        weight.by = query.text(Column::By);
        found.append(weight);
    }
    return found;
}

Outcome add(const Connection &db, const Weight &weight)
{
    Transaction transaction(db);
    if (!transaction.isActive())
        return Outcome::Failed;
    Query animal(db, QStringLiteral("SELECT %1 FROM %2 WHERE %1 = :code")
                         .arg(PatientColumns::Code, PatientColumns::Table));
    animal.bind(QStringLiteral(":code"), weight.patientCode);
    if (!animal.exec())
        return Outcome::Failed;
    if (!animal.next())
        return Outcome::Missing;
    if (!record(db, weight))
        return Outcome::Failed;
    return transaction.commit() ? Outcome::Done : Outcome::Failed;
}

bool record(const Connection &db, const Weight &weight)
{
    if (Trail::insert(db, Column::Table,
                      {{Column::PatientCode, weight.patientCode},
                       {Column::Day, weight.day.toString(Qt::ISODate)},
                       {Column::Kg, weight.kg},
                       {Column::By, weight.by}}) < 0)
        return false;
    // The latest weight is read back because the new one may belong to an earlier day: adding 11
    // kg for 3 May after 12.5 kg on 10 May leaves "12,5" on the patient. On the same day the
    // higher code wins.
    Query latest(
        db, QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :patient ORDER BY %4 DESC, %5 "
                           "DESC LIMIT 1")
                .arg(Column::Kg, Column::Table, Column::PatientCode, Column::Day, Column::Code));
    latest.bind(QStringLiteral(":patient"), weight.patientCode);
    if (!latest.exec() || !latest.next())
        return false;
    return Sql::update(db, PatientColumns::Table,
                       {{PatientColumns::Weight, kgText(latest.value(Column::Kg).toDouble())}},
                       {PatientColumns::Code, weight.patientCode}) >= 0;
}

} // namespace Weights
