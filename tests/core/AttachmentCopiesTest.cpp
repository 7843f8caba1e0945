/*
 * Follows one attached file of three megabytes through the ways the program copies its data,
 * checking after each that the bytes are unchanged. The steps of the test build on one another:
 * the attachment added at the start is deleted and restored, exported, copied to a private server,
 * exported from there and copied back into a new SQLite file. The code given when it was added
 * identifies it all along, so the copies must keep codes as well as contents.
 */
#include "core/db/Engine.h"
#include "core/safety/Backup.h"
#include "core/safety/DatabaseCopy.h"
#include "core/safety/Export.h"
#include "core/stores/Attachments.h"
#include "support/Environment.h"
#include "support/Fixtures.h"
#include "support/PrivateServer.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

namespace {

// Three megabytes of every byte value, NULs and bytes that are no UTF-8 among them.
QByteArray someFile()
{
    QByteArray bytes(qsizetype(3) * 1024 * 1024, '\0');
    // The seed is fixed, so each run works on the same bytes and a failure can be repeated.
    QRandomGenerator generator(45);
    for (char &byte : bytes)
        byte = static_cast<char>(generator.bounded(256));
    return bytes;
}

// When the file cannot be opened, the answer is a short text instead of an empty array, so a
// comparison with the expected content fails and shows why.
QByteArray fileContent(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(manca)");
}

// The bytes kept in another SQLite file, read apart from the program's connections.
QByteArray contentIn(const QString &databaseFile, qint64 code)
{
    QByteArray found;
    {
        // The connection has its own name, so it does not replace one the program uses. The inner
        // block matters: db and query must be gone before removeDatabase, or Qt warns that the
        // connection is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "allegati-lettura");
        db.setDatabaseName(databaseFile);
        if (db.open()) {
            QSqlQuery query(db);
            query.prepare("SELECT contenuto FROM Allegati WHERE codice = ?");
            query.addBindValue(code);
            if (query.exec() && query.next())
                found = query.value(0).toByteArray();
        }
    }
    QSqlDatabase::removeDatabase("allegati-lettura");
    return found;
}

} // namespace

// The files attached to an animal live in the database: the backups, the restore, the export
// and the copies between a file and a server carry them byte for byte.
class AttachmentCopiesTest : public QObject
{
    Q_OBJECT

private slots:
    // The server is started once for the class, and the test cannot go on without it.
    void initTestCase() { QVERIFY2(m_server.start(), qPrintable(m_server.problem())); }

    void filesCrossBackupsExportsAndCopiesWhole()
    {
        WorkFolder folder;
        ScopedEnvironment file(Engine::AddressVariable, QByteArray());
        const QByteArray content = someFile();
        const qint64 patient = Fixtures::patient("Fido", Fixtures::client("Rossi", "Anna"));
        qint64 code = 0;
        {
            // The connection closes with this block, before the restore further down:
            // Backup::restore refuses a database that is in use.
            const Connection db;
            Attachment attachment;
            attachment.patientCode = patient;
            attachment.fileName = "radiografia.dcm";
            attachment.kind = "application/octet-stream";
            attachment.day = QDate(2026, 5, 4);
            code = Attachments::add(db, attachment, content);
            QVERIFY(code > 0);
            QCOMPARE(Attachments::content(db, code), std::optional<QByteArray>(content));
            QCOMPARE(Attachments::ofPatient(db, patient).constFirst().size, qint64(content.size()));
        }

        // A backup, then the row lost, then the backup restored.
        const Backup::Result copy = Backup::make(folder.filePath("copie"));
        QVERIFY2(copy.ok, qPrintable(copy.error));
        // With the row gone, a match after the restore can come just from the backup.
        TestDb::exec("DELETE FROM Allegati");
        const Backup::Result restored = Backup::restore(copy.path);
        QVERIFY2(restored.ok, qPrintable(restored.error));
        {
            const Connection db;
            QCOMPARE(Attachments::content(db, code), std::optional<QByteArray>(content));
        }

        // The export: the bytes beside the CSV, the cell naming them.
        const Export::Result exported = Export::toCsv(folder.filePath("csv"), "prova97_2.sqlite");
        QVERIFY2(exported.ok, qPrintable(exported.error));
        // The exported file takes its name from table, code and column: code 1 would give
        // Allegati/1_contenuto. The same text, folder included, is looked for in the CSV, so the
        // cell works as a path from the CSV's own folder.
        const QString name = QString("Allegati/%1_contenuto").arg(code);
        QVERIFY(fileContent(folder.filePath("csv/Allegati.csv")).contains(name.toUtf8()));
        QCOMPARE(fileContent(folder.filePath("csv/" + name)), content);

        // To a server and back.
        ServerDatabase database(m_server, "allegati");
        QVERIFY(database.isValid());
        const DatabaseCopy::Result there =
            DatabaseCopy::copy("prova97_2.sqlite", database.address());
        QVERIFY2(there.ok, qPrintable(there.error));
        {
            // While this variable holds the server's address, Connection opens the server's
            // database instead of the file. The inner block closes the connection before the
            // export begins.
            ScopedEnvironment server(Engine::AddressVariable, database.address().toUtf8());
            {
                const Connection db;
                QCOMPARE(Attachments::content(db, code), std::optional<QByteArray>(content));
            }
            const Export::Result fromServer = Export::serverToCsv(folder.filePath("csv-server"));
            QVERIFY2(fromServer.ok, qPrintable(fromServer.error));
            QCOMPARE(fileContent(folder.filePath("csv-server/" + name)), content);
            // The same rows must give the same CSV from either engine, byte for byte, so
            // differences in how they return dates, numbers or empty values would show here.
            QCOMPARE(fileContent(folder.filePath("csv-server/Allegati.csv")),
                     fileContent(folder.filePath("csv/Allegati.csv")));
        }
        const DatabaseCopy::Result back =
            DatabaseCopy::copy(database.address(), folder.filePath("indietro.sqlite"));
        QVERIFY2(back.ok, qPrintable(back.error));
        // Connection does not open this file, so it is read through the separate SQLite connection
        // of contentIn.
        QCOMPARE(contentIn(folder.filePath("indietro.sqlite"), code), content);
    }

private:
    // A member, so the server outlives the database the test creates on it.
    PrivateServer m_server;
};

ZAMPALOG_TEST(AttachmentCopiesTest)
#include "AttachmentCopiesTest.moc"
