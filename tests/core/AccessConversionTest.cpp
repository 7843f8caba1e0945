/*
 * Tests the two pure steps of the Access import, without a database or an outside program.
 * AccessImport::convert turns one cell, given its Access type and the kind of the target column,
 * into the value to store or a reason for refusing it. AccessCsv::parse splits exported text into
 * rows and can be fed piece by piece, while AccessCsv::parseSchema reads the table definitions
 * that supply the type names. Most cases are data rows, so a new type or odd value usually needs
 * just one more row.
 */
#include "core/import/AccessImport.h"
#include "core/import/AccessReader.h"
#include "support/TestMain.h"

#include <QTest>

using AccessImport::Kind;

// Qt Test keeps its data columns as QVariants, so a type of the program's own has to be known to
// the meta-type system before addColumn and QFETCH can use it.
Q_DECLARE_METATYPE(AccessImport::Kind)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {
// An absent cell, which is different from a cell holding empty text: the parser test below expects
// both, one for nothing between commas and one for a pair of quotes.
const std::optional<QString> Null = std::nullopt;
// Wraps the text as an optional, so that the streamed value has exactly the type declared for the
// "cell" column; Qt Test refuses a value of another type.
std::optional<QString> cell(const QString &text)
{
    return text;
}
} // namespace

// Every Access type and awkward value, as the reader yields it, into the stored form.
class AccessConversionTest : public QObject
{
    Q_OBJECT

private slots:
    void cellsConvert_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<std::optional<QString>>("cell");
        QTest::addColumn<QVariant>("stored"); // null QVariant: NULL
        QTest::addColumn<QString>("error");   // a part of the reason, when the cell is refused

        // 70000 characters go beyond what a 16-bit length can count (65535). The accented letter
        // at the very end shows both a cut tail and a wrongly decoded one.
        const QString longMemo = QString(70000, QLatin1Char('x')) + QStringLiteral("è");

        QTest::newRow("text as stored, surname form kept")
            << "Text" << Kind::Text << cell("D_Angelo") << QVariant(QStringLiteral("D_Angelo"))
            << QString();
        QTest::newRow("text keeps blanks and case")
            << "Text" << Kind::Text << cell(" rossi ") << QVariant(QStringLiteral(" rossi "))
            << QString();
        QTest::newRow("non-ASCII text") << "Text" << Kind::Text << cell("Niccolò è ç ò à")
                                        << QVariant(QStringLiteral("Niccolò è ç ò à")) << QString();
        // All three line endings become a single \n. The pair \r\n has to count as one break,
        // otherwise an empty line would appear between "riga 1" and "riga 2".
        QTest::newRow("memo line breaks become the program's")
            << "Memo/Hyperlink" << Kind::Text << cell("riga 1\r\nriga 2\rriga 3\nriga 4")
            << QVariant(QStringLiteral("riga 1\nriga 2\nriga 3\nriga 4")) << QString();
        QTest::newRow("very long memo")
            << "Memo/Hyperlink" << Kind::Text << cell(longMemo) << QVariant(longMemo) << QString();
        QTest::newRow("quotes and commas in text")
            << "Text" << Kind::Text << cell("\"Fido\", detto 'il rosso'")
            << QVariant(QStringLiteral("\"Fido\", detto 'il rosso'")) << QString();
        QTest::newRow("empty text is NULL")
            << "Text" << Kind::Text << Null << QVariant() << QString();
        QTest::newRow("GUID as text") << "Replication ID" << Kind::Text << cell("{A1B2}")
                                      << QVariant(QStringLiteral("{A1B2}")) << QString();

