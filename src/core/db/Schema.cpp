/*
 * Holds the program's table layout as SQL and brings a database up to it. The layout is written
 * once, in `statements`; readDeclaredTables() runs it on an empty database in memory and reads the
 * columns back, and makePlan() compares a file with them and lists the statements the file lacks.
 * For an SQLite file upgradeThrough() gives that plan maker to upgradeWith(); for a PostgreSQL
 * connection it gives the server's own upgrade instead. When a file's upgrade has succeeded,
 * keepNumbersUnique() sees to the rule on invoice numbers. The declared layout is built once and
 * shared for the whole run.
 */
#include "core/db/Schema.h"

#include "core/db/Failures.h"
#include "core/db/SchemaSteps.h"
#include "core/db/ServerSchema.h"
#include "core/db/Sqlite.h"
#include "core/db/columns/AppointmentColumns.h"
#include "core/db/columns/AttachmentColumns.h"
#include "core/db/columns/ClientColumns.h"
#include "core/db/columns/ClinicColumns.h"
#include "core/db/columns/CreditNoteColumns.h"
#include "core/db/columns/DrugCatalogueColumns.h"
#include "core/db/columns/DrugSaleColumns.h"
#include "core/db/columns/DrugStockColumns.h"
#include "core/db/columns/EventColumns.h"
#include "core/db/columns/InvoiceColumns.h"
#include "core/db/columns/LoginColumns.h"
#include "core/db/columns/NoteColumns.h"
#include "core/db/columns/OutboxColumns.h"
#include "core/db/columns/PatientColumns.h"
#include "core/db/columns/PrescriptionColumns.h"
#include "core/db/columns/RecallColumns.h"
#include "core/db/columns/RecordCardColumns.h"
#include "core/db/columns/RevListColumns.h"
#include "core/db/columns/TaxColumns.h"
#include "core/db/columns/UserColumns.h"
#include "core/db/columns/VaccinationColumns.h"
#include "core/db/columns/WeightColumns.h"

#include <QDir>
#include <QHash>

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>

#include <sqlite3.h>

#include <algorithm>
#include <memory>
#include <utility>

namespace {

// A declared column: its name and what follows the name in CREATE TABLE.
struct Declared
{
    // Both members are views and own no text: what they point to has to outlive the call of
    // createTable() that joins them into a statement, as string literals do.
    QLatin1StringView name;
    QLatin1StringView type;
};

// Text columns compare without regard to case, also for the plain sqlite3 shell.
constexpr QLatin1StringView Text{"TEXT COLLATE NOCASE"};
// May be null and has no default, so makePlan() can add such a column to a table that already
// holds rows; the old rows then read as null.
constexpr QLatin1StringView Integer{"INTEGER"};
// SQLite does not add a NOT NULL column without a default to an existing table. A column of this
// type has to be there when its table is made: declared later, it makes makePlan() stop with a
// problem for a file that has the table without it.
constexpr QLatin1StringView RequiredInteger{"INTEGER NOT NULL"};
constexpr QLatin1StringView Real{"REAL"};
// The column is SQLite's rowid under another name, so a row inserted without a code is given one.
// AUTOINCREMENT keeps the code of a deleted row from being given again, so a code noted in another
// table cannot come to mean a newer row. As a primary key it cannot be added to an existing table
// either.
constexpr QLatin1StringView Counter{"INTEGER PRIMARY KEY AUTOINCREMENT"};
constexpr QLatin1StringView Bytes{"BLOB"};

// A name as SQL reads it: quoted when it holds more than letters, digits and underscores.
QString sqlName(QLatin1StringView name)
{
    // Only ASCII letters, digits and underscores count as plain, so an accented letter or a space
    // asks for quotes: due_day stays as it is, while due day comes back as "due day", quotes
    // included. The name goes between the quotes as it stands, so it must hold no double quote of
    // its own.
    const bool plain = std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_';
    });
    return plain ? QString(name) : QLatin1Char('"') + name + QLatin1Char('"');
}

// CREATE TABLE IF NOT EXISTS, a column a line, and the table's constraint, if any, last.
QString createTable(QLatin1StringView table, std::initializer_list<Declared> columns,
                    const QString &constraint = QString())
{
    // With table t, the columns code (Counter) and name (Text) and no constraint, the lines are
    // "code INTEGER PRIMARY KEY AUTOINCREMENT" and "name TEXT COLLATE NOCASE", joined by a comma
    // and a line break. Column names pass through sqlName(), but the table's name is written as it
    // is and must be plain. The opening words matter too: readDeclaredTables() finds the table's
    // name by them.
    QStringList lines;
    for (const Declared &column : columns)
        lines << sqlName(column.name) + QLatin1Char(' ') + column.type;
    // SQL accepts a table constraint only after the last column.
    if (!constraint.isEmpty())
        lines << constraint;
    return QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (\n        %2)")
        .arg(table, lines.join(QStringLiteral(",\n        ")));
}

// Made to be passed as createTable()'s constraint; both names must be plain, as they are not
// quoted. SQLite keeps such a rule with an index it makes itself, which is what hasUniqueNumbers()
// finds for the invoices. makePlan() compares tables, columns and named indexes but no
// constraints, so a rule added here reaches only the tables made from then on.
QString unique(QLatin1StringView first, QLatin1StringView second)
{
    return QStringLiteral("UNIQUE (%1, %2)").arg(first, second);
}

// CREATE INDEX IF NOT EXISTS <table>_<suffix> ON <table>(<columns>).
QString createIndex(QLatin1StringView table, QLatin1StringView suffix,
                    std::initializer_list<QLatin1StringView> columns)
{
    // Table t, suffix lot and the columns aic and lot give "CREATE INDEX IF NOT EXISTS t_lot ON
    // t(aic, lot)". The order of the columns counts: such an index serves a search by aic alone,
    // but not one by lot alone. makePlan() knows an index by its name only, so a change of columns
    // under the same suffix does not reach files that already have the index.
    QStringList names;
    for (const QLatin1StringView column : columns)
        names << sqlName(column);
    return QStringLiteral("CREATE INDEX IF NOT EXISTS %1_%2 ON %1(%3)")
        .arg(table, suffix, names.join(QStringLiteral(", ")));
}

