/*
 * Brings a semicolon-separated drug list into the catalogue table, and finds packs in it by code,
 * by the start of a text or as a list of choices. An import is a chain: decoded() gives the text,
 * records() cuts it into fields, the header says which field belongs to which heading, packOf()
 * checks a row, and the result is compared with the pack stored under the same AIC. A bad row is
 * refused and the import goes on, while a database failure ends it; the writes and their trail
 * event share one transaction. Packs the file does not mention stay as they are. valuesOf() and
 * fromRow() are the two directions between a CatalogueDrug and a row, so a new column concerns
 * both, as well as packOf() and sameContents().
 */
#include "core/stores/DrugCatalogue.h"

#include "core/Clock.h"
#include "core/db/Engine.h"
#include "core/db/columns/DrugCatalogueColumns.h"
#include "core/stores/Trail.h"

#include <QDate>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>

#include <array>

namespace Column = DrugCatalogueColumns;

QString CatalogueDrug::shown() const
{
    return package.isEmpty() ? name : name + QStringLiteral(" - ") + package;
}

namespace DrugCatalogue {

namespace {

// A record of the file: its fields and the line it starts on.
struct Record
{
    // Counted from 1, as the refusals show it to the user; a quoted field with line ends makes one
    // record span several lines.
    int line = 0;
    QStringList fields;
    // The text ended inside a quoted field; importText() refuses such a record.
    bool unclosedQuote = false;
};

// Splits semicolon-separated text into records: a field in double quotes may hold semicolons,
// line ends and doubled quotes. Empty lines are skipped.
QList<Record> records(const QString &text)
{
    QList<Record> result;
    Record record;
    QString field;
    bool quoted = false;
    // Tells an empty line from one that held something: a line with only "" leaves `field` empty
    // but still makes a record of one empty field.
    bool fieldStarted = false;
    int line = 1;
    record.line = line;
    // Adds the last field, which no semicolon closes, and starts afresh. The caller sets the new
    // record's line, since only it knows how far the count has gone.
    const auto endRecord = [&] {
        if (fieldStarted || !record.fields.isEmpty() || !field.isEmpty()) {
            record.fields << field;
            result << record;
        }
        record = Record();
        field.clear();
        fieldStarted = false;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                // Two quotes inside a quoted field stand for one, and the second is skipped: "5
                // ""mg""" is read as 5 "mg". A single quote closes the field.
                if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                    field += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                // Line ends inside quotes count too, or the refusals of later rows would name the
                // wrong line.
                if (c == QLatin1Char('\n'))
                    ++line;
                field += c;
            }
            continue;
        }
        // A quote opens a quoted field only when nothing but blanks came before it, and those
        // blanks are dropped. Further on it is an ordinary character, so 5" keeps its quote.
        if (c == QLatin1Char('"') && field.trimmed().isEmpty()) {
            quoted = true;
            fieldStarted = true;
            field.clear();
        } else if (c == QLatin1Char(';')) {
            record.fields << field;
            field.clear();
            fieldStarted = true;
        } else if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            // CR and LF together are one line end; without the skip each such line would be
            // counted twice.
            if (c == QLatin1Char('\r') && i + 1 < text.size() &&
                text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            endRecord();
            ++line;
            record.line = line;
        } else {
            field += c;
            fieldStarted = true;
        }
    }
    // Marked before endRecord(), which copies the record into the result and then empties it. The
    // open field has taken in everything up to the end of the text, so the rows after the missing
    // quote are inside this one record.
    if (quoted)
        record.unclosedQuote = true;
    endRecord();
    if (quoted && !result.isEmpty())
        result.last().unclosedQuote = true;
    return result;
}

