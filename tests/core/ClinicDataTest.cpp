#include "core/stores/ClinicData.h"
#include "cli/CommandLine.h"
#include "core/Settings.h"
#include "core/db/DatabaseFile.h"
#include "core/safety/Backup.h"
#include "core/stores/RecallNotices.h"
#include "core/tax/StudioData.h"
#include "core/tax/VatRates.h"
#include "support/Fixtures.h"
#include "support/OldDesk.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTest>

#include <memory>

namespace {

QString stored(const QString &key)
{
    return TestDb::scalar("SELECT valore FROM DatiStudio WHERE chiave = ?", {key}).toString();
}

qint64 storedRows()
{
    return TestDb::scalar("SELECT COUNT(*) FROM DatiStudio").toLongLong();
}

// The values a desk's file set aside, every moment's group together.
QMap<QString, QString> setAside()
{
    QSettings file(ClinicData::replacedFile(), QSettings::IniFormat);
    QMap<QString, QString> values;
    for (const QString &group : file.childGroups()) {
        file.beginGroup(group);
        for (const QString &key : file.childKeys())
            values.insert(key, file.value(key).toString());
        file.endGroup();
    }
    return values;
}

} // namespace

// The clinic's own data in the database: brought over once from the first desk's settings file,
// the database winning over a later desk's, the desk's own left in its file, and the table
// carried by the export and the backups.
class ClinicDataTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_folder = std::make_unique<WorkFolder>();
        m_deskA = m_folder->filePath(QStringLiteral("scrivania-a.ini"));
        m_deskB = m_folder->filePath(QStringLiteral("scrivania-b.ini"));
    }
    void cleanup()
    {
        Settings::useFile(QString());
        m_folder.reset();
    }

    void firstDeskBringsItsDataOver()
    {
        OldDesk().write(m_deskA);
        Settings::useFile(m_deskA);
        QCOMPARE(storedRows(), qint64(0));

        const StudioData studio = Studio::load();
        QCOMPARE(studio.surname, QString("Bianchi"));
        QCOMPARE(studio.taxCode, QString("BNCLCU70A01H501O"));
        QCOMPARE(studio.regime, QString("RF19"));
        QVERIFY(studio.stampCharged);
        QCOMPARE(studio.nextProgressive, 41);
        QCOMPARE(VatRates::added(),
                 (QList<VatRates::Period>{{QDate(2027, 1, 1), 23}, {QDate(2028, 7, 1), 24}}));
        const MailSettings mail = RecallNotices::mailSettings();
        QCOMPARE(mail.clinic, QString("Clinica Bianchi"));
        QCOMPARE(mail.subject, QString("Richiamo per {animale}"));
        QCOMPARE(mail.text, QString("Gentile {cliente}"));
        // The desk's own account stays the desk's.
        QCOMPARE(mail.server, QString("posta.esempio.it"));
        QCOMPARE(mail.password, QString("segreta"));

        // In the database, and gone from the desk's file, which keeps only its own.
        QCOMPARE(stored("cognome"), QString("Bianchi"));
        QCOMPARE(stored("aliquote_iva"), QString("2027-01-01=23;2028-07-01=24"));
        QCOMPARE(stored("posta_studio"), QString("Clinica Bianchi"));
        QCOMPARE(storedRows(), qint64(15));
        QCOMPARE(keysOf(m_deskA), OldDesk::deskOwnKeys());
        QVERIFY(!QFileInfo::exists(ClinicData::replacedFile()));

        // Brought over once: reading again changes nothing.
        QCOMPARE(Studio::load().surname, QString("Bianchi"));
        QCOMPARE(storedRows(), qint64(15));
    }

    // A desk that starts after another finds the clinic's data there; what it held otherwise is
    // kept aside, not used, and the larger progressive goes on.
    void laterDeskFindsTheClinicsData_data()
    {
        QTest::addColumn<int>("progressive");
        QTest::addColumn<int>("next");
        QTest::newRow("smaller progressive") << 7 << 41;
        QTest::newRow("larger progressive") << 90 << 90;
    }
    void laterDeskFindsTheClinicsData()
    {
        QFETCH(int, progressive);
        QFETCH(int, next);
        OldDesk().write(m_deskA);
        Settings::useFile(m_deskA);
        QCOMPARE(Studio::load().surname, QString("Bianchi"));

        OldDesk other;
        other.surname = "Rossi";
        other.regime = "RF01";
        other.stampCharged = "no";
        other.progressive = progressive;
        other.rates = {"2027-01-01=23"};
        other.write(m_deskB);
        Settings::useFile(m_deskB);
        const StudioData studio = Studio::load();
        QCOMPARE(studio.surname, QString("Bianchi"));
        QCOMPARE(studio.regime, QString("RF19"));
        QVERIFY(studio.stampCharged);
        QCOMPARE(studio.nextProgressive, next);
        QCOMPARE(VatRates::added().size(), 2);
        QCOMPARE(RecallNotices::mailSettings().clinic, QString("Clinica Bianchi"));
        QCOMPARE(keysOf(m_deskB), OldDesk::deskOwnKeys());
        // Only what differed is kept aside; what the database had the same is not repeated.
        QCOMPARE(setAside(), (QMap<QString, QString>{{"aliquote_iva", "2027-01-01=23"},
                                                     {"bollo_addebitato", "no"},
                                                     {"cognome", "Rossi"},
                                                     {"posta_studio", "Clinica Rossi"},
                                                     {"regime_fiscale", "RF01"}}));
        QCOMPARE(QFile::permissions(ClinicData::replacedFile()) &
                     (QFileDevice::ReadGroup | QFileDevice::ReadOther),
                 QFileDevice::Permissions());
        // The first desk reads the same.
        Settings::useFile(m_deskA);
        QCOMPARE(Studio::load().nextProgressive, next);
        QCOMPARE(Studio::load().surname, QString("Bianchi"));
    }

    // A database that cannot take the data leaves them in the desk's file, which goes on being
    // read, until a later start brings them over.
    void dataStayWithTheDeskUntilTheDatabaseTakesThem()
    {
        OldDesk().write(m_deskA);
        Settings::useFile(m_deskA);
        TestDb::refuseInserts("DatiStudio", "rifiutato");
        QCOMPARE(Studio::load().surname, QString("Bianchi"));
        QCOMPARE(RecallNotices::mailSettings().clinic, QString("Clinica Bianchi"));
        QCOMPARE(storedRows(), qint64(0));
        QVERIFY(keysOf(m_deskA).contains("studio/cognome"));
        QVERIFY(keysOf(m_deskA).contains("posta/studio"));

        TestDb::allowInserts("DatiStudio");
        QCOMPARE(Studio::load().surname, QString("Bianchi"));
        QCOMPARE(storedRows(), qint64(15));
        QCOMPARE(keysOf(m_deskA), OldDesk::deskOwnKeys());
    }

    // A part the database lacks (here the recall messages) is taken from the desk that has it;
    // a part it has is never mixed with a desk's.
    void aMissingPartComesFromTheDeskThatHasIt()
    {
        Settings::useFile(m_deskA);
        StudioData studio;
        studio.surname = "Bianchi";
        studio.town = "Roma";
        QVERIFY(Studio::save(studio));
        QCOMPARE(RecallNotices::mailSettings().clinic, QString());
        QCOMPARE(RecallNotices::mailSettings().subject, Mail::defaultSubject());

        OldDesk other;
        other.surname = "Rossi";
        other.write(m_deskB);
        Settings::useFile(m_deskB);
        QCOMPARE(RecallNotices::mailSettings().clinic, QString("Clinica Rossi"));
        const StudioData back = Studio::load();
        QCOMPARE(back.surname, QString("Bianchi"));
        QCOMPARE(back.vatNumber, QString());
        QCOMPARE(back.regime, QString("RF19"));
        QCOMPARE(setAside().value("cognome"), QString("Rossi"));
        QCOMPARE(setAside().value("partita_iva"), QString("01234567897"));
        QVERIFY(!setAside().contains("regime_fiscale"));
    }

    // Saved on one desk, read on another: nothing of the clinic's goes to a settings file.
    void savedOnOneDeskReadOnAnother()
    {
        Settings::useFile(m_deskA);
        StudioData studio;
        studio.surname = "Bianchi";
        studio.phone = "06 1234567";
        studio.regime = Studio::FlatRateRegime;
        QVERIFY(Studio::save(studio, {{QDate(2027, 1, 1), 23}}));
        MailSettings mail = RecallNotices::mailSettings();
        mail.server = "posta.esempio.it";
        mail.password = "segreta";
        mail.clinic = "Clinica Bianchi";
        mail.subject = "";
        QVERIFY(RecallNotices::saveMailSettings(mail) == RecallNotices::MailSaved::Saved);
        QCOMPARE(keysOf(m_deskA).filter("studio/"), QStringList());
        QVERIFY(keysOf(m_deskA).contains("posta/password"));
        QVERIFY(!keysOf(m_deskA).contains("posta/oggetto"));

        Settings::useFile(m_deskB);
        QCOMPARE(Studio::load().phone, QString("06 1234567"));
        QCOMPARE(Studio::regimeForNewInvoices(), QString("RF19"));
        QCOMPARE(VatRates::inForce(QDate(2027, 1, 1)), 23);
        mail = RecallNotices::mailSettings();
        QCOMPARE(mail.clinic, QString("Clinica Bianchi"));
        // An emptied subject stays empty rather than turning into the usual one.
        QCOMPARE(mail.subject, QString());
        QCOMPARE(mail.server, QString());
        QCOMPARE(mail.password, QString());

        // Left out again, the phone and the rates leave the database.
        studio.phone.clear();
        QVERIFY(Studio::save(studio, {}));
        QCOMPARE(TestDb::scalar("SELECT COUNT(*) FROM DatiStudio WHERE chiave IN ('telefono', "
                                "'aliquote_iva')")
                     .toLongLong(),
                 qint64(0));
        QCOMPARE(Studio::load().phone, QString());
        QCOMPARE(VatRates::inForce(QDate(2027, 1, 1)), 22);
    }

    // --export writes the clinic's data as the other tables, on either engine.
    void exportCarriesTheClinicsData()
    {
        Settings::useFile(m_deskA);
        StudioData studio;
        studio.surname = "Bianchi, Rossi";
        QVERIFY(Studio::save(studio));
        QCOMPARE(CommandLine::run({"zampalog", "--export", m_folder->filePath("archivio")}),
                 std::optional<int>(0));
        QFile file(QDir(m_folder->filePath("archivio")).filePath("DatiStudio.csv"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        QVERIFY2(text.startsWith("chiave,valore\r\n"), text.constData());
        QVERIFY2(text.contains("\r\ncognome,\"Bianchi, Rossi\"\r\n"), text.constData());
    }

    // A backup holds the clinic's data, and a restore brings them back.
    void backupCarriesTheClinicsData()
    {
        if (TestDb::onServer())
            QSKIP("the copies of the file; the server's are pg_dump's, which carries every table");
        Settings::useFile(m_deskA);
        StudioData studio;
        studio.surname = "Bianchi";
        QVERIFY(Studio::save(studio));
        const Backup::Result copy = Backup::make(m_folder->filePath("copie"));
        QVERIFY2(copy.ok, qPrintable(copy.error));
        studio.surname = "Rossi";
        QVERIFY(Studio::save(studio));
        QCOMPARE(Studio::load().surname, QString("Rossi"));
        const Backup::Result restored =
            Backup::restore(Backup::latest(m_folder->filePath("copie")));
        QVERIFY2(restored.ok, qPrintable(restored.error));
        QCOMPARE(Studio::load().surname, QString("Bianchi"));
    }

private:
    std::unique_ptr<WorkFolder> m_folder;
    QString m_deskA;
    QString m_deskB;
};

ZAMPALOG_TEST(ClinicDataTest)
#include "ClinicDataTest.moc"