// The column's name doubles as the suffix, so the index of t on day is t_day. The suffix is not
// quoted: a column whose name needs quotes has to use the form above, with a plain suffix of its
// own.
QString createIndex(QLatin1StringView table, QLatin1StringView column)
{
    return createIndex(table, column, {column});
}

// Made once, when the program starts, from the column names of each table. The order is a rule:
// the statements run one after the other in readDeclaredTables(), so an index has to stand after
// the table it belongs to. Tables and indexes are told apart later by their first words.
const QStringList statements = [] {
    namespace Client = ClientColumns;
    namespace Patient = PatientColumns;
    namespace Invoice = InvoiceColumns;
    namespace Numbering = NumberingColumns;
    namespace Card = RecordCardColumns;
    namespace Drug = DrugSaleColumns;
    namespace Note = NoteColumns;
    namespace Credit = CreditNoteColumns;
    namespace Recipient = RecipientColumns;
    namespace Recall = RecallColumns;
    namespace Opposition = StsOppositionColumns;
    namespace Sending = StsSendingColumns;
    namespace EFile = EInvoiceFileColumns;
    namespace Outbox = OutboxColumns;
    namespace Sender = OutboxSenderColumns;
    namespace Weight = WeightColumns;
    namespace Dose = VaccinationColumns;
    namespace File = AttachmentColumns;
    namespace Catalogue = DrugCatalogueColumns;
    namespace Stock = DrugStockColumns;
    namespace RevList = RevListColumns;
    namespace Prescription = PrescriptionColumns;
    namespace PrescriptionLine = PrescriptionLineColumns;
    namespace User = UserColumns;
    namespace Visit = AppointmentColumns;
    namespace Event = EventColumns;
    // A column added to a table here reaches existing files through the ALTER TABLE that
    // makePlan() writes, provided it may be null or has a default. A renamed column counts as a
    // new one there: the old column stays with its data and the new one starts empty. A changed
    // type or default of a column already in the file is not noticed, since only names are
    // compared.
    return QStringList{
        createTable(Client::Table, {{Client::Code, Counter},
                                    {Client::PersonType, Text},
                                    {Client::Surname, Text},
                                    {Client::FirstName, Text},
                                    {Client::City, Text},
                                    {Client::Province, Text},
                                    {Client::PostCode, Text},
                                    {Client::Address, Text},
                                    {Client::BirthPlace, Text},
                                    {Client::Sex, Text},
                                    {Client::VatNumber, Text},
                                    {Client::TaxCode, Text},
                                    {Client::HomePhone, Text},
                                    {Client::OtherPhone, Text},
                                    {Client::MobilePhone, Text},
                                    {Client::Email, Text},
                                    {Client::RegisteredBy, Text},
                                    {Client::RegisteredOn, Text},
                                    {Client::MessageConsent, Text}}),
        createIndex(Client::Table, Client::Surname),
        createTable(Patient::Table, {{Patient::Code, Counter},
                                     {Patient::Name, Text},
                                     {Patient::Species, Text},
                                     {Patient::Breed, Text},
                                     {Patient::Sex, Text},
                                     {Patient::Age, Text},
                                     {Patient::Weight, Text},
                                     {Patient::OwnerCode, Text},
                                     {Patient::Tattoo, Text},
                                     {Patient::Microchip, Text},
                                     {Patient::EnteredOn, Text},
                                     {Patient::ChipImplantedOn, Text},
                                     {Patient::RegisteredOn, Text},
                                     {Patient::RegistryState, Text},
                                     {Patient::Passport, Text}}),
        createIndex(Patient::Table, Patient::Name),
        createIndex(Patient::Table, Patient::OwnerCode),
        createTable(Invoice::Table,
                    {{Invoice::Year, RequiredInteger},
                     {Invoice::Number, RequiredInteger},
                     {Invoice::Visit, Real},
                     {Invoice::Vaccines, Real},
                     {Invoice::Surgery, Real},
                     {Invoice::Medical, Real},
                     {Invoice::Laboratory, Real},
                     {Invoice::Therapy, Real},
                     {Invoice::Date, Text},
                     {Invoice::Taxable, Real},
                     {Invoice::Vat, Real},
                     {Invoice::Enpav, Real},
                     {Invoice::Withholding, Real},
                     {Invoice::InvoiceTotal, Real},
                     {Invoice::Total, Real},
                     {Invoice::ClientCode, Text},
                     {Invoice::PaymentType, Text},
                     {Invoice::State, Text},
                     {Invoice::VatRate, Integer},
                     {Invoice::Regime, Text},
                     {Invoice::Stamp, Real},
                     {Invoice::StampCharged, Integer}},
                    unique(Invoice::Year, Invoice::Number)),
        createIndex(Invoice::Table, Invoice::Date),
        createIndex(Invoice::Table, Invoice::ClientCode),
        createTable(Numbering::Table, {{Numbering::Year, Integer}, {Numbering::Number, Integer}}),
        createTable(Card::Table, {{Card::Number, Counter},
                                  {Card::ClientCode, Text},
                                  {Card::PatientName, Text},
                                  {Card::PatientCode, Text},
                                  {Card::Doctor, Text},
                                  {Card::Date, Text},
                                  {Card::RecentHistory, Text},
                                  {Card::PastHistory, Text},
                                  {Card::Temperature, Text},
                                  {Card::MucousMembranes, Text},
                                  {Card::LymphNodes, Text},
                                  {Card::Breathing, Text},
                                  {Card::Pulse, Text},
                                  {Card::Auscultation, Text},
                                  {Card::Skin, Text},
                                  {Card::Hydration, Text},
                                  {Card::Musculoskeletal, Text},
                                  {Card::Urogenital, Text},
                                  {Card::Abdomen, Text},
                                  {Card::Sensorium, Text},
                                  {Card::DiagnosticPlan, Text},
                                  {Card::Therapy, Text}}),
        createIndex(Card::Table, Card::PatientName),
        createTable(Drug::Table, {{Drug::Drug, Text},
                                  {Drug::Quantity, Text},
                                  {Drug::Date, Text},
                                  {Drug::Price, Text},
                                  {Drug::ClientCode, Integer}}),
        createTable(
            Note::Table,
            {{Note::Code, Counter}, {Note::Type, Text}, {Note::Day, Text}, {Note::Text, Text}}),
        createIndex(Note::Table, Note::Day),
        // Credit notes: their own yearly numbering, each linked to the invoice it credits, with
        // the credited fees and the amounts worked out at the invoice's own rate and regime.
        createTable(Credit::Table,
                    {{Credit::Year, RequiredInteger},
                     {Credit::Number, RequiredInteger},
                     {Credit::Date, Text},
                     {Credit::InvoiceYear, RequiredInteger},
                     {Credit::InvoiceNumber, RequiredInteger},
                     {Credit::InvoiceDate, Text},
                     {Credit::ClientCode, Text},
                     {Credit::Visit, Real},
                     {Credit::Vaccines, Real},
                     {Credit::Surgery, Real},
                     {Credit::Medical, Real},
                     {Credit::Laboratory, Real},
                     {Credit::Therapy, Real},
                     {Credit::Taxable, Real},
                     {Credit::Vat, Real},
                     {Credit::Enpav, Real},
                     {Credit::Withholding, Real},
                     {Credit::InvoiceTotal, Real},
                     {Credit::Total, Real},
                     {Credit::VatRate, Integer},
                     {Credit::Regime, Text},
                     {Credit::Stamp, Real},
                     {Credit::StampCharged, Integer},
                     {Credit::Reason, Text}},
                    unique(Credit::Year, Credit::Number)),
        createIndex(Credit::Table, QLatin1StringView("fattura"),
                    {Credit::InvoiceYear, Credit::InvoiceNumber}),
        // Where a client's electronic invoices go: its recipient code or its PEC address.
        createTable(Recipient::Table,
                    {{Recipient::ClientCode, QLatin1StringView("INTEGER PRIMARY KEY")},
                     {Recipient::RecipientCode, Text},
                     {Recipient::Pec, Text}}),
        // Recalls that bring an animal back (a vaccination, a follow-up): data_scadenza is the
        // due day as every date is kept ("dd/mm/yy"), giorno_scadenza the same day as yyyymmdd,
        // which orders the rows and selects a period.
        createTable(Recall::Table, {{Recall::Code, Counter},
                                    {Recall::PatientCode, Integer},
                                    {Recall::OwnerCode, Integer},
                                    {Recall::Kind, Text},
                                    {Recall::Description, Text},
                                    {Recall::Due, Text},
                                    {Recall::DueDay, Integer},
                                    {Recall::State, Text},
                                    {Recall::Notices, QLatin1StringView("INTEGER DEFAULT 0")},
                                    {Recall::LastNotice, Text},
                                    {Recall::LastChannel, Text},
                                    {Recall::Note, Text}}),
        createIndex(Recall::Table, Recall::DueDay),
        createIndex(Recall::Table, Recall::PatientCode),
        // The Sistema Tessera Sanitaria: the invoices whose client opposed the transmission, and
        // the life of each record sent (operation, file, protocollo, outcome).
        createTable(Opposition::Table,
                    {{Opposition::InvoiceYear, RequiredInteger},
                     {Opposition::InvoiceNumber, RequiredInteger}},
                    unique(Opposition::InvoiceYear, Opposition::InvoiceNumber)),
        createTable(Sending::Table, {{Sending::Code, Counter},
                                     {Sending::SpendingYear, Integer},
                                     {Sending::InvoiceYear, Integer},
                                     {Sending::InvoiceNumber, Integer},
                                     {Sending::Operation, Text},
                                     {Sending::Document, Text},
                                     {Sending::File, Text},
                                     {Sending::PreparedOn, Text},
                                     {Sending::Protocol, Text},
                                     {Sending::SentOn, Text},
                                     {Sending::State, Text},
                                     {Sending::Outcome, Text}}),
        createIndex(Sending::Table, Sending::SpendingYear),
        createIndex(Sending::Table, Sending::Protocol),
        // Every electronic-invoice file written, by its progressive: one sequence for every desk.
        createTable(EFile::Table, {{EFile::Progressive, QLatin1StringView("INTEGER PRIMARY KEY")},
                                   {EFile::InvoiceYear, Integer},
                                   {EFile::InvoiceNumber, Integer},
                                   {EFile::FileName, Text},
                                   {EFile::DocumentKind, Text}}),
        Schema::clinicDataTable(),
        // The outbox: each item of a sending with its state and its claim, and the one sender
        // at work on each kind.
        createTable(Outbox::Table,
                    {{Outbox::Code, Counter},
                     {Outbox::Kind, QLatin1StringView("TEXT NOT NULL")},
                     {Outbox::Key, QLatin1StringView("TEXT NOT NULL")},
                     {Outbox::State, Text},
                     {Outbox::Desk, Text},
                     {Outbox::Process, Integer},
                     {Outbox::Run, Text},
                     {Outbox::ClaimedOn, Text},
                     {Outbox::SentOn, Text},
                     {Outbox::Answer, Text}},
                    unique(Outbox::Kind, Outbox::Key)),
        createTable(Sender::Table,
                    {{Sender::Kind, QLatin1StringView("TEXT NOT NULL")},
                     {Sender::Desk, Text},
                     {Sender::Process, Integer},
                     {Sender::Run, Text},
                     {Sender::StartedOn, Text},
                     {Sender::SeenOn, Text}},
                    QStringLiteral("UNIQUE (%1)").arg(Sender::Kind)),
        // The animal's story: each weighing and each vaccination, with the day (yyyy-MM-dd)
        // and the login that added it.
        createTable(Weight::Table, {{Weight::Code, Counter},
                                    {Weight::PatientCode, Integer},
                                    {Weight::Day, Text},
                                    {Weight::Kg, Real},
                                    {Weight::By, Text}}),
        createIndex(Weight::Table, Weight::PatientCode),
        createTable(Dose::Table, {{Dose::Code, Counter},
                                  {Dose::PatientCode, Integer},
                                  {Dose::CardNumber, Integer},
                                  {Dose::Day, Text},
                                  {Dose::Product, Text},
                                  {Dose::Lot, Text},
                                  {Dose::LotExpiry, Text},
                                  {Dose::Vet, Text},
                                  {Dose::NextDue, Text},
                                  {Dose::By, Text}}),
        createIndex(Dose::Table, Dose::PatientCode),
        // The files attached to an animal, kept whole in the row with a picture's thumbnail.
        createTable(File::Table, {{File::Code, Counter},
                                  {File::PatientCode, Integer},
                                  {File::CardNumber, Integer},
                                  {File::FileName, Text},
                                  {File::Kind, Text},
                                  {File::Size, Integer},
                                  {File::Day, Text},
                                  {File::Time, Text},
                                  {File::By, Text},
                                  {File::Thumbnail, Bytes},
                                  {File::Content, Bytes}}),
        createIndex(File::Table, File::PatientCode),
        // The veterinary medicines as the Ministry of Health publishes them, one row per AIC.
        createTable(Catalogue::Table,
                    {{Catalogue::Code, Counter},
                     {Catalogue::Aic, Text},
                     {Catalogue::Gtin, Text},
                     {Catalogue::Name, Text},
                     {Catalogue::Package, Text},
                     {Catalogue::Substance, Text},
                     {Catalogue::Species, Text},
                     {Catalogue::AtcVet, Text},
                     {Catalogue::Holder, Text},
                     {Catalogue::Prescription, Text},
                     {Catalogue::OnSaleFrom, Text},
                     {Catalogue::OnSaleUntil, Text},
                     {Catalogue::Notes, Text},
                     {Catalogue::Withdrawn, QLatin1StringView("INTEGER DEFAULT 0")}}),
        createIndex(Catalogue::Table, Catalogue::Aic),
        createIndex(Catalogue::Table, Catalogue::Gtin),
        createIndex(Catalogue::Table, Catalogue::Name),
        createIndex(Catalogue::Table, Catalogue::Substance),
        // Every load and unload of the clinic's stock, by lot, with who recorded it and when.
        createTable(Stock::Table, {{Stock::Code, Counter},
                                   {Stock::Aic, Text},
                                   {Stock::Lot, Text},
                                   {Stock::Expiry, Text},
                                   {Stock::Kind, Text},
                                   {Stock::Packs, RequiredInteger},
                                   {Stock::Supplier, Text},
                                   {Stock::ClientCode, Integer},
                                   {Stock::PatientCode, Integer},
                                   {Stock::Day, Text},
                                   {Stock::Who, Text},
                                   {Stock::RecordedAt, Text}}),
        createIndex(Stock::Table, QLatin1StringView("lotto"), {Stock::Aic, Stock::Lot}),
        createIndex(Stock::Table, Stock::Day),
        createTable(RevList::Table, {{RevList::Code, Counter},
                                     {RevList::List, Text},
                                     {RevList::From, Text},
                                     {RevList::To, Text},
                                     {RevList::MadeOn, Text},
                                     {RevList::Who, Text}}),
        createTable(Prescription::Table, {{Prescription::Code, Counter},
                                          {Prescription::PatientCode, Integer},
                                          {Prescription::ClientCode, Integer},
                                          {Prescription::CardNumber, Integer},
                                          {Prescription::Number, Text},
                                          {Prescription::Pin, Text},
                                          {Prescription::Day, Text},
                                          {Prescription::Who, Text}}),
        createIndex(Prescription::Table, Prescription::PatientCode),
        createTable(PrescriptionLine::Table, {{PrescriptionLine::Code, Counter},
                                              {PrescriptionLine::Prescription, RequiredInteger},
                                              {PrescriptionLine::Aic, Text},
                                              {PrescriptionLine::Packs, Integer},
                                              {PrescriptionLine::Dosage, Text},
                                              {PrescriptionLine::Duration, Text}}),
        createIndex(PrescriptionLine::Table, PrescriptionLine::Prescription),
        // The people who log in, shared by every desk (the password only as its hash).
        createTable(User::Table,
                    {{User::Code, Counter},
                     {User::Name, QLatin1StringView("TEXT NOT NULL COLLATE NOCASE")},
                     {User::Hash, QLatin1StringView("TEXT NOT NULL")},
                     {User::FullName, Text},
                     {User::Role, QLatin1StringView("TEXT NOT NULL")},
                     {User::Active, QLatin1StringView("INTEGER NOT NULL DEFAULT 1")},
                     {User::CreatedAt, Text},
                     {User::LastLogin, Text},
                     {User::FailedAttempts, QLatin1StringView("INTEGER NOT NULL DEFAULT 0")},
                     {User::LockedUntil, Text},
                     {User::MustChange, QLatin1StringView("INTEGER NOT NULL DEFAULT 0")}},
                    QStringLiteral("UNIQUE (%1)").arg(User::Name)),
        // The appointments: a day's read by its day, a vet's week by the vet and the day.
        createTable(Visit::Table, {{Visit::Code, Counter},
                                   {Visit::Day, Text},
                                   {Visit::Start, Text},
                                   {Visit::Minutes, Integer},
                                   {Visit::Vet, Text},
                                   {Visit::ClientCode, Integer},
                                   {Visit::PatientCode, Integer},
                                   {Visit::ClientName, Text},
                                   {Visit::PatientName, Text},
                                   {Visit::Phone, Text},
                                   {Visit::Reason, Text},
                                   {Visit::State, Text},
                                   {Visit::Note, Text},
                                   {Visit::BookedBy, Text},
                                   {Visit::BookedOn, Text}}),
        createIndex(Visit::Table, QLatin1StringView("giorno_veterinario"),
                    {Visit::Day, Visit::Vet, Visit::Start}),
        // The trail of who did what: only ever appended, each event chained to the one before.
        createTable(Event::Table, {{Event::Code, Counter},
                                   {Event::When, QLatin1StringView("TEXT NOT NULL")},
                                   {Event::Who, Text},
                                   {Event::Desk, Text},
                                   {Event::Kind, Text},
                                   {Event::TableName, Text},
                                   {Event::Key, Text},
                                   {Event::Before, Text},
                                   {Event::After, Text},
                                   {Event::PreviousHash, QLatin1StringView("TEXT NOT NULL")},
                                   {Event::Hash, QLatin1StringView("TEXT NOT NULL")}}),
        createIndex(Event::Table, Event::When),
        createIndex(Event::Table, QLatin1StringView("chi_quando"), {Event::Who, Event::When}),
        createIndex(Event::Table, QLatin1StringView("azione_quando"), {Event::Kind, Event::When}),
        createIndex(Event::Table, QLatin1StringView("tabella_quando"),
                    {Event::TableName, Event::When}),
    };
}();