// The file's text: UTF-8 (a byte-order mark dropped) when its bytes are valid UTF-8, else
// Windows-1252 as older exports were written.
QString decoded(const QByteArray &bytes)
{
    // Stateless makes a sequence cut off at the end of the bytes count as an error too, instead of
    // being kept for a next call that never comes.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    // An accented letter written as a single byte, such as 0xE0 for à before a semicolon, is not
    // valid UTF-8 and leads here. Latin-1 is the fallback when Qt has no decoder of that name; the
    // two agree on the accented letters and differ only from 0x80 to 0x9F.
    if (utf8.hasError()) {
        QStringDecoder windows("windows-1252");
        text = windows.isValid() ? windows(bytes) : QString::fromLatin1(bytes);
    }
    // A mark left in place would stick to the first heading, which would then match none of the
    // expected names.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

// The columns of the file, by their published headings, in the order of CatalogueDrug's fields.
constexpr std::array<QLatin1StringView, 12> Headings{
    Column::Aic,          Column::Gtin,       Column::Name,        Column::Package,
    Column::Substance,    Column::Species,    Column::AtcVet,      Column::Holder,
    Column::Prescription, Column::OnSaleFrom, Column::OnSaleUntil, Column::Notes,
};

// A day of the file as yyyy-MM-dd: the list writes dd/MM/yyyy or yyyy-MM-dd; empty or "-" for
// none. nullopt for a text that is no day.
std::optional<QString> isoDay(const QString &text)
{
    const QString value = text.trimmed();
    // An empty string says that there is no day, std::nullopt that the text is not one; packOf()
    // refuses the row only for the second.
    if (value.isEmpty() || value == QLatin1String("-"))
        return QString();
    // The first format that yields a real day wins. Where the year comes last the day comes before
    // the month, so 03/04/2025 becomes 2025-04-03; 31/02/2025 fits none and is refused.
    for (const char *format : {"dd/MM/yyyy", "yyyy-MM-dd", "d/M/yyyy", "dd-MM-yyyy"}) {
        const QDate day = QDate::fromString(value, QLatin1String(format));
        if (day.isValid())
            return day.toString(Qt::ISODate);
    }
    return std::nullopt;
}

// The pack of a record, or why it cannot be imported.
std::optional<CatalogueDrug> packOf(const QStringList &values, QString &reason)
{
    static const QRegularExpression aicShape(QStringLiteral("^[15][0-9]{8}$"));
    static const QRegularExpression gtinShape(QStringLiteral("^[0-9]{8,14}$"));
    CatalogueDrug drug;
    // The values come in the order of Headings, whatever the order in the file, so these indexes
    // have to follow that array. 9 and 10 are the two days, read further down.
    drug.aic = values.at(0).trimmed();
    drug.gtin = values.at(1).trimmed();
    drug.name = values.at(2).trimmed();
    drug.package = values.at(3).trimmed();
    drug.substance = values.at(4).trimmed();
    drug.species = values.at(5).trimmed();
    drug.atcVet = values.at(6).trimmed();
    drug.holder = values.at(7).trimmed();
    drug.prescription = values.at(8).trimmed();
    drug.notes = values.at(11).trimmed();
    if (!aicShape.match(drug.aic).hasMatch()) {
        reason = QStringLiteral("codice AIC \"%1\" non valido (nove cifre, la prima 1 o 5)")
                     .arg(drug.aic);
        return std::nullopt;
    }
    if (drug.name.isEmpty()) {
        reason = QStringLiteral("manca il nome del medicinale");
        return std::nullopt;
    }
    // A dash stands for no code here as well; it is cleared before the shape test, which it would
    // fail.
    if (drug.gtin == QLatin1String("-"))
        drug.gtin.clear();
    if (!drug.gtin.isEmpty() && !gtinShape.match(drug.gtin).hasMatch()) {
        reason = QStringLiteral("codice GTIN \"%1\" non valido").arg(drug.gtin);
        return std::nullopt;
    }
    const std::optional<QString> from = isoDay(values.at(9));
    const std::optional<QString> until = isoDay(values.at(10));
    // Only one of the two texts fits the message: the first day if it is bad, otherwise the
    // second.
    if (!from || !until) {
        reason = QStringLiteral("data di commercializzazione \"%1\" non valida")
                     .arg((from ? values.at(10) : values.at(9)).trimmed());
        return std::nullopt;
    }
    drug.onSaleFrom = *from;
    drug.onSaleUntil = *until;
    // ISO days sort as text, so comparing strings compares dates: with today 2025-01-10, an end of
    // 2025-01-10 or earlier is withdrawn and 2025-01-11 is not. The flag is worked out at import
    // and stored, so it does not change by itself when the day arrives.
    drug.withdrawn =
        !drug.onSaleUntil.isEmpty() && drug.onSaleUntil <= Clock::today().toString(Qt::ISODate);
    return drug;
}

// Leaves out the AIC, by which the two were matched, and the row's code, which the file does not
// carry. The withdrawn flag is compared although it is derived: a pack whose last day has passed
// since the previous import differs in nothing else.
bool sameContents(const CatalogueDrug &a, const CatalogueDrug &b)
{
    return a.gtin == b.gtin && a.name == b.name && a.package == b.package &&
           a.substance == b.substance && a.species == b.species && a.atcVet == b.atcVet &&
           a.holder == b.holder && a.prescription == b.prescription &&
           a.onSaleFrom == b.onSaleFrom && a.onSaleUntil == b.onSaleUntil && a.notes == b.notes &&
           a.withdrawn == b.withdrawn;
}

// Besides the values, this list gives importText() the column names of its INSERT and UPDATE. The
// row's code is not in it: the table assigns it, and the UPDATE uses it only to find the row.
Sql::Values valuesOf(const CatalogueDrug &drug)
{
    return {
        {Column::Aic, drug.aic},
        {Column::Gtin, drug.gtin},
        {Column::Name, drug.name},
        {Column::Package, drug.package},
        {Column::Substance, drug.substance},
        {Column::Species, drug.species},
        {Column::AtcVet, drug.atcVet},
        {Column::Holder, drug.holder},
        {Column::Prescription, drug.prescription},
        {Column::OnSaleFrom, drug.onSaleFrom},
        {Column::OnSaleUntil, drug.onSaleUntil},
        {Column::Notes, drug.notes},
        {Column::Withdrawn, drug.withdrawn ? 1 : 0},
    };
}

// Every pack of the catalogue by its AIC; false after reporting a failure.
bool packsByAic(const Connection &db, QHash<QString, CatalogueDrug> &packs)
{
    // The whole catalogue is read once into memory, so that comparing a row of the file needs no
    // query of its own.
    Query query(db, QStringLiteral("SELECT * FROM %1").arg(Column::Table));
    if (!query.exec())
        return false;
    while (query.next()) {
        CatalogueDrug drug = fromRow(query);
        packs.insert(drug.aic, drug);
    }
    return true;
}

// For columns a and b this gives ":a, :b", or "a = :a, b = :b" for an UPDATE. Each placeholder
// bears its column's name, which is what bindAll() relies on.
QString placeholders(const Sql::Values &values, bool forUpdate)
{
    QStringList parts;
    for (const auto &[name, value] : values)
        parts << (forUpdate ? name + QStringLiteral(" = :") + name : QLatin1Char(':') + name);
    return parts.join(QStringLiteral(", "));
}

// Walks the same list as placeholders(), so in an INSERT the names and the placeholders line up.
QString names(const Sql::Values &values)
{
    QStringList parts;
    for (const auto &[name, value] : values)
        parts << name;
    return parts.join(QStringLiteral(", "));
}

void bindAll(Query &query, const Sql::Values &values)
{
    for (const auto &[name, value] : values)
        query.bind(QLatin1Char(':') + name, value);
}

// "(column starts with the text)", letter case aside. On the file the column's NOCASE index
// is read twice, for the text in capitals and in small letters, since NOCASE folds ASCII
// letters only ("équi" finds "ÉQUIVERM").
QString startsWith(const QString &column, const QString &placeholder)
{
    // The server folds the column with an ICU collation, so accented letters match too; the text
    // is folded on this side, by startsWithValues().
    if (Engine::isServer())
        return QStringLiteral("starts_with(lower(%1 COLLATE \"und-x-icu\"), %2)")
            .arg(column, placeholder);
    // Each pair is a range from the text up to the text followed by the highest code point. The
    // four suffixes have to match the names that startsWithValues() binds.
    return QStringLiteral("((%1 >= %2_a AND %1 < %2_a_hi) OR (%1 >= %2_b AND %1 < %2_b_hi))")
        .arg(column, placeholder);
}

// Has to follow the same branch as startsWith(): one value on a server, four on the file. For
// "équi" the first range starts at "ÉQUI" and finds "ÉQUIVERM", the second starts at "équi" and
// finds "équiverm".
Sql::Values startsWithValues(const QString &placeholder, const QString &text)
{
    if (Engine::isServer())
        return {{placeholder, text.toLower()}};
    // The highest code point there is, so whatever follows the searched text in a column sorts
    // below the upper bound.
    const QString last = QStringView(QChar::fromUcs4(0x10FFFF)).toString();
    const QString upper = text.toUpper();
    const QString lower = text.toLower();
    return {{placeholder + QStringLiteral("_a"), upper},
            {placeholder + QStringLiteral("_a_hi"), upper + last},
            {placeholder + QStringLiteral("_b"), lower},
            {placeholder + QStringLiteral("_b_hi"), lower + last}};
}

} // namespace

