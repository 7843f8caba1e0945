#include "core/DatabaseOpening.h"
#include "SafetyFixtures.h"
#include "core/db/Database.h"
#include "core/db/DatabaseFile.h"
#include "core/safety/Backup.h"
#include "core/stores/InvoiceTotals.h"
#include "support/Fixtures.h"
#include "support/TestMain.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QTest>

#include <sqlite3.h>

#include <optional>

// What opening the database entails beyond its own checks happens with no set-up at all, as in
// any program that links the core: this test program gives the database nothing at its start.
class DatabaseOpeningTest : public QObject
{
    Q_OBJECT

private slots:
    // The kept totals that another program got wrong are mended by the next first opening.
    void theFirstOpeningMendsTheKeptTotals()
    {
        if (TestDb::onServer())
            QSKIP("a server's totals are checked by the run's first session to it");
        WorkFolder folder;
        Fixtures::invoices(5, 100, QStringLiteral("07/04/26"));
        {
            // No connection of this program is open: the shell's changes reach the file itself.
            Safety::Shell shell;
            QVERIFY2(shell.exec("UPDATE TotaliFatture SET somma = somma + 1"),
                     qPrintable(shell.error()));
            QCOMPARE(shell.value("SELECT somma FROM TotaliFatture WHERE stato_fattura = 'Attiva'"),
                     QStringLiteral("501.0"));
        }
        const Connection db;
        QVERIFY(db.isOpen());
        QSqlDatabase raw = db.database();
        const std::optional<InvoiceTotals::Totals> kept = InvoiceTotals::kept(raw);
        QVERIFY(kept);
        QCOMPARE(kept->issued, 500.0);
    }

    // Every message about a damaged file advises the latest verified copy and its command.
    void damagedFileMessagesAdviseTheLatestCopy_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("readOnlyReason");
        QTest::newRow("damaged") << SQLITE_CORRUPT << QString();
        QTest::newRow("not a database") << SQLITE_NOTADB << QString();
        QTest::newRow("opened read-only, damaged")
            << SQLITE_READONLY << QStringLiteral("il file è danneggiato");
    }
    void damagedFileMessagesAdviseTheLatestCopy()
    {
        QFETCH(int, code);
        QFETCH(QString, readOnlyReason);
        if (TestDb::onServer())
            QSKIP("about the file");
        WorkFolder folder;
        Fixtures::client(QStringLiteral("Bianchi"), QStringLiteral("Anna"));
        const Backup::Result copy = Backup::make(Backup::folder());
        QVERIFY2(copy.ok, qPrintable(copy.error));
        const QString advice = DatabaseOpening::damagedFileAdvice();
        QCOMPARE(advice, Backup::restoreAdvice());
        QVERIFY2(advice.contains(QDir::toNativeSeparators(copy.path)), qPrintable(advice));

        const QSqlError failure(QString(), QStringLiteral("errore di SQLite"),
                                QSqlError::StatementError, QString::number(code));
        const QString text = DatabaseFile::explained(failure, readOnlyReason).text();
        QVERIFY2(text.contains(advice), qPrintable(text));
    }
};

ZAMPALOG_TEST(DatabaseOpeningTest)
#include "DatabaseOpeningTest.moc"