// The totals of the invoice list, kept current by triggers in the transaction of every change to
// Fatture, so that the list need not add up every invoice when it opens. A row per state
// ("Attiva", "Annullata"): the sum of totale_complessivo by Neumaier's compensated addition (the
// sum and what its additions rounded away, as AmountTotal adds), and whether the total must be
// added up again from the invoices (a total stored as text, or a table made for a file that
// already had invoices). The table is the program's own: no copy or export carries it.
const QString KeptTotalsTable = InvoiceTotalColumns::Table;

// The statement that adds an amount (an SQL expression) to the kept total of a state.
QString addedToKeptTotal(const QString &state, const QString &stored, bool subtract)
{
    // What the trigger adds: a real or integer total with its value (negated when subtracting),
    // anything else as 0.0. In an UPDATE every right-hand side reads the row's old values, so %4
    // is the old sum throughout. With a sum of 1e16 and an amount of 1.0, the new sum rounds to
    // 1e16, and (1e16 - 1e16) + 1.0 puts the lost 1.0 into the compensation. A total stored as
    // text also sets the mark, while a null one does not. The state is matched exactly; one
    // without a row in the table changes nothing.
    const QString amount =
        QStringLiteral("(%1CASE typeof(%2) WHEN 'real' THEN %2 WHEN 'integer' THEN %2 ELSE 0.0 "
                       "END)")
            .arg(subtract ? QStringLiteral("-") : QString(), stored);
    // %4 the sum, %5 what its additions rounded away, %6 the mark to add up again.
    return QStringLiteral("UPDATE %7 SET %4 = %4 + %1, %5 = %5 + CASE WHEN abs(%4) >= abs(%1) THEN "
                          "(%4 - (%4 + %1)) + %1 ELSE (%1 - (%4 + %1)) + %4 END, %6 = %6 OR "
                          "typeof(%2) NOT IN ('real', 'integer', 'null') WHERE %8 = %3 COLLATE "
                          "BINARY;")
        .arg(amount, stored, state, InvoiceTotalColumns::Sum, InvoiceTotalColumns::Compensation,
             InvoiceTotalColumns::Redo, InvoiceTotalColumns::Table, InvoiceTotalColumns::State);
}