QStringList ImportSummary::lines() const
{
    // The counters may have moved before the failure, but nothing was committed, so only the
    // problem is told.
    if (!imported())
        return {QStringLiteral("Catalogo non importato: %1").arg(problem)};
    // The counts need not add up to the rows read: unchanged rows appear only in that first
    // number, and a withdrawn pack is also counted as new or changed. With 10 read, 2 new, 3
    // changed and 1 refused, 4 were already as the file has them.
    QStringList result{QStringLiteral("Righe lette: %1; farmaci nuovi: %2; cambiati: %3; "
                                      "ritirati: %4; righe rifiutate: %5.")
                           .arg(read)
                           .arg(added)
                           .arg(changed)
                           .arg(withdrawn)
                           .arg(refused.size())};
    for (const Refusal &refusal : refused)
        result << QStringLiteral("Riga %1 rifiutata: %2.").arg(refusal.line).arg(refusal.reason);
    return result;
}

ImportSummary importFile(const Connection &db, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ImportSummary summary;
        summary.problem =
            QStringLiteral("il file %1 non si può leggere (%2).").arg(path, file.errorString());
        return summary;
    }
    return importText(db, file.readAll());
}

// The text is parsed and its header checked before the transaction opens, so a wrong file never
// holds the database. From then on a `problem` means that the import was not committed.
ImportSummary importText(const Connection &db, const QByteArray &bytes)
{
    ImportSummary summary;
    const QList<Record> all = records(decoded(bytes));
    if (all.isEmpty()) {
        summary.problem = QStringLiteral("il file è vuoto.");
        return summary;
    }
    const Record &header = all.first();
    QList<qsizetype> positions;
    QStringList missing;
    for (const QLatin1StringView heading : Headings) {
        // Looks for the heading wherever it stands in the header, so the file may order its
        // columns freely. There is no early exit: if a heading appears twice, the last one is
        // used.
        qsizetype found = -1;
        for (qsizetype i = 0; i < header.fields.size(); ++i) {
            if (header.fields.at(i).trimmed().compare(heading, Qt::CaseInsensitive) == 0)
                found = i;
        }
        positions << found;
        // Only the AIC and the name are required. Another missing heading keeps the position -1,
        // which reads as an empty value below; a file without the notes column therefore empties
        // the notes of the packs it lists.
        if (found < 0 && (heading == Column::Aic || heading == Column::Name))
            missing << heading;
    }
    if (!missing.isEmpty()) {
        summary.problem = QStringLiteral("mancano le colonne %1: il file non sembra l'elenco dei "
                                         "medicinali veterinari del Ministero della Salute.")
                              .arg(missing.join(QStringLiteral(", ")));
        return summary;
    }

    // Opened before the catalogue is read, so that the comparison and the writes belong to the
    // same transaction.
    Transaction transaction(db);
    if (!transaction.isActive()) {
        summary.problem = QStringLiteral("il database non risponde.");
        return summary;
    }
    QHash<QString, CatalogueDrug> packs;
    if (!packsByAic(db, packs)) {
        summary.problem = QStringLiteral("il catalogo non si può leggere.");
        return summary;
    }
    // An empty drug is enough here, as only its column names are used. The two statements are
    // built once and bound again for each row.
    CatalogueDrug sample;
    const Sql::Values layout = valuesOf(sample);
    Query insert(db, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                         .arg(Column::Table, names(layout), placeholders(layout, false)));
    Query update(db, QStringLiteral("UPDATE %1 SET %2 WHERE %3 = :codice_riga")
                         .arg(Column::Table, placeholders(layout, true), Column::Code));
    // Starts at 1 because record 0 is the header. Refused rows count as read too.
    for (qsizetype r = 1; r < all.size(); ++r) {
        const Record &record = all.at(r);
        ++summary.read;
        // Tested before the number of fields, which such a record usually gets wrong as well; the
        // missing quote is the more useful thing to report.
        if (record.unclosedQuote) {
            summary.refused << Refusal{record.line, QStringLiteral("virgolette non chiuse")};
            continue;
        }
        // The count has to match exactly, because one stray semicolon would shift every later
        // value under the wrong heading.
        if (record.fields.size() != header.fields.size()) {
            summary.refused << Refusal{record.line, QStringLiteral("%1 campi invece di %2")
                                                        .arg(record.fields.size())
                                                        .arg(header.fields.size())};
            continue;
        }
        QStringList values;
        for (const qsizetype position : positions)
            values << (position < 0 ? QString() : record.fields.at(position));
        QString reason;
        std::optional<CatalogueDrug> drug = packOf(values, reason);
        if (!drug) {
            summary.refused << Refusal{record.line, reason};
            continue;
        }
        const auto known = packs.find(drug->aic);
        if (known == packs.end()) {
            bindAll(insert, valuesOf(*drug));
            // Unlike a refused row, a statement the database rejects ends the whole import without
            // a commit.
            if (!insert.exec()) {
                summary.problem =
                    QStringLiteral("il database ha rifiutato la riga %1.").arg(record.line);
                return summary;
            }
            ++summary.added;
            // A pack can enter the catalogue already withdrawn; it then counts both as new and as
            // withdrawn.
            if (drug->withdrawn)
                ++summary.withdrawn;
            packs.insert(drug->aic, *drug);
            continue;
        }
        // An identical pack is neither written nor counted, so importing the same list again on
        // the same day changes nothing.
        if (sameContents(*known, *drug))
            continue;
        // Counts the passage from on sale to withdrawn, not every withdrawn pack. It has to be
        // tested while `known` still holds the old contents.
        if (drug->withdrawn && !known->withdrawn)
            ++summary.withdrawn;
        drug->code = known->code;
        bindAll(update, valuesOf(*drug));
        update.bind(QStringLiteral(":codice_riga"), drug->code);
        if (!update.exec()) {
            summary.problem =
                QStringLiteral("il database ha rifiutato la riga %1.").arg(record.line);
            return summary;
        }
        ++summary.changed;
        *known = *drug;
    }
    // One event for the whole list: its counts, not its thousands of rows.
    if (!Trail::record(db, {Trail::Kind::Change,
                            Column::Table,
                            QString(),
                            {},
                            Trail::json({{QStringLiteral("lette"), summary.read},
                                         {QStringLiteral("aggiunte"), summary.added},
                                         {QStringLiteral("cambiate"), summary.changed},
                                         {QStringLiteral("ritirate"), summary.withdrawn}})}) ||
        !transaction.commit()) {
        // Either the trail event or the commit failed. The event is recorded before the commit so
        // that it belongs to the same transaction as the packs.
        summary.problem = QStringLiteral("il catalogo non è stato salvato.");
        return summary;
    }
    return summary;
}

