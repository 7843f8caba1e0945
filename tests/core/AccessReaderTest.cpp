/*
 * Checks the reading of an Access file through mdbtools, from opening it to converting its cells
 * for the import, and the refusals along the way. The reading cases open the fixture afresh, query
 * its tables, columns and rows, and hand some cells to the import's conversion. The refusal cases
 * work with a WorkFolder, where they build broken files or look for files left behind. Errors are
 * compared with the Italian text the user reads, so a changed wording fails here.
 */
#include "core/import/AccessReader.h"
#include "cli/ImportCommand.h"
#include "core/import/AccessImport.h"
#include "support/Fixtures.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QTest>

// A real Access file read through mdbtools: DateTestDatabase.mdb holds one table, DateTest
// (IDCol, DateTimeCol, DateCol, TimeCol, LongTextCol, ShortTextCol), six rows with odd dates.
// mdbtools must be installed: without it these tests fail.
class AccessReaderTest : public QObject
{
    Q_OBJECT

private:
    // QFINDTESTDATA gives an empty string when the file is not found; initTestCase turns that into
    // one clear failure.
    QString m_file = QFINDTESTDATA("core/data/DateTestDatabase.mdb");

    // Returns null on failure, after printing the reader's reason. Callers must check the pointer
    // before using it.
    std::unique_ptr<AccessReader> open()
    {
        QString error;
        std::unique_ptr<AccessReader> reader = AccessReader::open(m_file, &error);
        if (!reader)
            qWarning("%s", qPrintable(error));
        return reader;
    }

private slots:
    // Qt Test runs this slot before the others and skips them if it fails.
    void initTestCase() { QVERIFY2(QFile::exists(m_file), "DateTestDatabase.mdb not found"); }

    void listsTheTableAndItsColumns()
    {
        const std::unique_ptr<AccessReader> reader = open();
        QVERIFY(reader);
        QCOMPARE(reader->version(), QString("JET4"));
        QCOMPARE(reader->tables(), QStringList{"DateTest"});
        const std::vector<AccessColumn> columns = reader->columns("DateTest");
        // Name and type are joined into one text per column, so a single comparison covers names,
        // types and their order.
        QStringList described;
        for (const AccessColumn &column : columns)
            described << column.name + ":" + column.type;
        // The extra parentheses keep the preprocessor from splitting the list at its commas into
        // separate macro arguments.
        QCOMPARE(described, (QStringList{"IDCol:Long Integer", "DateTimeCol:DateTime",
                                         "DateCol:DateTime", "TimeCol:DateTime",
                                         "LongTextCol:Memo/Hyperlink", "ShortTextCol:Text"}));
        QCOMPARE(reader->rowCount("DateTest"), 6);
    }

    // The rows as mdbtools gives them, and what the import makes of each date. mdbtools cannot
    // convert the days before 1900 or beyond the year 2700 (rows 2 to 4): it writes day 0, which
    // the import refuses rather than store a wrong day.
    void readsRowsAndDates()
    {
        const std::unique_ptr<AccessReader> reader = open();
        QVERIFY(reader);
        std::vector<AccessRow> rows;
        QString error;
        // The callback returns true to go on to the next row. Rows are copied out because the
        // checks come after the reading has ended.
        QVERIFY2(reader->readRows(
                     "DateTest",
                     [&rows](const AccessRow &row) {
                         rows.push_back(row);
                         return true;
                     },
                     &error),
                 qPrintable(error));
        // Must pass before the fixed indexes below, which go up to rows[5].
        QCOMPARE(rows.size(), size_t(6));
        QStringList ids;
        for (const AccessRow &row : rows)
            ids << row[0].value_or("NULL");
        QCOMPARE(ids, (QStringList{"1", "2", "3", "4", "5", "6"}));

        // Cells follow the column order checked above: 1 is DateTimeCol, 4 LongTextCol, 5
        // ShortTextCol.
        QCOMPARE(rows[0][1], std::optional<QString>("2021-12-02 00:00:00"));
        QCOMPARE(rows[0][4], std::optional<QString>("Hello"));
        QCOMPARE(rows[1][5], std::optional<QString>("Year 1999"));
        // The fifth row holds backslashes and letters as typed, the sixth a real carriage return
        // and line feed. The reader must keep the two apart.
        QCOMPARE(rows[4][4], std::optional<QString>("Escaped new line \\r\\n in field"));
        QCOMPARE(rows[5][4], std::optional<QString>("New line\r\nin field"));
        QCOMPARE(rows[5][5], std::optional<QString>("No new line"));

        // Gives the converted value as text, or "refused" when the conversion reports an error, so
        // that good and bad dates fit in one list.
        const auto stored = [](const std::optional<QString> &cell) {
            const AccessImport::Converted converted =
                AccessImport::convert("DateTime", AccessImport::Kind::Text, cell);
            return converted.error.isEmpty() ? converted.value.toString() : QString("refused");
        };
        QStringList dates;
        for (const AccessRow &row : rows)
            dates << stored(row[1]);
        QCOMPARE(dates, (QStringList{"02/12/21", "refused", "refused", "refused", "02/12/21",
                                     "02/12/21"}));
        // The conversion turns the carriage return and line feed of a memo into a single line
        // feed.
        QCOMPARE(
            AccessImport::convert("Memo/Hyperlink", AccessImport::Kind::Text, rows[5][4]).value,
            QVariant("New line\nin field"));
    }

