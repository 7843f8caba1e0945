/*
 * Follows one appointment and one client's consent through a backup and restore, a CSV export, a
 * copy to a server and a copy back to a file. The steps form one chain: each uses the data that
 * the step before left, and the same expected line is compared after the restore and on the
 * server. Which database the helpers read depends on the environment variable
 * Engine::AddressVariable, which the test sets for a limited scope.
 */
#include "core/db/Engine.h"
#include "core/safety/Backup.h"
#include "core/safety/DatabaseCopy.h"
#include "core/safety/Export.h"
#include "core/stores/Appointments.h"
#include "support/Environment.h"
#include "support/Fixtures.h"
#include "support/PrivateServer.h"
#include "support/TestMain.h"

#include <QFile>
#include <QTest>

namespace {

// A file that cannot be opened gives a marker text and not an empty array, so a missing export
// cannot pass for an empty one.
QByteArray fileContent(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(manca)");
}

// Turns each appointment into one line joined with '|', in order of code, so that a whole table
// compares as a string list. It reads whichever database is current when called, file or server.
QStringList appointments()
{
    QStringList found;
    for (const QVariantMap &row :
         TestDb::rows("SELECT giorno, ora, durata, veterinario, nome_cliente, stato FROM "
                      "Appuntamenti ORDER BY codice"))
        found << QStringList{row["giorno"].toString(),       row["ora"].toString(),
                             row["durata"].toString(),       row["veterinario"].toString(),
                             row["nome_cliente"].toString(), row["stato"].toString()}
                     .join('|');
    return found;
}

} // namespace

// The appointments and the owner's consent to reminders cross the backups, the export and the
// copies between a file and a server.
class AppointmentCopiesTest : public QObject
{
    Q_OBJECT

private slots:
    // The server is started once for the class. If it does not start, Qt Test skips the test
    // functions.
    void initTestCase() { QVERIFY2(m_server.start(), qPrintable(m_server.problem())); }

    void appointmentsCrossBackupsExportsAndCopies()
    {
        WorkFolder folder;
        // The copy is named and rotated by today, and the booking keeps today's hour.
        FixedDay day(QDate(2027, 3, 1));
        // An empty address keeps the work on the file in the folder, even if the variable was set
        // outside the test.
        ScopedEnvironment file(Engine::AddressVariable, QByteArray());
        const qint64 owner = Fixtures::client("Rossi", "Anna", {{"consenso_promemoria", "no"}});
        {
            // The block closes the connection before the backup and the restore handle the file.
            const Connection db;
            Appointment appointment;
            appointment.day = QDate(2027, 3, 8);
            appointment.start = QTime(9, 15);
            appointment.minutes = 30;
            appointment.vet = "dott. Bianchi";
            appointment.clientCode = owner;
            appointment.clientName = "Rossi Anna";
            appointment.state = Appointments::Confirmed;
            QCOMPARE(Appointments::save(db, appointment).outcome, Outcome::Done);
        }
        const QStringList expected{"2027-03-08|09:15|30|dott. Bianchi|Rossi Anna|confermato"};
        QCOMPARE(appointments(), expected);

        const Backup::Result copy = Backup::make(folder.filePath("copie"));
        QVERIFY2(copy.ok, qPrintable(copy.error));
        // Empties the table first, so the appointment found after the restore can only have come
        // from the copy.
        TestDb::exec("DELETE FROM Appuntamenti");
        const Backup::Result restored = Backup::restore(copy.path);
        QVERIFY2(restored.ok, qPrintable(restored.error));
        QCOMPARE(appointments(), expected);

        const Export::Result exported = Export::toCsv(folder.filePath("csv"), "prova97_2.sqlite");
        QVERIFY2(exported.ok, qPrintable(exported.error));
        const QByteArray csv = fileContent(folder.filePath("csv/Appuntamenti.csv"));
        QVERIFY2(csv.contains("2027-03-08") && csv.contains("09:15") && csv.contains("confermato"),
                 csv.constData());
        QVERIFY(fileContent(folder.filePath("csv/Anagrafica.csv")).contains("consenso_promemoria"));

        ServerDatabase database(m_server, "appuntamenti");
        QVERIFY(database.isValid());
        const DatabaseCopy::Result there =
            DatabaseCopy::copy("prova97_2.sqlite", database.address());
        QVERIFY2(there.ok, qPrintable(there.error));
        {
            // Replaces the empty address only within this block. The same helpers therefore read
            // the server here, and the outer setting returns at the closing brace.
            ScopedEnvironment server(Engine::AddressVariable, database.address().toUtf8());
            QCOMPARE(appointments(), expected);
            QCOMPARE(TestDb::scalar("SELECT consenso_promemoria FROM Anagrafica").toString(), "no");
            const Export::Result fromServer = Export::serverToCsv(folder.filePath("csv-server"));
            QVERIFY2(fromServer.ok, qPrintable(fromServer.error));
            // The two exports must agree byte for byte, so dates, hours and numbers may not be
            // written differently according to the engine. The file's export was checked for
            // content above, so two missing files cannot pass as equal.
            QCOMPARE(fileContent(folder.filePath("csv-server/Appuntamenti.csv")), csv);
        }
        // Goes to a new file name, leaving the original database of the folder untouched.
        const DatabaseCopy::Result back =
            DatabaseCopy::copy(database.address(), folder.filePath("indietro.sqlite"));
        QVERIFY2(back.ok, qPrintable(back.error));
    }

private:
    PrivateServer m_server;
};

ZAMPALOG_TEST(AppointmentCopiesTest)
#include "AppointmentCopiesTest.moc"