// Columns are read by name, so the SELECT * of the callers does not depend on their order in the
// table. The withdrawn flag is stored as a number, and any value other than 0 counts as withdrawn.
CatalogueDrug fromRow(const Query &row)
{
    CatalogueDrug drug;
    drug.code = row.value(Column::Code).toLongLong();
    drug.aic = row.text(Column::Aic);
    drug.gtin = row.text(Column::Gtin);
    drug.name = row.text(Column::Name);
    drug.package = row.text(Column::Package);
    drug.substance = row.text(Column::Substance);
    drug.species = row.text(Column::Species);
    drug.atcVet = row.text(Column::AtcVet);
    drug.holder = row.text(Column::Holder);
    drug.prescription = row.text(Column::Prescription);
    drug.onSaleFrom = row.text(Column::OnSaleFrom);
    drug.onSaleUntil = row.text(Column::OnSaleUntil);
    drug.notes = row.text(Column::Notes);
    drug.withdrawn = row.value(Column::Withdrawn).toInt() != 0;
    return drug;
}

namespace {

// `column` becomes part of the SQL text, so the callers pass a Column constant and only the value
// is bound. If several packs share the value, the one with the lowest code is taken. `failed` is
// set either way, which keeps a failure apart from no match.
std::optional<CatalogueDrug> byColumn(const Connection &db, QLatin1StringView column,
                                      const QString &value, bool *failed)
{
    Query query(db, QStringLiteral("SELECT * FROM %1 WHERE %2 = :value ORDER BY %3")
                        .arg(Column::Table, column, Column::Code));
    query.bind(QStringLiteral(":value"), value);
    const bool done = query.exec();
    if (failed)
        *failed = !done;
    if (!done || !query.next())
        return std::nullopt;
    return fromRow(query);
}

} // namespace

