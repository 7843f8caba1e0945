/*
 * Gives tests a work folder with its own database, a fixed day, recorded messages, SQL access,
 * sample rows and ways to drive screens. WorkFolder comes first: it sets the current folder and,
 * with a test server, the address of a fresh database. TestDb then opens a connection for each
 * statement, and Fixtures writes its rows through it. MessageLog, FixedDay and WorkFolder each
 * keep the state they replace, so nested ones must end in reverse order. Failures go through
 * TestSupport::fail, except broken SQL or a missing control, which stops the whole run.
 */
#include "support/Fixtures.h"

#include "support/Answers.h"

#include "core/Clock.h"
#include "core/db/Database.h"
#include "core/db/Engine.h"
#include "core/db/Schema.h"
#include "core/db/ServerSchema.h"
#include "shell/Screens.h"
#include "ui/Screen.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHash>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QTextEdit>

#include <cstdio>
#include <optional>

namespace {

// Top of a chain linked through m_outer: each log points to the one that was innermost when it was
// built.
MessageLog *innermostLog = nullptr;
// Nothing resets this, so one failure outside a test function marks the whole run.
bool failedBetweenTests = false;

} // namespace

namespace TestSupport {

void fail(const QString &text)
{
    // Qt Test can only charge a failure to a running test function. Outside one, for example in a
    // destructor that runs after the test, the failure is printed and remembered for
    // failedOutsideTests().
    if (QTest::currentTestFunction()) {
        QTest::qFail(qPrintable(text), __FILE__, __LINE__);
        return;
    }
    failedBetweenTests = true;
    std::fprintf(stderr, "FAIL!  : %s\n", qPrintable(text));
}

void failOnUnexpectedMessages()
{
    Messages::setSink([](const Message &message) {
        fail(message.kind == Message::Beep
                 ? QStringLiteral("Unexpected beep")
                 : QStringLiteral("Unexpected message box: ") + summary(message));
    });
}

bool failedOutsideTests()
{
    return failedBetweenTests;
}

} // namespace TestSupport

MessageLog::MessageLog() : m_outer(innermostLog)
{
    // A new log takes over the sink at once, so messages stop reaching the outer log until this
    // one ends.
    innermostLog = this;
    record();
}

MessageLog::~MessageLog()
{
    // A message nobody took fails the test, so a test has to call take() or takeSummary() before
    // its log goes out of scope.
    if (!m_messages.isEmpty()) {
        QStringList lines;
        for (const Message &message : std::as_const(m_messages))
            lines << summary(message);
        TestSupport::fail(QStringLiteral("Messages recorded but never checked: ") +
                          lines.join(QStringLiteral(" | ")));
    }
    // A queued answer left over means that a question the test expected never came.
    if (!m_answers.isEmpty())
        TestSupport::fail(
            QStringLiteral("Answers given but never asked for: %1").arg(m_answers.size()));
    // The installed sink points to this object, so it must be replaced before the object is gone:
    // by the outer log's, or by the one that fails on any message.
    innermostLog = m_outer;
    if (m_outer)
        m_outer->record();
    else
        TestSupport::failOnUnexpectedMessages();
}

void MessageLog::record()
{
    // Only questions carry an answer pointer. Queued answers are used first, in order, then the
    // standing one; with neither, the value the asker put there stays. With "No" queued and a
    // standing "Sì", the first question gets "No" and the later ones "Sì".
    Messages::setSink([this](const Message &message) {
        m_messages.append(message);
        if (message.answer && !m_answers.isEmpty())
            *message.answer = m_answers.takeFirst();
        else if (message.answer && m_standing)
            *message.answer = *m_standing;
    });
}

MessageLog *MessageLog::innermost()
{
    return innermostLog;
}

Answers::Answers(bool yes)
{
    // The standing answer belongs to the log that is innermost now; a log opened later inside it
    // starts without one.
    if (!MessageLog::innermost())
        TestSupport::fail(QStringLiteral("Answers needs a MessageLog to record the questions"));
    else
        MessageLog::innermost()->answerEvery(yes);
}