// Name and statement of the kept totals' table and triggers, in the order they are made.
QList<std::pair<QString, QString>> keptTotalsStatements()
{
    namespace Kept = InvoiceTotalColumns;
    namespace Invoice = InvoiceColumns;
    // A column of the old or of the new row: "OLD.stato_fattura".
    const auto of = [](const char *row, QLatin1StringView column) {
        return QStringLiteral("%1.%2").arg(QLatin1StringView(row), column);
    };
    // makePlan() looks for the triggers by these names alone. Under a new name a trigger would be
    // added beside the old one in files that have it, and each change would be counted twice; a
    // new body under the old name would not reach those files at all.
    const QString inserted = QStringLiteral("%1_inserita").arg(Kept::Table);
    const QString removed = QStringLiteral("%1_tolta").arg(Kept::Table);
    const QString changed = QStringLiteral("%1_cambiata").arg(Kept::Table);
    // The order is needed: the triggers only UPDATE, so the two rows have to be there for an
    // amount to be kept. The first two entries carry the same name, so that a file without the
    // table gets both the table and its rows. Sums start at 0.0 and the mark comes from EXISTS: 1
    // when the file already holds invoices, 0 when it holds none. The last trigger takes the old
    // total from the old state and adds the new one to the new state: 100.0 going from Attiva to
    // Annullata lowers one by 100.0 and raises the other by it. Its IS NOT also sees changes from
    // or to null.
    return {
        {KeptTotalsTable,
         QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2 TEXT PRIMARY KEY, %3 "
                        "REAL NOT NULL, %4 REAL NOT NULL, %5 INTEGER NOT NULL)")
             .arg(Kept::Table, Kept::State, Kept::Sum, Kept::Compensation, Kept::Redo)},
        {KeptTotalsTable,
         QStringLiteral("INSERT OR IGNORE INTO %1 SELECT stato, 0.0, 0.0, EXISTS (SELECT 1 FROM "
                        "%2) FROM (SELECT 'Attiva' AS stato UNION ALL SELECT 'Annullata')")
             .arg(Kept::Table, Invoice::Table)},
        {inserted,
         QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 AFTER INSERT ON %2 BEGIN %3 END")
             .arg(inserted, Invoice::Table,
                  addedToKeptTotal(of("NEW", Invoice::State), of("NEW", Invoice::Total), false))},
        {removed,
         QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 AFTER DELETE ON %2 BEGIN %3 END")
             .arg(removed, Invoice::Table,
                  addedToKeptTotal(of("OLD", Invoice::State), of("OLD", Invoice::Total), true))},
        {changed,
         QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 AFTER UPDATE OF %2, %3 ON %4 WHEN OLD.%2 "
                        "IS NOT NEW.%2 OR OLD.%3 IS NOT NEW.%3 COLLATE BINARY BEGIN %5 %6 END")
             .arg(changed, Invoice::Total, Invoice::State, Invoice::Table,
                  addedToKeptTotal(of("OLD", Invoice::State), of("OLD", Invoice::Total), true),
                  addedToKeptTotal(of("NEW", Invoice::State), of("NEW", Invoice::Total), false))},
    };
}

