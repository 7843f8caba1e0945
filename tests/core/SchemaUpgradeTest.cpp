#include "core/db/Database.h"
#include "core/db/Schema.h"
#include "core/stores/Invoices.h"
#include "support/Fixtures.h"
#include "support/TestMain.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

// A database file written before invoices recorded their IVA rate.
class SchemaUpgradeTest : public QObject
{
    Q_OBJECT

private slots:
    void olderFileGetsTheRateAndTheRecipients()
    {
        WorkFolder folder;
        {
            QSqlDatabase old =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("older-file"));
            old.setDatabaseName(folder.filePath(QStringLiteral("prova97_2.sqlite")));
            QVERIFY(old.open());
            QSqlQuery query(old);
            QVERIFY(query.exec(
                "CREATE TABLE Fatture (anno_riferimento INTEGER NOT NULL, numerofattura INTEGER "
                "NOT NULL, Importo_visita REAL, Importo_vaccini REAL, Importo_chirurgia REAL, "
                "Importo_prest_mediche REAL, esami_di_laboratorio REAL, importo_terapia REAL, "
                "data_fattura TEXT, totale_imponibile REAL, iva_20 REAL, enpav_2 REAL, "
                "ritenuta_acconto REAL, Totale_fattura REAL, totale_complessivo REAL, "
                "Codice_cliente TEXT, Tipo_Pagamento TEXT, stato_fattura TEXT, UNIQUE "
                "(anno_riferimento, numerofattura))"));
            QVERIFY(query.exec("INSERT INTO Fatture (anno_riferimento, numerofattura, "
                               "Importo_visita, Importo_vaccini, data_fattura, totale_imponibile, "
                               "iva_20, enpav_2, totale_complessivo, Codice_cliente, "
                               "Tipo_Pagamento, stato_fattura) VALUES (2026, 1, 122, 0, "
                               "'05/03/26', 100, 20, 2, 122, '1', 'Contanti', 'Attiva')"));
            QVERIFY(query.exec("PRAGMA user_version = 1"));
            query.finish();
            old.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("older-file"));

        const Connection db;
        QVERIFY(db.isOpen());
        QStringList columns;
        for (const QVariantMap &row : TestDb::rows("PRAGMA table_info(Fatture)"))
            columns << row.value("name").toString();
        QCOMPARE(
            columns.mid(columns.indexOf("aliquota_iva")),
            QStringList({"aliquota_iva", "regime_fiscale", "imposta_bollo", "bollo_addebitato"}));
        for (const char *table : {"DestinatariFatturaElettronica", "NoteDiCredito"})
            QCOMPARE(TestDb::scalar(QString("SELECT COUNT(*) FROM sqlite_master WHERE name = "
                                            "'%1'")
                                        .arg(table))
                         .toInt(),
                     1);
        QCOMPARE(TestDb::scalar("PRAGMA user_version").toInt(), Schema::Version);
        // The row written before the rate existed counts as 20%.
        const std::optional<Invoice> invoice = Invoices::fetch(db, 1, 2026);
        QVERIFY(invoice);
        QCOMPARE(invoice->vatRate, 20);
        QCOMPARE(invoice->vat.value_or(0), 20.0);
        // ... and in the ordinary regime, without stamp duty.
        QCOMPARE(invoice->regime, QString("RF01"));
        QVERIFY(!invoice->stamp);
        QVERIFY(!invoice->stampCharged);
    }
};

ZAMPALOG_TEST(SchemaUpgradeTest)
#include "SchemaUpgradeTest.moc"