        QTest::newRow("long integer code") << "Long Integer" << Kind::Code << cell("32767")
                                           << QVariant(qint64(32767)) << QString();
        // 100000 does not fit in 16 bits, so codes have to travel as 64-bit integers all the way.
        QTest::newRow("code beyond 16 bits") << "Long Integer" << Kind::Code << cell("100000")
                                             << QVariant(qint64(100000)) << QString();
        // A code identifies its row, so a missing one is an error, while an absent cell of the
        // other kinds becomes NULL.
        QTest::newRow("missing code")
            << "Long Integer" << Kind::Code << Null << QVariant() << "il codice manca";
        // A blank counts as missing for a code, although the same blank would be kept as it is in
        // a text column.
        QTest::newRow("blank text code")
            << "Text" << Kind::Code << cell(" ") << QVariant() << "il codice manca";
        // The target kind decides the stored type: a numeric code going into a text column is
        // stored as its digits, "17" and not 17.
        QTest::newRow("client code into a text link")
            << "Long Integer" << Kind::Text << cell("17") << QVariant(QStringLiteral("17"))
            << QString();
        QTest::newRow("negative integer")
            << "Integer" << Kind::Integer << cell("-3") << QVariant(qint64(-3)) << QString();
        QTest::newRow("byte") << "Byte" << Kind::Integer << cell("255") << QVariant(qint64(255))
                              << QString();
        QTest::newRow("empty integer is NULL")
            << "Long Integer" << Kind::Integer << Null << QVariant() << QString();
        QTest::newRow("text digits into a number column")
            << "Text" << Kind::Integer << cell("2024") << QVariant(qint64(2024)) << QString();
        // The whole text has to be a number; the leading 17 of "17a" is not taken on its own.
        QTest::newRow("text that is no number") << "Text" << Kind::Integer << cell("17a")
                                                << QVariant() << "«17a» non è un numero intero";

        // The four decimals of a currency cell are only its written form: "12.3400" is stored as
        // the number 12.34.
        QTest::newRow("currency to the cent")
            << "Currency" << Kind::Amount << cell("12.3400") << QVariant(12.34) << QString();
        QTest::newRow("double kept unrounded")
            << "Double" << Kind::Amount << cell("0.30000000000000004")
            << QVariant(0.30000000000000004) << QString();
        QTest::newRow("single") << "Single" << Kind::Amount << cell("81.97") << QVariant(81.97)
                                << QString();
        QTest::newRow("numeric with exponent")
            << "Numeric" << Kind::Amount << cell("1.5e+03") << QVariant(1500.0) << QString();
        QTest::newRow("negative amount")
            << "Currency" << Kind::Amount << cell("-0.0100") << QVariant(-0.01) << QString();
        QTest::newRow("absent amount is NULL")
            << "Currency" << Kind::Amount << Null << QVariant() << QString();
        QTest::newRow("integer amount")
            << "Long Integer" << Kind::Amount << cell("100") << QVariant(100.0) << QString();
        // In a text column the amount was typed by hand, so both the comma and the point are
        // accepted as decimal sign: "12,50" and "12.50" both give 12.5.
        QTest::newRow("amount typed with a comma")
            << "Text" << Kind::Amount << cell("12,50") << QVariant(12.5) << QString();
        QTest::newRow("amount typed with a point")
            << "Text" << Kind::Amount << cell("12.50") << QVariant(12.5) << QString();
        // Blanks typed as an amount mean no amount and give NULL, neither 0 nor an error.
        QTest::newRow("blank typed amount is NULL")
            << "Text" << Kind::Amount << cell("  ") << QVariant() << QString();
        QTest::newRow("typed amount that is no number")
            << "Text" << Kind::Amount << cell("dodici") << QVariant()
            << "«dodici» non è un importo";
        // A number going into a text column is written the Italian way: trailing zeros dropped and
        // a decimal comma, so "12.5000" becomes "12,5".
        QTest::newRow("currency into a text column, decimal comma")
            << "Currency" << Kind::Text << cell("12.5000") << QVariant(QStringLiteral("12,5"))
            << QString();
        QTest::newRow("double into a text column") << "Double" << Kind::Text << cell("0.1")
                                                   << QVariant(QStringLiteral("0,1")) << QString();
        QTest::newRow("whole double into a number column")
            << "Double" << Kind::Integer << cell("2024") << QVariant(qint64(2024)) << QString();
        // A fraction is refused instead of being rounded, so that 2024.5 does not quietly become a
        // different whole number.
        QTest::newRow("fractional double into a number column")
            << "Double" << Kind::Integer << cell("2024.5") << QVariant()
            << "non è un numero intero";