Answers::~Answers()
{
    // Clears the standing answer instead of restoring an earlier one. The log that received it
    // must be the innermost again by now.
    if (MessageLog::innermost())
        MessageLog::innermost()->answerEvery(std::nullopt);
}

QList<Message> MessageLog::take()
{
    // Swapping empties the log, so whatever was taken counts as checked and the destructor no
    // longer complains about it.
    QList<Message> taken;
    taken.swap(m_messages);
    return taken;
}

QString summary(const Message &message)
{
    // Indexed by message.kind, so the order here must follow the enumeration in Message.
    static const char *kinds[] = {"Error", "Confirmation", "Notice", "Beep"};
    if (message.kind == Message::Beep)
        return QStringLiteral("Beep");
    // Passing all three to one arg() call fills the places in a single pass, so a "%1" inside a
    // title or text is left as it is.
    return QStringLiteral("%1:%2:%3")
        .arg(QString::fromLatin1(kinds[message.kind]), message.title, message.text);
}

QStringList MessageLog::takeSummary()
{
    QStringList lines;
    for (const Message &message : take())
        lines << summary(message);
    return lines;
}

namespace {

const char *const TestServerVariable = "ZAMPALOG_TEST_SERVER";

// A statement on the test server's maintenance database.
bool onTestServer(const QString &sql)
{
    const std::optional<Engine::Server> server =
        Engine::parse(qEnvironmentVariable(TestServerVariable));
    if (!server) {
        TestSupport::fail(QStringLiteral("%1 is no server address").arg(TestServerVariable));
        return false;
    }
    const QString name = QStringLiteral("zampalog-test-server");
    bool ok = false;
    {
        // The inner block makes the database handle and the query go away before removeDatabase(),
        // which warns about a connection still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(server->host);
        db.setPort(server->port);
        db.setUserName(server->user);
        db.setDatabaseName(server->database);
        QSqlQuery query(db);
        // The query runs only if the connection opened; the failure text below comes from the
        // connection or the query accordingly.
        ok = db.open() && query.exec(sql);
        if (!ok)
            TestSupport::fail(sql + QStringLiteral(": ") +
                              (db.isOpen() ? query.lastError().text() : db.lastError().text()));
        query = QSqlQuery();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

} // namespace

WorkFolder::WorkFolder() : m_previous(QDir::currentPath())
{
    QDir::setCurrent(m_dir.path());
    if (!qEnvironmentVariableIsSet(TestServerVariable))
        return;
    static int folders = 0;
    // The process number keeps test programs running side by side apart, and the counter separates
    // folders within one: the second folder of process 4242 gets zampalog_4242_2.
    m_database =
        QStringLiteral("zampalog_%1_%2").arg(QCoreApplication::applicationPid()).arg(++folders);
    if (!onTestServer(QStringLiteral("CREATE DATABASE %1").arg(m_database)))
        return;
    m_hadAddress = qEnvironmentVariableIsSet(Engine::AddressVariable);
    m_previousAddress = qgetenv(Engine::AddressVariable);
    // Keeps the address up to and including its last slash and puts the new name after it, so
    // ".../postgres" becomes ".../zampalog_4242_2".
    QString address = qEnvironmentVariable(TestServerVariable);
    address.truncate(address.lastIndexOf(QLatin1Char('/')) + 1);
    qputenv(Engine::AddressVariable, (address + m_database).toUtf8());
}

WorkFolder::~WorkFolder()
{
    // Screens close first, while the current folder and the database address are still the ones
    // they worked with.
    Ui::closeAll();
    QDir::setCurrent(m_previous);
    if (m_database.isEmpty())
        return;
    if (m_hadAddress)
        qputenv(Engine::AddressVariable, m_previousAddress);
    else
        qunsetenv(Engine::AddressVariable);
    // FORCE ends sessions still connected to the database; without it the server would refuse the
    // drop.
    onTestServer(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_database));
}

namespace {
// The day the innermost FixedDay set: the one an inner FixedDay gives back when it ends.
QDate fixedByTests;
} // namespace

FixedDay::FixedDay(const QDate &day) : m_previous(fixedByTests)
{
    fixedByTests = day;
    Clock::setToday(day);
}

FixedDay::~FixedDay()
{
    // An inner FixedDay gives back the outer one's day; the outermost gives back a null QDate.
    fixedByTests = m_previous;
    Clock::setToday(m_previous);
}

namespace TestDb {

namespace {

template <typename Use>
void withQuery(const QString &statement, const QVariantList &values, Use use)
{
    // The connection and query live only for this call, so use() must copy out what it needs
    // before it returns.
    const Connection connection;
    QSqlQuery query(connection.database());
    // Names are written as on SQLite, where letter case does not matter, quoted or not.
    const QString sql =
        Engine::isServer(connection.database()) ? ServerSchema::statement(statement) : statement;
    // A server prepares no DROP, CREATE or LOCK: a statement without values runs as it is.
    if (values.isEmpty() && Engine::isServer(connection.database())) {
        if (!query.exec(sql))
            qFatal("exec failed: %s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
        use(query);
        return;
    }
    if (!query.prepare(sql))
        qFatal("prepare failed: %s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
    // Values fill the question marks by position, so their order must match the statement.
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!query.exec())
        qFatal("exec failed: %s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
    use(query);
}

// The names a column goes by in the layout ("nome" of Anagrafica, "Nome" of Animali): a server
// gives plain names back in lower case, so a row from the server carries each of them.
QStringList declaredNames(const QString &name)
{
    // Built on the first call and kept. Names that differ only in case share one lower-case key,
    // so "nome" leads to both "nome" and "Nome". A name no table declares, such as an alias, gives
    // an empty list.
    static const QHash<QString, QStringList> declared = [] {
        QHash<QString, QStringList> names;
        for (const Schema::Table &table : Schema::declaredTables())
            for (const Schema::Column &column : table.columns)
                if (!names[column.name.toLower()].contains(column.name))
                    names[column.name.toLower()] << column.name;
        return names;
    }();
    return declared.value(name.toLower());
}

} // namespace

QList<QVariantMap> rows(const QString &sql, const QVariantList &values)
{
    // Each row is keyed by column name, so two result columns with the same name leave only the
    // later value; give them aliases in a join.
    QList<QVariantMap> result;
    withQuery(sql, values, [&result](QSqlQuery &query) {
        const bool server = Engine::isServer(query.driver());
        while (query.next()) {
            QVariantMap row;
            const QSqlRecord record = query.record();
            for (int i = 0; i < record.count(); ++i) {
                row.insert(record.fieldName(i), record.value(i));
                if (server)
                    for (const QString &name : declaredNames(record.fieldName(i)))
                        row.insert(name, record.value(i));
            }
            result.append(row);
        }
    });
    return result;
}

bool onServer()
{
    return qEnvironmentVariableIsSet(TestServerVariable);
}

void refuseInserts(const QString &table, const QString &message, When when)
{
    // Table and message are pasted into the SQL, not bound: the message must hold no single quote
    // and, for the server, no percent sign, which RAISE takes as a placeholder.
    const QString timing = when == Before ? QStringLiteral("BEFORE") : QStringLiteral("AFTER");
    if (!onServer()) {
        exec(QStringLiteral("CREATE TRIGGER refuse_%1 %2 INSERT ON %1 BEGIN SELECT RAISE(ABORT, "
                            "'%3'); END")
                 .arg(table, timing, message));
        return;
    }
    // PostgreSQL triggers call a function, so it has to exist before the trigger is created;
    // SQLite holds the body in the trigger itself.
    exec(QStringLiteral("CREATE FUNCTION refuse_%1() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN "
                        "RAISE EXCEPTION '%2'; END$$")
             .arg(table, message));
    exec(QStringLiteral("CREATE TRIGGER refuse_%1 %2 INSERT ON %1 FOR EACH ROW EXECUTE FUNCTION "
                        "refuse_%1()")
             .arg(table, timing));
}

void allowInserts(const QString &table)
{
    if (!onServer()) {
        exec(QStringLiteral("DROP TRIGGER refuse_%1").arg(table));
        return;
    }
    // The trigger goes first, since the server will not drop a function that a trigger still
    // depends on.
    exec(QStringLiteral("DROP TRIGGER refuse_%1 ON %1").arg(table));
    exec(QStringLiteral("DROP FUNCTION refuse_%1()").arg(table));
}

QVariant scalar(const QString &sql, const QVariantList &values)
{
    // Stays an invalid QVariant when no row comes back, which toLongLong() turns into 0 and
    // toString() into an empty string.
    QVariant value;
    withQuery(sql, values, [&value](QSqlQuery &query) {
        if (query.next())
            value = query.value(0);
    });
    return value;
}

void exec(const QString &sql, const QVariantList &values)
{
    withQuery(sql, values, [](QSqlQuery &) {});
}

} // namespace TestDb

namespace Fixtures {

qint64 client(const QString &storedSurname, const QString &firstName, const QVariantMap &other)
{
    // Columns and values grow in step, and the question marks are counted from the columns: one
    // extra entry makes three columns and "?,?,?". The extra entries must not name cognome or nome
    // again.
    QStringList columns{QStringLiteral("cognome"), QStringLiteral("nome")};
    QVariantList values{storedSurname, firstName};
    for (auto it = other.begin(); it != other.end(); ++it) {
        columns << it.key();
        values << it.value();
    }
    TestDb::exec(
        QStringLiteral("INSERT INTO Anagrafica (%1) VALUES (%2)")
            .arg(columns.join(','), QStringList(columns.size(), QStringLiteral("?")).join(',')),
        values);
    // The highest code is taken to be the new row's, which holds as long as codes grow and nothing
    // else inserts in between.
    return TestDb::scalar(QStringLiteral("SELECT MAX(Codice_cliente) FROM Anagrafica"))
        .toLongLong();
}

qint64 patient(const QString &name, qint64 owner, const QString &species, const QString &breed)
{
    // The name is bound three times to make the tattoo and microchip numbers, so "Fido" gets
    // T-Fido and M-Fido. Two patients with the same name share both.
    TestDb::exec(QStringLiteral("INSERT INTO Animali (Nome, Specie, Razza, Sesso, \"Età\", Peso, "
                                "Codice_cliente, Numero_tatuaggio, Numero_microchip, "
                                "Data_inserimento) VALUES (?, ?, ?, 'Maschio', '3', '12,5', ?, "
                                "'T-' || ?, 'M-' || ?, '01/02/26')"),
                 {name, species, breed, QString::number(owner), name, name});
    return TestDb::scalar(QStringLiteral("SELECT MAX(Codice_paziente) FROM Animali")).toLongLong();
}

void invoice(const Invoice &row)
{
    // The total is split into 122 parts: 122 gives 100 taxable, 20 for iva_20 and 2 for enpav_2.
    // The visit carries the whole amount and the vaccines none.
    TestDb::exec(
        QStringLiteral("INSERT INTO Fatture (anno_riferimento, numerofattura, Importo_visita, "
                       "Importo_vaccini, data_fattura, totale_imponibile, iva_20, enpav_2, "
                       "totale_complessivo, Codice_cliente, Tipo_Pagamento, stato_fattura) VALUES "
                       "(?, ?, ?, 0, ?, ?, ?, ?, ?, ?, 'Contanti', ?)"),
        {row.year, row.number, row.total, row.date, row.total * 100 / 122, row.total * 20 / 122,
         row.total * 2 / 122, row.total, row.client, row.state});
}

void invoices(int count, double total, const QString &date, int cancelledEvery)
{
    // One statement numbers the rows from 1 to count, which must be at least 1 because the first
    // row is produced unconditionally. With count 5 and cancelledEvery 2, invoices 2 and 4 are
    // "Annullata"; with 0 none is, as the CASE tests for a positive value before taking the
    // remainder.
    TestDb::exec(QStringLiteral(
                     "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                     "INSERT INTO Fatture (anno_riferimento, numerofattura, Importo_visita, "
                     "Importo_vaccini, data_fattura, totale_complessivo, Codice_cliente, "
                     "Tipo_Pagamento, stato_fattura) SELECT 2026, i, ?, 0, ?, ?, '1', 'Contanti', "
                     "CASE WHEN ? > 0 AND i % ? = 0 THEN 'Annullata' ELSE 'Attiva' END FROM n"),
                 {count, total, date, total, cancelledEvery, cancelledEvery});
}

QString invoiceState(int year, qint64 number)
{
    // An invoice that does not exist gives an empty string, not a failure.
    return TestDb::scalar(QStringLiteral("SELECT stato_fattura FROM Fatture WHERE "
                                         "anno_riferimento = ? AND numerofattura = ?"),
                          {year, number})
        .toString();
}

} // namespace Fixtures

namespace Ui {

QWidget *open(const QString &screen)
{
    QWidget *widget = Screens::open(screen);
    if (!widget)
        qFatal("unknown screen %s", qPrintable(screen));
    return widget;
}

namespace {

QWidget *child(QWidget *screen, const QString &control)
{
    // Searches the whole tree under the screen by object name. Stopping here on a miss lets the
    // callers use the result without a null check.
    auto *found = screen->findChild<QWidget *>(control);
    if (!found)
        qFatal("no control %s on %s", qPrintable(control), qPrintable(screen->objectName()));
    return found;
}

} // namespace

void setText(QWidget *screen, const QString &control, const QString &text)
{
    // In a list that cannot be edited, setCurrentText() only selects a matching entry and
    // otherwise changes nothing; choose() stops the run when the entry is missing.
    QWidget *widget = child(screen, control);
    if (auto *line = qobject_cast<QLineEdit *>(widget))
        line->setText(text);
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(widget))
        plain->setPlainText(text);
    else if (auto *rich = qobject_cast<QTextEdit *>(widget))
        rich->setPlainText(text);
    else if (auto *combo = qobject_cast<QComboBox *>(widget))
        combo->setCurrentText(text);
    else
        qFatal("%s is not a text box", qPrintable(control));
}

QString text(QWidget *screen, const QString &control)
{
    QWidget *widget = child(screen, control);
    if (auto *line = qobject_cast<QLineEdit *>(widget))
        return line->text();
    if (auto *plain = qobject_cast<QPlainTextEdit *>(widget))
        return plain->toPlainText();
    if (auto *rich = qobject_cast<QTextEdit *>(widget))
        return rich->toPlainText();
    if (auto *combo = qobject_cast<QComboBox *>(widget))
        return combo->currentText();
    // qFatal() does not return, so no value is needed after it.
    qFatal("%s has no text", qPrintable(control));
}

void click(QWidget *screen, const QString &control)
{
    auto *button = qobject_cast<QAbstractButton *>(child(screen, control));
    if (!button)
        qFatal("%s is not a button", qPrintable(control));
    // Qt ignores click() on a disabled button, so a test that relies on the effect has to check
    // the effect itself.
    button->click();
}

void choose(QWidget *screen, const QString &control, const QString &entry)
{
    auto *combo = qobject_cast<QComboBox *>(child(screen, control));
    if (!combo)
        qFatal("%s is not a list", qPrintable(control));
    // findText() matches the whole entry, letter case included. Setting the index then signals a
    // change only if another entry was current, and does not send activated() as a user's choice
    // would.
    const int index = combo->findText(entry);
    if (index < 0)
        qFatal("%s has no entry %s", qPrintable(control), qPrintable(entry));
    combo->setCurrentIndex(index);
}

void closeAll()
{
    // What a test typed and left is dropped without a question.
    Screen::closeAll(false);
    // Closes top-level windows that are not a Screen as well.
    QApplication::closeAllWindows();
    // Screens delete themselves on close; let that happen before the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace Ui