std::optional<CatalogueDrug> byAic(const Connection &db, const QString &aic, bool *failed)
{
    return byColumn(db, Column::Aic, aic.trimmed(), failed);
}

std::optional<CatalogueDrug> byGtin(const Connection &db, const QString &gtin, bool *failed)
{
    const QString value = gtin.trimmed();
    // A 14-digit code starting with 0 gets a second try: 01234567890123 is looked up as written,
    // then as 1234567890123. The second lookup is skipped after a reported failure, since it would
    // overwrite `failed` and could hide it.
    std::optional<CatalogueDrug> found = byColumn(db, Column::Gtin, value, failed);
    // A scanner reads GTIN-14, the list may hold the pack's EAN-13: the same code after a 0.
    if (!found && value.size() == 14 && value.startsWith(QLatin1Char('0')) && !(failed && *failed))
        found = byColumn(db, Column::Gtin, value.mid(1), failed);
    return found;
}

// Each pair is the label to show and the AIC it stands for. The label ends with the AIC, so two
// packs with the same name and package can still be told apart. Withdrawn packs are left out.
std::vector<std::pair<QString, QString>> choices(const Connection &db, bool *failed)
{
    std::vector<std::pair<QString, QString>> list;
    Query query(db, QStringLiteral("SELECT * FROM %1 WHERE %2 = 0 ORDER BY %3, %4")
                        .arg(Column::Table, Column::Withdrawn, Column::Name, Column::Code));
    const bool done = query.exec();
    if (failed)
        *failed = !done;
    // `done` is tested first, so a failed query is never stepped through and the list stays empty.
    while (done && query.next()) {
        const CatalogueDrug drug = fromRow(query);
        list.emplace_back(QStringLiteral("%1 (%2)").arg(drug.shown(), drug.aic), drug.aic);
    }
    return list;
}