        // Dates are stored as dd/MM/yy text: the time of day is dropped and the year keeps its
        // last two digits.
        QTest::newRow("date in the short form")
            << "DateTime" << Kind::Text << cell("2021-12-02 00:00:00")
            << QVariant(QStringLiteral("02/12/21")) << QString();
        QTest::newRow("date with a time of day")
            << "DateTime" << Kind::Text << cell("2026-03-05 17:45:10")
            << QVariant(QStringLiteral("05/03/26")) << QString();
        QTest::newRow("last day of 1999") << "DateTime" << Kind::Text << cell("1999-12-31 00:00:00")
                                          << QVariant(QStringLiteral("31/12/99")) << QString();
        // Day zero of Access dates. Its stored year is "99", the same as for 1999 in the row
        // above: the short form does not keep the century.
        QTest::newRow("first readable day")
            << "DateTime" << Kind::Text << cell("1899-12-30 00:00:00")
            << QVariant(QStringLiteral("30/12/99")) << QString();
        QTest::newRow("far future") << "DateTime" << Kind::Text << cell("2150-06-01 10:30:00")
                                    << QVariant(QStringLiteral("01/06/50")) << QString();
        QTest::newRow("29 February") << "DateTime" << Kind::Text << cell("2024-02-29 00:00:00")
                                     << QVariant(QStringLiteral("29/02/24")) << QString();
        // Day 00 exists in no month. The cell is refused with its text quoted, because a NULL
        // would lose the date without a word.
        QTest::newRow("date mdbtools cannot convert")
            << "DateTime" << Kind::Text << cell("1900-01-00 00:00:00") << QVariant()
            << "la data «1900-01-00 00:00:00» non è leggibile";
        QTest::newRow("absent date is NULL")
            << "DateTime" << Kind::Text << Null << QVariant() << QString();
        // The target kind matters for dates as well: a date has no meaning as an amount, so it is
        // an error and not some day number.
        QTest::newRow("date into a number column")
            << "DateTime" << Kind::Amount << cell("2021-12-02 00:00:00") << QVariant()
            << "una data non può stare";