// The login: the one user name and the Argon2id hash of its password, so that the login goes
// with the data (every desk of a server shares it, and removing a settings file resets nothing).
// A single row, numbered 1. The program's own table: no copy or export carries it.
const QString AccessTable = LoginColumns::Table;

using Schema::Column;
using Schema::Table;

QString quoted(const QString &name)
{
    // Doubles the quotes inside, so the result is one name whatever it holds: a"b becomes "a""b".
    // The copy is needed because replace() changes the string it is called on.
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

// The declared tables with their columns, read back from an empty database in memory made from
// the declared statements, so that the layout is written down once, as SQL.
const QList<Table> &readDeclaredTables()
{
    // Built at the first call and kept for the rest of the run, so the references given out stay
    // valid and the statements are tried only once.
    static const QList<Table> tables = [] {
        QList<Table> result;
        sqlite3 *raw = nullptr;
        const int opened =
            sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        // The handle takes the connection before the result is looked at, because sqlite3_open_v2
        // usually gives one that has to be closed even when it fails.
        const Sqlite::Handle memory(raw);
        if (opened != SQLITE_OK)
            return result;
        // Captures the table's name without its opening quote, if it has one. Index statements do
        // not match, so they are run below but add no table to the result.
        static const QRegularExpression tableName(
            QStringLiteral(R"(^\s*CREATE\s+TABLE\s+IF\s+NOT\s+EXISTS\s+"?([^\s"(]+))"),
            QRegularExpression::CaseInsensitiveOption);
        // Every statement is run, the indexes too: an index on a column that its table does not
        // declare, or a slip in the SQL, ends the program at the first use of the layout instead
        // of reaching a clinic's file.
        for (const QString &statement : statements) {
            QString error;
            if (!Sqlite::execute(raw, statement.toUtf8().constData(), &error))
                qFatal("Invalid table layout: %s", qPrintable(error));
            const QRegularExpressionMatch match = tableName.match(statement);
            // The statement itself is kept with the name: makePlan() uses it as it is when a file
            // lacks the whole table. The columns are filled in the next loop.
            if (match.hasMatch())
                result.append({match.captured(1), statement, {}});
        }
        for (Table &table : result) {
            // The rows of table_info hold, from 0: the position, name, type, NOT NULL, default and
            // place in the primary key. The numbers used below are these.
            const QByteArray pragma = "PRAGMA table_info(" + quoted(table.name).toUtf8() + ")";
            const Sqlite::Statement statement = Sqlite::prepare(raw, pragma);
            sqlite3_stmt *info = statement.get();
            while (info && sqlite3_step(info) == SQLITE_ROW) {
                // Copies the text at once, because SQLite's pointer is good only until the next
                // step on the statement. A null comes back as a null string.
                const auto text = [info](int i) {
                    return QString::fromUtf8(
                        reinterpret_cast<const char *>(sqlite3_column_text(info, i)));
                };
                Column column;
                column.name = text(1);
                const QString type = text(2);
                const bool notNull = sqlite3_column_int(info, 3) != 0;
                // Asked of the value before text(4) reads it, since SQLite's answer about the type
                // is no longer defined after a conversion. Null here means that no default was
                // declared; a declared default of 0 arrives as the text "0".
                const bool hasDefault = sqlite3_column_type(info, 4) != SQLITE_NULL;
                const bool primaryKey = sqlite3_column_int(info, 5) != 0;
                const char *collation = nullptr;
                // table_info says nothing of the collation, so it is asked for column by column.
                // Without it a text column added to an old file would compare with regard to case,
                // unlike the same column in a new file. The pointer stays null if the call fails.
                sqlite3_table_column_metadata(raw, "main", table.name.toUtf8().constData(),
                                              column.name.toUtf8().constData(), nullptr, &collation,
                                              nullptr, nullptr, nullptr);
                // Puts together what ALTER TABLE needs after the name. "INTEGER NOT NULL DEFAULT
                // 1" is read back as type INTEGER, NOT NULL and default 1, and comes out as the
                // same words; "TEXT COLLATE NOCASE" has only its collation to add. BINARY is
                // SQLite's own default and is left out. PRIMARY KEY is not written here: a key
                // column's definition is not complete, and `addable` keeps it from being used that
                // way.
                column.definition = type;
                if (notNull)
                    column.definition += QStringLiteral(" NOT NULL");
                if (hasDefault)
                    column.definition += QStringLiteral(" DEFAULT ") + text(4);
                if (collation && qstrcmp(collation, "BINARY") != 0)
                    column.definition += QStringLiteral(" COLLATE ") + QString::fromUtf8(collation);
                // The two cases SQLite refuses in ADD COLUMN: a primary key, and a NOT NULL column
                // with no default to give the rows already there. INTEGER NOT NULL DEFAULT 0 can
                // be added, INTEGER NOT NULL cannot.
                column.addable = !primaryKey && (!notNull || hasDefault);
                column.type = type;
                column.primaryKey = primaryKey;
                column.notNull = notNull;
                table.columns.append(column);
            }
        }
        return result;
    }();
    return tables;
}

// Compares the file's tables with the declared ones. Only reads.
bool makePlan(QSqlDatabase &db, Schema::Plan &plan, QSqlError &error)
{
    QSqlQuery query(db);
    // The number that the upgrade writes back through the statement in upgradeThrough(). SQLite
    // gives 0 for a file in which it was never set.
    if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next()) {
        error = query.lastError();
        return false;
    }
    plan.version = query.value(0).toInt();
    // Ends the read, here and after each query below, so that no open statement keeps its hold on
    // the file once the plan is made.
    query.finish();

    // Tables, indexes and triggers go into one list, since each is looked for only by its name.
    // The names are in lower case because SQLite does not tell FATTURE from Fatture, so each name
    // looked for has to be lowered as well.
    QStringList existing;
    if (!query.exec(
            QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table', 'index', "
                           "'trigger')"))) {
        error = query.lastError();
        return false;
    }
    while (query.next())
        existing << query.value(0).toString().toLower();
    query.finish();

    for (const Table &table : readDeclaredTables()) {
        if (!existing.contains(table.name.toLower())) {
            // The whole statement already has every column, so there is nothing to compare. Its
            // indexes are found missing further down.
            plan.statements << table.create;
            continue;
        }
        QStringList present;
        if (!query.exec(QStringLiteral("PRAGMA table_info(%1)").arg(quoted(table.name)))) {
            error = query.lastError();
            return false;
        }
        while (query.next())
            present << query.value(1).toString().toLower();
        query.finish();
        // Looks in one direction only: a declared column missing from the file is planned, while a
        // column that the file has and the layout does not know is left alone with its data.
        for (const Column &column : table.columns) {
            if (present.contains(column.name.toLower()))
                continue;
            // An example is a users table without its hash column, which is TEXT NOT NULL with no
            // default: no value could be given to the users already there.
            if (!column.addable) {
                plan.problem = QStringLiteral("alla tabella %1 manca la colonna %2, che non si può "
                                              "aggiungere a una tabella esistente")
                                   .arg(table.name, column.name);
                // True, because the comparison itself worked: `error` is for a file that could not
                // be read, plan.problem for one that was read but cannot be brought up to the
                // layout. The plan is left incomplete at this point, so its statements must not be
                // run when a problem is set.
                return true;
            }
            // Rows already in the table take the default, or null when there is none: a column
            // declared INTEGER DEFAULT 0 reads as 0 in every old row.
            plan.statements << QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                                   .arg(quoted(table.name), quoted(column.name), column.definition);
        }
    }
    // Like the pattern for tables, but for CREATE INDEX with or without UNIQUE; the name is its
    // only group.
    static const QRegularExpression indexName(
        QStringLiteral(R"(^\s*CREATE\s+(?:UNIQUE\s+)?INDEX\s+IF\s+NOT\s+EXISTS\s+"?([^\s"(]+))"),
        QRegularExpression::CaseInsensitiveOption);
    // Comes after the loop over the tables, so that an index on a column the file lacks is made
    // once ALTER TABLE has added that column. The plan has to be run in the order in which it is
    // written.
    for (const QString &statement : statements) {
        const QRegularExpressionMatch match = indexName.match(statement);
        if (match.hasMatch() && !existing.contains(match.captured(1).toLower()))
            plan.statements << statement;
    }
    // These read from Fatture and hang on it, so they follow the statements that make it. Each
    // trigger is looked for by its own name, so a file that has the table but lacks one trigger
    // gets just that trigger.
    for (const auto &[name, statement] : keptTotalsStatements())
        if (!existing.contains(name.toLower()))
            plan.statements << statement;
    // Not part of `statements`, so declaredTables() does not give this table, nor the one of the
    // kept totals. The primary key and the CHECK together allow a single row: a second one
    // numbered 1 breaks the key, and with another number it breaks the CHECK.
    if (!existing.contains(AccessTable.toLower()))
        plan.statements << QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2 INTEGER PRIMARY KEY "
                                          "CHECK (%2 = 1), %3 TEXT NOT NULL, %4 TEXT NOT NULL)")
                               .arg(LoginColumns::Table, LoginColumns::Row, LoginColumns::User,
                                    LoginColumns::Hash);
    return true;
}

// An older file's invoices may lack the rule that a number is used once a year (the table
// was made before it). It is added when the rows allow it; otherwise the numbers used twice
// are said once per run and file.
const char *const InvoiceNumberIndex = "Fatture_anno_numero";

// Counts the unique indexes made of exactly the year and the number, in either order. Both the
// index behind the table's own UNIQUE and the one added by keepNumbersUnique() count. The inner
// query joins an index's columns in their order, so one on year, number and a third column gives
// three names and does not match: it would let a number repeat. False has two meanings, told apart
// by `error`: valid when the file could not be read, untouched when the rule is not there.
bool hasUniqueNumbers(QSqlDatabase &db, QSqlError &error)
{
    QSqlQuery query(db);
    namespace Invoice = InvoiceColumns;
    if (!query.exec(QStringLiteral("SELECT count(*) FROM pragma_index_list('%1') AS i WHERE "
                                   "i.\"unique\" AND (SELECT group_concat(name, ',') FROM "
                                   "(SELECT name FROM pragma_index_info(i.name) ORDER BY seqno)) "
                                   "IN ('%2,%3', '%3,%2')")
                        .arg(Invoice::Table, Invoice::Year, Invoice::Number)) ||
        !query.next()) {
        error = query.lastError();
        return false;
    }
    return query.value(0).toInt() > 0;
}

// The numbers used more than once, "12/2025 (2 volte)", at most 20 of them.
QStringList repeatedNumbers(QSqlDatabase &db, QSqlError &error)
{
    // Rows without a year or a number are passed over, as a unique index lets nulls repeat and
    // they do not stand in its way. The result is sorted by year, then by number. An empty list
    // means no repeats only if `error` is not valid, so the caller has to look at that first.
    QStringList found;
    QSqlQuery query(db);
    if (!query.exec(
            QStringLiteral("SELECT %1, %2, count(*) FROM %3 WHERE %1 IS NOT NULL AND %2 "
                           "IS NOT NULL GROUP BY %2, %1 HAVING count(*) > 1 ORDER BY %2, "
                           "%1 LIMIT 20")
                .arg(InvoiceColumns::Number, InvoiceColumns::Year, InvoiceColumns::Table))) {
        error = query.lastError();
        return found;
    }
    while (query.next())
        found << QStringLiteral("%1/%2 (%3 volte)")
                     .arg(query.value(0).toString(), query.value(1).toString(),
                          query.value(2).toString());
    return found;
}

// The files whose repeated numbers were reported in this run, by the database name of their
// connection. A file that is not in it reads as false. The same file opened under another path
// counts as another file and is reported again.
QHash<QString, bool> &repeatsSaid()
{
    static QHash<QString, bool> said;
    return said;
}

// After the steps, at every opening of the file until it holds: the rule waits for the invoices'
// numbers, which the clinic corrects (the message says to open the program again then).
bool keepNumbersUnique(QSqlDatabase &db, QSqlError &error)
{
    // Looked at first, without taking the write lock, since a file that has the rule needs nothing
    // more. `error` has to come in empty: one left from an earlier step would be taken for a
    // failure of this query.
    const bool unique = hasUniqueNumbers(db, error);
    if (error.isValid())
        return false;
    // Numbers already said to be repeated are not looked for again in this run.
    if (unique || repeatsSaid().value(db.databaseName()))
        return true;
    // BEGIN IMMEDIATE takes the file's write lock at once: no number is repeated meanwhile.
    QSqlQuery query(db);
    // For failures after BEGIN. The error is stored first, and the ROLLBACK runs on a query of its
    // own, so its outcome does not replace the failure that is handed back. Without it the
    // connection would stay inside the transaction and go on holding the write lock.
    const auto failed = [&db, &error](const QSqlError &failure) {
        error = failure;
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        return false;
    };
    // When this fails, for example because another program holds the write lock for too long, no
    // transaction was opened, so there is nothing to roll back and failed() is not used.
    if (!query.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
        error = query.lastError();
        return false;
    }
    // Read under the write lock, so the answer still holds when the index is made below.
    const QStringList repeated = repeatedNumbers(db, error);
    if (error.isValid())
        return failed(error);
    if (!repeated.isEmpty()) {
        // Nothing was written; this gives the lock back before the message is reported, so other
        // desks can save in the meantime.
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        repeatsSaid().insert(db.databaseName(), true);
        Failures::report(QSqlError(
            QString(),
            QStringLiteral("Nel database %1 alcuni numeri di fattura sono usati più di una volta "
                           "nello stesso anno: %2. Finché ci sono, il programma non può impedire "
                           "che un altro programma scriva un numero doppio. Correggere i numeri "
                           "ripetuti (Scorri Fatture), poi riaprire il programma.")
                .arg(QDir::toNativeSeparators(db.databaseName()),
                     repeated.join(QStringLiteral(", "))),
            QSqlError::StatementError));
        // Repeated numbers do not keep the file from being opened: the clinic needs the program to
        // correct them. False is kept for failures of the database.
        return true;
    }
    // IF NOT EXISTS covers another desk that made the same index between the look above and BEGIN.
    // A COMMIT that fails can leave the transaction open, so it goes through failed() as well.
    if (!query.exec(QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS %1 ON %2(%3, %4)")
                        .arg(QLatin1String(InvoiceNumberIndex), InvoiceColumns::Table,
                             InvoiceColumns::Year, InvoiceColumns::Number)) ||
        !query.exec(QStringLiteral("COMMIT")))
        return failed(query.lastError());
    return true;
}

} // namespace

namespace Schema {

// Called while `statements` is being made, so it must not use that list or anything made after it.
QString clinicDataTable()
{
    // The key is the program's own word, compared exactly; a table without a code of its own,
    // so a server gives it the hidden storing order.
    return createTable(
        ClinicColumns::Table,
        {{ClinicColumns::Key, QLatin1StringView("TEXT NOT NULL")}, {ClinicColumns::Value, Text}},
        QStringLiteral("UNIQUE (%1)").arg(ClinicColumns::Key));
}

Outcome upgrade(QSqlDatabase &db)
{
    // The usual way in, with the program's full list of steps; upgradeThrough() takes the list
    // from its caller.
    return upgradeThrough(db, steps());
}

Outcome upgradeThrough(QSqlDatabase &db, const QList<Step> &steps)
{
    if (db.driverName() == QLatin1String("QPSQL"))
        return upgradeWith(db, ServerSchema::upgradeOnServer(), steps);
    // BEGIN IMMEDIATE takes the file's write lock at once.
    static const Upgrade onFile{
        false, makePlan, QStringLiteral("BEGIN IMMEDIATE"), QString(), [](int version) {
            return QStringList{QStringLiteral("PRAGMA user_version = %1").arg(version)};
        }};
    // The rule on the numbers comes after the upgrade because it needs the invoices' table, and
    // because it opens a transaction of its own, which SQLite refuses inside another. If the
    // upgrade failed it is not tried, and the upgrade's error stays as it is. Repeated numbers
    // leave the outcome good; only a failure of the database turns it to false, with its error.
    Outcome outcome = upgradeWith(db, onFile, steps);
    if (outcome.ok && !keepNumbersUnique(db, outcome.error))
        outcome.ok = false;
    return outcome;
}

bool ensure(QSqlDatabase &db)
{
    // Drops the reason of a failure; a caller that has to show it calls upgrade() and reads the
    // outcome's error.
    return upgrade(db).ok;
}

const QList<Table> &declaredTables()
{
    // The list belongs to readDeclaredTables() and lives as long as the program, so a caller may
    // keep the reference. The first call does the work of making the database in memory.
    return readDeclaredTables();
}

QStringList indexStatements()
{
    // Asks only for the opening words, since the whole statement is wanted here and not the
    // index's name.
    static const QRegularExpression index(QStringLiteral(R"(^\s*CREATE\s+(?:UNIQUE\s+)?INDEX)"),
                                          QRegularExpression::CaseInsensitiveOption);
    // Gives the indexes in the order of the layout. The unique index that keepNumbersUnique() adds
    // to older files is not among them, nor are the UNIQUE rules of the tables, which are part of
    // each table's own statement.
    QStringList found;
    for (const QString &statement : statements)
        if (index.match(statement).hasMatch())
            found << statement;
    return found;
}

} // namespace Schema
