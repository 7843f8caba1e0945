/*
 * Checks the compact row store in two ways: by round trip and against whole string lists. The
 * data-driven test appends hand-made rows, squeezes the store, then reads it back by row, by cell
 * and as lists, before clearing it. The database test runs one query into both containers and
 * expects equal content.
 */
#include "core/db/TextRows.h"
#include "core/db/Database.h"
#include "support/Fixtures.h"
#include "support/TestMain.h"

#include <QTest>

// The compact rows every list keeps: each cell reads back exactly as it went in, whatever
// its neighbours, and a cell that a row does not have reads as empty text.
class TextRowsTest : public QObject
{
    Q_OBJECT

private slots:
    void cellsReadBackAsGiven_data()
    {
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::newRow("plain") << QList<QStringList>{{"1", "Rossi", "Mario"},
                                                     {"2", "Bianchi", "Anna"}};
        QTest::newRow("accents and signs")
            << QList<QStringList>{{"Niccolò", "ÈVA", "€ 12,50", "\U0001F436"}, {"D'Angelo"}};
        // A row with no cells must stay distinct from a row of empty cells: row 1 reads back with
        // size 0, row 2 with size 2.
        QTest::newRow("empty cells and rows")
            << QList<QStringList>{{"", "x", ""}, {}, {"", ""}, {"last"}};
        QTest::newRow("rows of different lengths")
            << QList<QStringList>{{"a"}, {"b", "c", "d", "e"}, {"f", "g"}};
    }
    void cellsReadBackAsGiven()
    {
        QFETCH(QList<QStringList>, rows);
        TextRows compact;
        for (const QStringList &row : rows)
            compact.append(row);
        // Squeezing comes before the reads, so every check below runs on the squeezed store.
        compact.squeeze();
        QCOMPARE(compact.size(), rows.size());
        for (qsizetype r = 0; r < rows.size(); ++r) {
            QCOMPARE(compact.row(r), rows[r]);
            for (qsizetype c = 0; c < rows[r].size(); ++c)
                QCOMPARE(compact.cell(r, c), rows[r][c]);
            // One past the end must not run into the next row: with {"a"}, {"b", ...}, cell(0, 1)
            // is empty, not "b".
            QCOMPARE(compact.cell(r, rows[r].size()), QString());
            QCOMPARE(compact.cell(r, -1), QString());
        }
        QCOMPARE(compact.cell(rows.size(), 0), QString());
        QCOMPARE(compact.lists(), std::vector<QStringList>(rows.cbegin(), rows.cend()));
        compact.clear();
        QVERIFY(compact.empty());
        QCOMPARE(compact.cell(0, 0), QString());
    }

    // Read straight from the engine: a missing value and a number read as the text the
    // QStringList rows had.
    void readFromTheDatabaseLikeTheWholeLists()
    {
        // Declared before the connection, so it is destroyed after it.
        WorkFolder folder;
        const Connection db;
        QVERIFY(Sql::insert(db, "Anagrafica", {{"cognome", "Rossi"}, {"nome", "Niccolò"}}) > 0);
        QVERIFY(Sql::insert(db, "Anagrafica", {{"cognome", "D_Angelo"}}) > 0);
        // The fixed order lets both reads be compared row by row.
        const QString sql = "SELECT * FROM Anagrafica ORDER BY Codice_cliente";
        const QStringList columns = {"Codice_cliente", "cognome", "nome", "no_such_column"};
        std::vector<QStringList> lists;
        QVERIFY(Sql::textRows(db, sql, columns, lists));
        TextRows compact;
        QVERIFY(Sql::textRows(db, sql, columns, compact));
        QCOMPARE(compact.lists(), lists);
        QCOMPARE(compact.cell(0, 2), QString("Niccolò"));
        // The second insert gave no nome, so its cell reads as empty text.
        QCOMPARE(compact.cell(1, 2), QString());
        QCOMPARE(compact.cell(1, 3), QString());
    }
};

ZAMPALOG_TEST(TextRowsTest)
#include "TextRowsTest.moc"