        QTest::newRow("yes as text")
            << "Boolean" << Kind::Text << cell("1") << QVariant(QStringLiteral("1")) << QString();
        QTest::newRow("no as number")
            << "Boolean" << Kind::Integer << cell("0") << QVariant(qint64(0)) << QString();
        QTest::newRow("picture") << "OLE" << Kind::Text << cell("89504e47") << QVariant()
                                 << "il tipo Access «OLE» non si può importare";
        // The type is refused before the cell is looked at, so even an absent value gives the
        // error and not NULL.
        QTest::newRow("binary even when empty")
            << "Binary" << Kind::Text << Null << QVariant() << "non si può importare";
    }
    // Runs one row in two branches: with an expected error only the message counts, otherwise
    // there must be no error and the value has to match in nullness, type and content.
    void cellsConvert()
    {
        QFETCH(QString, type);
        QFETCH(Kind, kind);
        QFETCH(std::optional<QString>, cell);
        QFETCH(QVariant, stored);
        QFETCH(QString, error);

        const AccessImport::Converted converted = AccessImport::convert(type, kind, cell);
        // The row may hold just a part of the reason, hence contains() and not equality.
        if (!error.isEmpty()) {
            QVERIFY2(converted.error.contains(error), qPrintable(converted.error));
            return;
        }
        QVERIFY2(converted.error.isEmpty(), qPrintable(converted.error));
        // Compared first, and in both directions, so that a NULL cannot pass for an empty text or
        // a zero.
        QCOMPARE(converted.value.isNull(), stored.isNull());
        if (stored.isNull())
            return;
        // The type is checked on its own because QVariant compares numbers across types: the
        // integer 100 would equal the amount 100.0, though the two are stored differently.
        QCOMPARE(converted.value.typeId(), stored.typeId());
        QCOMPARE(converted.value, stored);
    }

    // mdb-export's output, cut anywhere by the pipe, reads as the same rows.
    void exportOutputReadsAlikeInAnyChunks()
    {
        // Awkward cases in few rows: a line break and commas inside quotes, a quote written as
        // two, a field that is just one quote, empty fields with and without quotes, and letters
        // of two bytes in UTF-8.
        const QByteArray output = "Codice,Nome,Note,Peso\n"
                                  "1,\"Fido\",\"due\r\nrighe\",12.5\n"
                                  "2,\"Lulù \"\"la rossa\"\"\",,\n"
                                  "3,\"\",\"a,b\",0\n"
                                  "4,\"\"\"\",\"è\",-1\n";
        // The header is delivered like any other row. In row 2 the two unquoted empty fields are
        // absent cells, while the quoted empty name in row 3 is an empty text.
        const std::vector<AccessRow> expected = {
            {QStringLiteral("Codice"), QStringLiteral("Nome"), QStringLiteral("Note"),
             QStringLiteral("Peso")},
            {QStringLiteral("1"), QStringLiteral("Fido"), QStringLiteral("due\r\nrighe"),
             QStringLiteral("12.5")},
            {QStringLiteral("2"), QStringLiteral("Lulù \"la rossa\""), std::nullopt, std::nullopt},
            {QStringLiteral("3"), QString(), QStringLiteral("a,b"), QStringLiteral("0")},
            {QStringLiteral("4"), QStringLiteral("\""), QStringLiteral("è"), QStringLiteral("-1")},
        };
        // Cuts at each byte, both ends included, so the first piece is once empty and once the
        // whole output. Some cuts split "ù" in half, others fall between two doubled quotes, where
        // the first alone looks like a closing one.
        for (qsizetype cut = 0; cut <= output.size(); ++cut) {
            std::vector<AccessRow> rows;
            // Both calls push into the same vector, so a row delivered twice or lost at the cut
            // shows up in the final comparison.
            const auto take = [&rows](AccessRow &&row) {
                rows.push_back(std::move(row));
                return true;
            };
            QByteArray buffer = output.left(cut);
            qsizetype position = 0;
            // The false says that more output may follow: a row that is still incomplete is no
            // error here, and position tells how much has been used up.
            QVERIFY(AccessCsv::parse(buffer, &position, false, take));
            // The unused tail goes in front of the rest, which is what a caller reading from a
            // pipe has to do; starting from the new piece alone would lose the beginning of the
            // cut row.
            buffer = buffer.mid(position) + output.mid(cut);
            position = 0;
            QVERIFY(AccessCsv::parse(buffer, &position, true, take));
            // The last call must leave nothing behind, since no more output will come to complete
            // it.
            QCOMPARE(position, buffer.size());
            QVERIFY2(rows == expected, qPrintable(QStringLiteral("cut at %1").arg(cut)));
        }
    }

    void brokenExportOutputIsRefused_data()
    {
        QTest::addColumn<QByteArray>("output");
        // With this row the quote swallows the line break and runs to the end of the output.
        QTest::newRow("quote never closed") << QByteArray("1,\"Fido\n");
        QTest::newRow("text after a closing quote") << QByteArray("1,\"Fido\"x,2\n");
        QTest::newRow("quote inside a number") << QByteArray("1,2\"3\n");
    }
    void brokenExportOutputIsRefused()
    {
        QFETCH(QByteArray, output);
        qsizetype position = 0;
        // The true marks the end of the output. An open quote passes in the test above while more
        // may follow, but at the end it means that the output was broken off.
        QVERIFY(!AccessCsv::parse(output, &position, true, [](AccessRow &&) { return true; }));
    }

    // Column names are taken from between the brackets, so they may hold blanks. Types may hold
    // blanks too, and lose the length in parentheses: "Text (50)" gives "Text", the form in which
    // convert expects it.
    void schemaGivesColumnsAndTypes()
    {
        const QString schema = QStringLiteral("-- comment\n\n"
                                              "CREATE TABLE [Anagrafica]\n"
                                              " (\n"
                                              "\t[Codice_cliente]\t\t\tLong Integer, \n"
                                              "\t[cognome]\t\t\tText (50), \n"
                                              "\t[Note varie]\t\t\tMemo/Hyperlink (255), \n"
                                              "\t[registrato_il]\t\t\tDateTime\n"
                                              ");\n\n"
                                              "CREATE TABLE [Tabella mia]\n"
                                              " (\n"
                                              "\t[Prezzo]\t\t\tCurrency\n"
                                              ");\n");
        const QHash<QString, std::vector<AccessColumn>> tables = AccessCsv::parseSchema(schema);
        // The comment line and the blank lines count for nothing: there are just the two tables,
        // found by their name without brackets.
        QCOMPARE(tables.size(), 2);
        const std::vector<AccessColumn> &clients = tables.value(QStringLiteral("Anagrafica"));
        QCOMPARE(clients.size(), size_t(4));
        QCOMPARE(clients[0].name, QStringLiteral("Codice_cliente"));
        QCOMPARE(clients[0].type, QStringLiteral("Long Integer"));
        QCOMPARE(clients[1].type, QStringLiteral("Text"));
        QCOMPARE(clients[2].name, QStringLiteral("Note varie"));
        QCOMPARE(clients[2].type, QStringLiteral("Memo/Hyperlink"));
        // The last column of a table has no comma after it and must still be read.
        QCOMPARE(clients[3].type, QStringLiteral("DateTime"));
        QCOMPARE(tables.value(QStringLiteral("Tabella mia")).at(0).type,
                 QStringLiteral("Currency"));
    }
};

ZAMPALOG_TEST(AccessConversionTest)
#include "AccessConversionTest.moc"
