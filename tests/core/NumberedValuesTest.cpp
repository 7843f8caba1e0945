/*
 * Runs ServerSession::numbered on sample statements and checks its three results: the rewritten
 * text, the parameters as bytes and a missing flag for each number. One table of rows tests the
 * rewriting, a second tests how a single value turns into text, and a last case leaves a name
 * without a value. Parameter i and flag i both belong to number i + 1 in the text, so the lists
 * must stay in step.
 */
#include "core/db/ServerSession.h"
#include "support/TestMain.h"

#include <QTest>

// The statements sent to the server in one round trip: named values become $1, $2... No
// server is needed to check the text that goes.
class NumberedValuesTest : public QObject
{
    Q_OBJECT

private slots:
    void namesBecomeNumbers_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        // The names in the order of their numbers, each with the value it takes.
        QTest::addColumn<QStringList>("names");

        QTest::newRow("no placeholders") << "SELECT count(*) FROM anagrafica"
                                         << "SELECT count(*) FROM anagrafica" << QStringList();
        QTest::newRow("one") << "WHERE cognome = :cognome"
                             << "WHERE cognome = $1" << QStringList{":cognome"};
        // A name keeps the number it got first: the two :k share $1, so three placeholders need
        // only two parameters.
        QTest::newRow("repeated name, one value")
            << "x >= :k AND (x > :k OR y > :j)"
            << "x >= $1 AND (x > $1 OR y > $2)" << QStringList{":k", ":j"};
        // Replacing :a as plain text would turn :ab into $1b, so the whole name has to be read
        // before it gets a number.
        QTest::newRow("a name that begins another")
            << ":a, :ab, :a, :abc"
            << "$1, $2, $1, $3" << QStringList{":a", ":ab", ":abc"};
        QTest::newRow("the longer name first") << ":ab = :a"
                                               << "$1 = $2" << QStringList{":ab", ":a"};
        QTest::newRow("digits and underscores")
            << ":list_key0 < :list_key1 OR :list_key10"
            << "$1 < $2 OR $3" << QStringList{":list_key0", ":list_key1", ":list_key10"};
        QTest::newRow("accented name") << "città = :città"
                                       << "città = $1" << QStringList{":città"};
        QTest::newRow("colon in a quoted text")
            << "ora = '10:30' AND nota = 'vedi :a' AND v = :a"
            << "ora = '10:30' AND nota = 'vedi :a' AND v = $1" << QStringList{":a"};
        // The doubled quote does not end the text, so :a stays as written and :b is the first name
        // to be numbered.
        QTest::newRow("doubled quote inside a text")
            << "nota = 'l''ora :a' || :b"
            << "nota = 'l''ora :a' || $1" << QStringList{":b"};
        // A double colon is a cast: y::text is left alone, while :a::bigint loses only its name
        // and keeps the cast.
        QTest::newRow("the server's cast")
            << "CAST(x AS text) = y::text AND :a::bigint > 0"
            << "CAST(x AS text) = y::text AND $1::bigint > 0" << QStringList{":a"};
        // A name cannot start with a digit or a blank, so these colons pass through and no
        // parameter results.
        QTest::newRow("colon not before a name") << "a : b, :1, :"
                                                 << "a : b, :1, :" << QStringList();
        QTest::newRow("name at the very start and end") << ":a=:b"
                                                        << "$1=$2" << QStringList{":a", ":b"};
    }
    void namesBecomeNumbers()
    {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        QFETCH(QStringList, names);
        // Each name's value is its own text upper-cased, given in reverse order of appearance
        // and with one value no name asks for.
        QList<std::pair<QString, QVariant>> values;
        // For :k and :j the list becomes :unused, :j, :k, so values matched by position instead of
        // by name would fail.
        for (const QString &name : names)
            values.prepend({name, name.toUpper()});
        values.prepend({":unused", QStringLiteral("no")});
        const ServerSession::Numbered numbered = ServerSession::numbered(sql, values);
        QCOMPARE(numbered.text, expected);
        QCOMPARE(numbered.parameters.size(), names.size());
        QCOMPARE(numbered.missing.size(), names.size());
        for (qsizetype i = 0; i < names.size(); ++i) {
            QCOMPARE(numbered.parameters.at(i), names.at(i).toUpper().toUtf8());
            QVERIFY(!numbered.missing.at(i));
        }
    }

    // Each value as the text the server reads as the column's type; none, or a null one, is
    // NULL.
    void valuesAsText_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("missing");
        QTest::addColumn<QByteArray>("text");
        // This is -(2^53 + 1), which a double cannot hold; a detour through one would end in 992.
        QTest::newRow("whole number")
            << QVariant(qlonglong(-9007199254740993)) << false << QByteArray("-9007199254740993");
        // The sum needs 17 significant digits to read back as the same double; 15 would give 0.3.
        QTest::newRow("real, every digit")
            << QVariant(0.1 + 0.2) << false << QByteArray("0.30000000000000004");
        QTest::newRow("accented text")
            << QVariant(QStringLiteral("Città")) << false << QStringLiteral("Città").toUtf8();
        // Empty text and null expect the same empty bytes here; the missing flag tells them apart.
        QTest::newRow("empty text") << QVariant(QStringLiteral("")) << false << QByteArray();
        QTest::newRow("null") << QVariant() << true << QByteArray();
    }
    void valuesAsText()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, missing);
        QFETCH(QByteArray, text);
        const ServerSession::Numbered numbered =
            ServerSession::numbered(QStringLiteral("SELECT :v"), {{":v", value}});
        QCOMPARE(numbered.text, QStringLiteral("SELECT $1"));
        QCOMPARE(numbered.missing, QList<bool>{missing});
        if (!missing)
            QCOMPARE(numbered.parameters.at(0), text);
    }

    // With no entry, :a is flagged as missing but still takes its place as $1, so the bytes of :b
    // stay at index 1.
    void nameWithoutValueIsNull()
    {
        const ServerSession::Numbered numbered =
            ServerSession::numbered(QStringLiteral(":a = :b"), {{":b", QStringLiteral("due")}});
        QCOMPARE(numbered.missing, (QList<bool>{true, false}));
        QCOMPARE(numbered.parameters.at(1), QByteArray("due"));
    }
};

ZAMPALOG_TEST(NumberedValuesTest)
#include "NumberedValuesTest.moc"