// -1 stands for a failure, which keeps it apart from the 0 of an empty catalogue.
qint64 count(const Connection &db)
{
    Query query(db, QStringLiteral("SELECT COUNT(*) AS n FROM %1").arg(Column::Table));
    if (!query.exec() || !query.next())
        return -1;
    return query.value(QStringLiteral("n")).toLongLong();
}

// Withdrawn packs are listed too and marked as such, unlike in choices(). An empty text sets no
// condition, so it lists the whole catalogue.
std::unique_ptr<ListRows> search(const QString &text, const ListRows::Sizes &sizes)
{
    ListQuery query{Column::Table,
                    {Column::Name, Column::Package, Column::Aic, Column::Gtin, Column::Substance,
                     Column::Holder, Column::Withdrawn, Column::Code},
                    {Column::Name, Column::Code}};
    // One entry for each column above, by position: the seventh turns the withdrawn flag into a
    // word, the eighth writes the code as a plain number. A column added above needs its entry at
    // the same place here.
    query.texts = {{},
                   {},
                   {},
                   {},
                   {},
                   {},
                   [](const QVariant &withdrawn) {
                       return withdrawn.toInt() != 0 ? QStringLiteral("Ritirato") : QString();
                   },
                   [](const QVariant &code) { return QString::number(code.toLongLong()); }};
    const QString value = text.trimmed();
    if (!value.isEmpty()) {
        static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
        // Digits alone are searched as the start of an AIC or a GTIN, anything else as the start
        // of a name or a substance: "103" looks among the codes, "103 mg" among the names.
        const bool code = digits.match(value).hasMatch();
        const QString first = code ? QString(Column::Aic) : QString(Column::Name);
        const QString second = code ? QString(Column::Gtin) : QString(Column::Substance);
        // The two conditions need different placeholders, since each binds its own set of names.
        query.where = QStringLiteral("(%1 OR %2)")
                          .arg(startsWith(first, QStringLiteral(":primo")),
                               startsWith(second, QStringLiteral(":secondo")));
        // The placeholder names have to be those used in the condition above. On the file this
        // makes eight values, four for each column; on a server two.
        query.values = startsWithValues(QStringLiteral(":primo"), value) +
                       startsWithValues(QStringLiteral(":secondo"), value);
    }
    return ListRows::open(query, sizes);
}

} // namespace DrugCatalogue