    // The callback answers true for the first row (1 < 2) and false for the second, so two of the
    // six rows are seen. Stopping on request is not an error: readRows still returns true.
    void readingStopsWhenAsked()
    {
        const std::unique_ptr<AccessReader> reader = open();
        QVERIFY(reader);
        int seen = 0;
        QString error;
        QVERIFY(reader->readRows(
            "DateTest", [&seen](const AccessRow &) { return ++seen < 2; }, &error));
        QCOMPARE(seen, 2);
    }

    // The file is sound Access, so it opens; the refusal comes from the import, which finds none
    // of the tables it needs.
    void isRefusedAsAClinicArchive()
    {
        WorkFolder folder;
        const std::unique_ptr<AccessReader> reader = open();
        QVERIFY(reader);
        const AccessImport::Result result = AccessImport::run(*reader, "prova97_2.sqlite");
        QVERIFY(!result.ok);
        QCOMPARE(result.error,
                 QString("Il file non è un archivio della clinica: mancano le tabelle "
                         "Anagrafica, Animali, Fatture, Numerazione, SchedaPaziente, "
                         "Farmaci, Agendanote."));
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // The content is either the bytes to write or one of the words "cut" and "zero", which the
    // test replaces with altered bytes of the fixture. The error is only the beginning of the
    // expected message.
    void foreignAndDamagedFilesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("error");
        QTest::newRow("text file") << QByteArray("Cognome;Nome\nRossi;Anna\n")
                                   << "Il file archivio.mdb non è un archivio Access (.mdb).";
        QTest::newRow("empty file")
            << QByteArray() << "Il file archivio.mdb non è un archivio Access (.mdb).";
        QTest::newRow("cut short") << QByteArray("cut")
                                   << "Il file archivio.mdb è danneggiato o non è un archivio "
                                      "Access leggibile. (mdbtools: dimensione non valida)";
        QTest::newRow("pages overwritten") << QByteArray("zero")
                                           << "Il file archivio.mdb è danneggiato o non è un "
                                              "archivio Access leggibile.";
    }
    void foreignAndDamagedFilesAreRefused()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, error);
        WorkFolder folder;
        QFile original(m_file);
        QVERIFY(original.open(QIODevice::ReadOnly));
        const QByteArray access = original.readAll();
        // "cut" keeps the first 100000 bytes. "zero" keeps the first 4096 and fills the rest with
        // zeros up to the old length, so the size stays right and only the content is wrong.
        if (content == "cut")
            content = access.left(100000);
        else if (content == "zero")
            content = access.left(4096) + QByteArray(access.size() - 4096, '\0');
        QFile file(folder.filePath("archivio.mdb"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        // Closing writes out what QFile still buffers, before the reader opens the same path.
        file.close();

        QString message;
        const std::unique_ptr<AccessReader> reader = AccessReader::open(file.fileName(), &message);
        QVERIFY(!reader);
        QVERIFY2(message.startsWith(error), qPrintable(message));
    }

    // The command: refuses the file in Italian, writes nothing, and says how it is used.
    void commandRefusesTheFile()
    {
        // Exit code 1 is for a file that is refused or not there, 2 for wrong arguments: none,
        // three files, or the switch with a single file.
        WorkFolder folder;
        QCOMPARE(CommandLine::importMdb({m_file}), 1);
        QCOMPARE(CommandLine::importMdb({folder.filePath("manca.mdb")}), 1);
        QCOMPARE(CommandLine::importMdb({}), 2);
        QCOMPARE(CommandLine::importMdb({m_file, "a.sqlite", "b.sqlite"}), 2);
        QCOMPARE(CommandLine::importMdb({m_file, "--sostituisci"}), 2);
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }
};

ZAMPALOG_TEST(AccessReaderTest)
#include "AccessReaderTest.moc"
