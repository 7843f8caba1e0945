#include "core/Clock.h"
#include "core/ShortDate.h"
#include "core/Surname.h"
#include "core/db/Database.h"
#include "core/db/Schema.h"
#include "core/tax/StsRecords.h"
#include "support/Fixtures.h"
#include "support/TestMain.h"

#include <QSqlQuery>
#include <QTest>

// Qt Test runs a function once for each row of its _data() partner. A run that needs a folder or a
// fixed day makes its own, so a row does not depend on what an earlier one left behind.
class DataConventionsTest : public QObject
{
    Q_OBJECT

private slots:
    // Each apostrophe is stored as an underscore and turned back on reading, one character for
    // one. Every row is checked in both directions, so a change to toStorage() needs its
    // counterpart in fromStorage().
    void surnameStorageForm_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("plain") << "Rossi"
                               << "Rossi";
        QTest::newRow("one apostrophe") << "D'Angelo"
                                        << "D_Angelo";
        QTest::newRow("two apostrophes") << "Dell'Acqua D'Amico"
                                         << "Dell_Acqua D_Amico";
        // Blanks at either end survive both ways: the conversion does not trim, so a caller that
        // wants them gone has to remove them itself.
        QTest::newRow("blanks kept") << " D'Urso "
                                     << " D_Urso ";
    }
    void surnameStorageForm()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QCOMPARE(Surname::toStorage(typed), stored);
        QCOMPARE(Surname::fromStorage(stored), typed);
    }

    // The short form is day, month and two-digit year, each padded to two figures: 5 March 2026
    // gives 05/03/26, and the year 2000 gives 00.
    void shortDateComesFromTheClock_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QString>("text");
        QTest::newRow("leading zeros") << QDate(2026, 3, 5) << "05/03/26";
        QTest::newRow("year 2000") << QDate(2000, 12, 31) << "31/12/00";
        QTest::newRow("new year") << QDate(2027, 1, 1) << "01/01/27";
    }
    void shortDateComesFromTheClock()
    {
        QFETCH(QDate, day);
        QFETCH(QString, text);
        FixedDay fixed(day);
        QCOMPARE(ShortDate::today(), text);
        // The short date has lost the century, so the full year is compared apart, straight from
        // the clock.
        QCOMPARE(Clock::currentYear(), day.year());
    }

    // What the program takes from today where the year turns and around the Sistema Tessera
    // Sanitaria's deadline: the year due, and the year of a date typed without one or with two
    // digits.
    void daysAtTheTurns_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("stsYear");
        QTest::addColumn<QString>("withoutYear");
        // Two values in one text, split at the blank by the test: a date with a two-digit year and
        // the full year it must be read as.
        QTest::addColumn<QString>("typedYearOf");
        QTest::newRow("last day of the year") << QDate(2026, 12, 31) << 2026 << "31/12/26"
                                              << "31/12/26 2026";
        // On 1 January 2027 the year due is still 2026, because its deadline is 16 March 2027. A
        // 31/12 typed without a year already takes 2027, although that day is still to come: the
        // current year is used, not the nearest past date.
        QTest::newRow("first day of the year") << QDate(2027, 1, 1) << 2026 << "31/12/27"
                                               << "31/12/26 2026";
        // The deadline day still belongs to the old year: 2026 is due on 16 March 2027, and the
        // row below moves to 2027 one day later. A comparison that left the day itself out would
        // break this row.
        QTest::newRow("the deadline") << QDate(2027, 3, 16) << 2026 << "31/12/27"
                                      << "01/01/27 2027";
        QTest::newRow("the day after it") << QDate(2027, 3, 17) << 2027 << "31/12/27"
                                          << "01/01/27 2027";
        // A leap day is a valid date both as today and as typed text, since 2028 has a 29
        // February. It falls before 16 March, so the year due is still 2027.
        QTest::newRow("leap day") << QDate(2028, 2, 29) << 2027 << "31/12/28"
                                  << "29/02/28 2028";
        // Seen from June 2027, the year 28 would be 2028, which has not begun, so it is read as
        // 1928. In the rows above 26, 27 and 28 are not later than the current year and stay in
        // this century.
        QTest::newRow("a year typed that is yet to come") << QDate(2027, 6, 1) << 2027 << "31/12/27"
                                                          << "01/01/28 1928";
    }
    void daysAtTheTurns()
    {
        QFETCH(QDate, today);
        QFETCH(int, stsYear);
        QFETCH(QString, withoutYear);
        QFETCH(QString, typedYearOf);
        FixedDay fixed(today);
        QCOMPARE(Sts::yearDueOn(Clock::today()), stsYear);
        // The deadline lies in the year after the one it closes: for 2026 it is 16 March 2027.
        // This ties deadline() to yearDueOn(), which must change over on the following day.
        QCOMPARE(Sts::deadline(stsYear), QDate(stsYear + 1, 3, 16));
        // parse() gives back text in the stored form, with the year filled in, while day() below
        // gives a real date whose century can be checked.
        QCOMPARE(ShortDate::parse(QStringLiteral("31/12")), std::optional<QString>(withoutYear));
        const QStringList typed = typedYearOf.split(' ');
        const std::optional<QDate> day = ShortDate::day(typed[0]);
        QVERIFY(day);
        QCOMPARE(day->year(), typed[1].toInt());
    }

    void invalidDateRestoresTheSystemClock()
    {
        // A day far in the past is set first, so that the invalid QDate() has something to undo;
        // without it the check would pass even if the second call did nothing.
        Clock::setToday(QDate(1999, 1, 1));
        Clock::setToday(QDate());
        QCOMPARE(Clock::today(), QDate::currentDate());
    }

    void newDatabaseHasEveryTable_data()
    {
        QTest::addColumn<QString>("table");
        // The expected names in the order in which the table declares them. The comparison is
        // exact, so a renamed, moved or added column fails its row, and so does a change of
        // capitals: Codice_paziente in Animali is codice_paziente in Pesi.
        QTest::addColumn<QStringList>("columns");
        QTest::newRow("Anagrafica") << "Anagrafica"
                                    << QStringList{"Codice_cliente",
                                                   "tipo_persona",
                                                   "cognome",
                                                   "nome",
                                                   "citta",
                                                   "provincia",
                                                   "cap",
                                                   "indirizzo",
                                                   "nato_a",
                                                   "sesso",
                                                   "partita_iva",
                                                   "codice_fiscale",
                                                   "tel_abitazione",
                                                   "tel_secondario",
                                                   "tel_cellulare",
                                                   "e_mail",
                                                   "registrato_da",
                                                   "registrato_il",
                                                   "consenso_promemoria"};
        QTest::newRow("Animali") << "Animali"
                                 << QStringList{"Codice_paziente",
                                                "Nome",
                                                "Specie",
                                                "Razza",
                                                "Sesso",
                                                "Età",
                                                "Peso",
                                                "Codice_cliente",
                                                "Numero_tatuaggio",
                                                "Numero_microchip",
                                                "Data_inserimento",
                                                "data_impianto_microchip",
                                                "data_registrazione_sinac",
                                                "stato_sinac",
                                                "numero_passaporto"};
        // The names from Importo_visita to importo_terapia are the six fees, followed by the
        // totals; NoteDiCredito has columns of the same names, so a rename here has to be weighed
        // there too.
        QTest::newRow("Fatture") << "Fatture"
                                 << QStringList{"anno_riferimento",
                                                "numerofattura",
                                                "Importo_visita",
                                                "Importo_vaccini",
                                                "Importo_chirurgia",
                                                "Importo_prest_mediche",
                                                "esami_di_laboratorio",
                                                "importo_terapia",
                                                "data_fattura",
                                                "totale_imponibile",
                                                "iva_20",
                                                "enpav_2",
                                                "ritenuta_acconto",
                                                "Totale_fattura",
                                                "totale_complessivo",
                                                "Codice_cliente",
                                                "Tipo_Pagamento",
                                                "stato_fattura",
                                                "aliquota_iva",
                                                "regime_fiscale",
                                                "imposta_bollo",
                                                "bollo_addebitato"};
        QTest::newRow("Numerazione")
            << "Numerazione" << QStringList{"anno_riferimento", "numero_fattura"};
        QTest::newRow("SchedaPaziente") << "SchedaPaziente"
                                        << QStringList{"Numeroscheda",
                                                       "Codice_cliente",
                                                       "NomePaziente",
                                                       "codice_paziente",
                                                       "nome_medico",
                                                       "data",
                                                       "Anamnesi_recente",
                                                       "Anamnesi_remota",
                                                       "temperatura",
                                                       "mucose",
                                                       "linfonodi",
                                                       "respiro",
                                                       "polso",
                                                       "Auscultazione",
                                                       "cute",
                                                       "Stato_di_idratazione",
                                                       "Muscolo_scheletrico",
                                                       "App_urogenitale",
                                                       "Palpazione_addome",
                                                       "Stato_del_sensorio",
                                                       "Piano_diagnostico",
                                                       "Terapia"};
        QTest::newRow("Farmaci") << "Farmaci"
                                 << QStringList{"Nome_farmaco", "quantità_venduta", "data_vendita",
                                                "prezzo_di_vendita", "Codice_cliente"};
        QTest::newRow("Agendanote")
            << "Agendanote" << QStringList{"Codice_nota", "Tipo_nota", "data_nota", "Testo_nota"};
        QTest::newRow("DestinatariFatturaElettronica")
            << "DestinatariFatturaElettronica"
            << QStringList{"Codice_cliente", "codice_destinatario", "pec_destinatario"};
        QTest::newRow("Richiami") << "Richiami"
                                  << QStringList{"Codice_richiamo",      "Codice_paziente",
                                                 "Codice_cliente",       "tipo_richiamo",
                                                 "descrizione",          "data_scadenza",
                                                 "giorno_scadenza",      "stato_richiamo",
                                                 "numero_avvisi",        "data_ultimo_avviso",
                                                 "canale_ultimo_avviso", "nota"};
        // Holds two years: anno_riferimento goes with the note's own number and anno_fattura with
        // the invoice's, because a note of 2027 may credit an invoice of 2026. The fee and total
        // columns carry the same names as in Fatture, so that a note keeps its own figures and
        // need not work them out again.
        QTest::newRow("NoteDiCredito") << "NoteDiCredito"
                                       << QStringList{"anno_riferimento",
                                                      "numero_nota",
                                                      "data_nota",
                                                      "anno_fattura",
                                                      "numero_fattura",
                                                      "data_fattura",
                                                      "Codice_cliente",
                                                      "Importo_visita",
                                                      "Importo_vaccini",
                                                      "Importo_chirurgia",
                                                      "Importo_prest_mediche",
                                                      "esami_di_laboratorio",
                                                      "importo_terapia",
                                                      "totale_imponibile",
                                                      "iva_20",
                                                      "enpav_2",
                                                      "ritenuta_acconto",
                                                      "Totale_fattura",
                                                      "totale_complessivo",
                                                      "aliquota_iva",
                                                      "regime_fiscale",
                                                      "imposta_bollo",
                                                      "bollo_addebitato",
                                                      "causale"};
        QTest::newRow("FattureElettroniche")
            << "FattureElettroniche"
            << QStringList{"progressivo", "anno_riferimento", "numerofattura", "nome_file",
                           "tipo_documento"};
        QTest::newRow("OpposizioniSistemaTS")
            << "OpposizioniSistemaTS" << QStringList{"anno_riferimento", "numerofattura"};
        QTest::newRow("InviiSistemaTS")
            << "InviiSistemaTS" << QStringList{"codice",        "anno_spesa",   "anno_riferimento",
                                               "numerofattura", "operazione",   "documento",
                                               "file",          "preparato_il", "protocollo",
                                               "inviato_il",    "stato",        "esito"};
        QTest::newRow("CodaInvii")
            << "CodaInvii"
            << QStringList{"codice",   "tipo",  "chiave",   "stato",      "postazione",
                           "processo", "invio", "preso_il", "inviato_il", "esito"};
        // Shares tipo, postazione, processo and invio with CodaInvii above; a change to one of
        // these names concerns both tables.
        QTest::newRow("InviiInCorso")
            << "InviiInCorso"
            << QStringList{"tipo", "postazione", "processo", "invio", "iniziato_il", "visto_il"};
        QTest::newRow("Pesi") << "Pesi"
                              << QStringList{"codice", "codice_paziente", "data", "peso",
                                             "registrato_da"};
        QTest::newRow("Vaccinazioni")
            << "Vaccinazioni"
            << QStringList{"codice",        "codice_paziente", "numeroscheda",   "data",
                           "prodotto",      "lotto",           "scadenza_lotto", "medico",
                           "prossima_dose", "registrato_da"};
        QTest::newRow("Allegati") << "Allegati" << QStringList{"codice",        "codice_paziente",
                                                               "numeroscheda",  "nome_file",
                                                               "tipo",          "dimensione",
                                                               "data",          "ora",
                                                               "registrato_da", "anteprima",
                                                               "contenuto"};
        QTest::newRow("Appuntamenti") << "Appuntamenti" << QStringList{"codice",
                                                                       "giorno",
                                                                       "ora",
                                                                       "durata",
                                                                       "veterinario",
                                                                       "codice_cliente",
                                                                       "codice_paziente",
                                                                       "nome_cliente",
                                                                       "nome_animale",
                                                                       "telefono",
                                                                       "motivo",
                                                                       "stato",
                                                                       "nota",
                                                                       "prenotato_da",
                                                                       "prenotato_il"};
    }
    void newDatabaseHasEveryTable()
    {
        if (TestDb::onServer())
            QSKIP("the columns as the SQLite file declares them (PRAGMA table_info); ServerTest "
                  "checks the server's tables");
        QFETCH(QString, table);
        QFETCH(QStringList, columns);
        WorkFolder folder;
        QStringList actual;
        for (const QVariantMap &row : TestDb::rows(QString("PRAGMA table_info(\"%1\")").arg(table)))
            actual << row.value("name").toString();
        QCOMPARE(actual, columns);
        // The database's file name is part of the convention: a new name would make the program
        // look for its data elsewhere.
        QVERIFY(QFile::exists(folder.filePath("prova97_2.sqlite")));
    }

    void databaseIsDurable()
    {
        if (TestDb::onServer())
            QSKIP("the SQLite file's journal and version");
        WorkFolder folder;
        // With a write-ahead log, readers go on while another connection writes. SQLite keeps this
        // mode in the file itself, so asking for it afterwards shows how the database was set up.
        QCOMPARE(TestDb::scalar("PRAGMA journal_mode").toString(), QString("wal"));
        // A new database has to start at the current schema version; with a lower number, code
        // that compares the two would take it for an older one.
        QCOMPARE(TestDb::scalar("PRAGMA user_version").toInt(), Schema::Version);
    }

    void twoInsertsGiveTwoCodes()
    {
        WorkFolder folder;
        const Connection db;
        // insert() returns the new row's code. Two identical rows are both accepted, the second
        // with a higher code: a surname is not a key, and two clients may share one.
        const qint64 first = Sql::insert(db, "Anagrafica", {{"cognome", "Rossi"}});
        const qint64 second = Sql::insert(db, "Anagrafica", {{"cognome", "Rossi"}});
        QVERIFY(first > 0);
        QVERIFY(second > first);
    }

    void matchingIgnoresCaseAndStaysLiteral_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("searched");
        QTest::addColumn<bool>("found");
        QTest::newRow("lower finds capital") << "Rossi"
                                             << "rossi" << true;
        QTest::newRow("accented capitals") << "Niccolò"
                                           << "NICCOLÒ" << true;
        QTest::newRow("accent first") << "Èrcole"
                                      << "èRCOLE" << true;
        // Case is ignored but accents are not: ò matches Ò and does not match o. The plain
        // spelling is therefore a different surname.
        QTest::newRow("accent is not stripped") << "Niccolò"
                                                << "Niccolo" << false;
        QTest::newRow("blanks count") << " Rossi "
                                      << "Rossi" << false;
        // The whole surname has to match, not its beginning, so this is a search for equality and
        // not for a prefix.
        QTest::newRow("longer does not match") << "Rossi"
                                               << "Rossini" << false;
        // The test inserts the text directly, without Surname::toStorage(), so the apostrophe
        // stays in the table and has to match as itself.
        QTest::newRow("apostrophe is literal") << "D'Angelo"
                                               << "D'Angelo" << true;
        // Quotes, semicolons and SQL words are compared as plain text because the value is bound
        // and not written into the statement. The two spellings differ only in case, so the row is
        // found.
        QTest::newRow("quote and semicolon") << "a\"; DROP TABLE Anagrafica; --"
                                             << "a\"; drop table anagrafica; --" << true;
        QTest::newRow("injection finds nothing") << "Rossi"
                                                 << "' OR '1'='1" << false;
    }
    void matchingIgnoresCaseAndStaysLiteral()
    {
        QFETCH(QString, stored);
        QFETCH(QString, searched);
        QFETCH(bool, found);
        WorkFolder folder;
        const Connection db;
        QVERIFY(Sql::insert(db, "Anagrafica", {{"cognome", stored}}) > 0);
        // A second row that no search text names: a condition that came out true for every row
        // would return something even where found is false.
        QVERIFY(Sql::insert(db, "Anagrafica", {{"cognome", "Zzz"}}) > 0);
        // matches() writes the condition around the placeholder and bindMatch() supplies its
        // values. Binding :c in the ordinary way would leave the bounds :c_lo and :c_hi, used
        // further on, without a value.
        Query query(db, "SELECT * FROM Anagrafica WHERE " + Sql::matches("cognome", ":c"));
        query.bindMatch(":c", searched);
        QVERIFY(query.exec());
        QCOMPARE(query.next(), found);
        // Still two rows after the search: the text with DROP TABLE was searched for and not
        // carried out.
        QCOMPARE(TestDb::scalar("SELECT COUNT(*) FROM Anagrafica").toInt(), 2);
    }

    void searchUsesTheIndex()
    {
        if (TestDb::onServer())
            QSKIP("SQLite's query plan");
        WorkFolder folder;
        const Connection db;
        Query plan(db, "EXPLAIN QUERY PLAN SELECT * FROM Anagrafica WHERE " +
                           Sql::matches("cognome", ":c"));
        plan.bindMatch(":c", "Rossi");
        QVERIFY(plan.exec());
        QVERIFY(plan.next());
        // In EXPLAIN QUERY PLAN the fourth column, index 3, is the readable description of a step.
        // It must name the index; otherwise each search would read the whole table.
        QVERIFY2(plan.raw().value(3).toString().contains("Anagrafica_cognome"),
                 qPrintable(plan.raw().value(3).toString()));
    }

    // Whatever the first letter, the search reads only the index range of that letter's case
    // forms: "inRange" counts the rows the range holds, "found" those that ZFOLD keeps.
    void searchStaysOnTheIndexWhateverTheFirstLetter_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("searched");
        QTest::addColumn<int>("found");
        QTest::addColumn<int>("inRange");
        // Three spellings of one name that differ only in case, then near misses: no accent,
        // another accent on the first letter, an accent at the end.
        const QStringList eva = {"èva", "Èva", "ÈVA", "Eva", "Éva", "Evà"};
        // The range runs from È to è in code point order. É lies between the two, so Éva is read
        // as well, which makes 4; the fold then drops it and 3 are left. Eva and Evà begin with a
        // plain E, which sorts before È, and are not read.
        QTest::newRow("accented capital") << eva << "Èva" << 3 << 4;
        QTest::newRow("accented small, capitals after") << eva << "èVA" << 3 << 4;
        // Theta has four forms that fold together, and the range must reach from the lowest, Θ, to
        // the highest, ϴ. Ωea lies between them and θeb shares the first letter, so 6 rows are
        // read and 4 kept.
        QTest::newRow("four forms of theta")
            << QStringList{"θea", "Θea", "ϑea", "ϴea", "Ωea", "θeb"} << "ΘEA" << 4 << 6;
        // The Kelvin sign folds to k but sorts far beyond the alphabet, so the range goes from k
        // up to that sign. It takes in lappa and also Rossi and Zeta, added by the test: 3 matches
        // and 3 others make 6.
        QTest::newRow("Kelvin sign and plain k")
            << QStringList{"kappa", "Kappa", "\u212Aappa", "lappa"} << "\u212AAPPA" << 3 << 6;
        // These letters take two UTF-16 units each in a QString. Bounds built from a single unit
        // would cut the pair in half; the range has to be built from the whole letter. U+10401
        // lies between the two forms and is the third row read.
        QTest::newRow("letter beyond the first plane")
            << QStringList{"\U00010400x", "\U00010428X", "\U00010401x", "x"} << "\U00010428x" << 2
            << 3;
        // With plain letters in front the range is narrower than the first letter alone: Niccolo
        // is read and then dropped for its missing accent, while Nico, which differs from the
        // fourth letter on, stays outside, as do Rossi and Zeta.
        QTest::newRow("plain first letter, accent later")
            << QStringList{"Niccolò", "NICCOLÒ", "Niccolo", "Nico"} << "niccolò" << 2 << 3;
    }
    void searchStaysOnTheIndexWhateverTheFirstLetter()
    {
        if (TestDb::onServer())
            QSKIP("the index range SQLite reads for a search");
        QFETCH(QStringList, stored);
        QFETCH(QString, searched);
        QFETCH(int, found);
        QFETCH(int, inRange);
        WorkFolder folder;
        const Connection db;
        // The same four surnames join every row so that the table holds names outside the range.
        // They count in inRange wherever the range is wide enough to hold them, as with the Kelvin
        // sign.
        for (const QString &surname : stored + QStringList{"Rossi", "Bianchi", "Zeta", "Ada"})
            QVERIFY(Sql::insert(db, "Anagrafica", {{"cognome", surname}}) > 0);

        Query search(db,
                     "SELECT COUNT(*) AS n FROM Anagrafica WHERE " + Sql::matches("cognome", ":c"));
        search.bindMatch(":c", searched);
        QVERIFY(search.exec());
        QVERIFY(search.next());
        QCOMPARE(search.value("n").toInt(), found);

        // Repeats the range by hand, without the fold, to count the rows the index has to deliver.
        // The test on :c narrows nothing; it keeps in the statement the third placeholder that
        // bindMatch() is given.
        Query range(db, "SELECT COUNT(*) AS n FROM Anagrafica "
                        "WHERE cognome >= :c_lo AND cognome < :c_hi AND :c IS NOT NULL");
        range.bindMatch(":c", searched);
        QVERIFY(range.exec());
        QVERIFY(range.next());
        QCOMPARE(range.value("n").toInt(), inRange);

        // Sorting by Codice_cliente gives SQLite a reason to walk the table in that order instead
        // of using the surname index. The plan must keep to the index even then.
        Query plan(db, "EXPLAIN QUERY PLAN SELECT * FROM Anagrafica WHERE " +
                           Sql::matches("cognome", ":c") + " ORDER BY Codice_cliente");
        plan.bindMatch(":c", searched);
        QVERIFY(plan.exec());
        // Sorting can add a step of its own to the plan, so all steps are gathered and the
        // expected one is looked for among them.
        QStringList steps;
        while (plan.next())
            steps << plan.raw().value(3).toString();
        // Both bounds have to appear in the step: with only one, SQLite would read the index from
        // there to its end. The text is SQLite's own wording, compared in full.
        QVERIFY2(steps.contains("SEARCH Anagrafica USING INDEX Anagrafica_cognome "
                                "(cognome>? AND cognome<?)"),
                 qPrintable(steps.join(" | ")));
        QVERIFY2(!steps.join(" | ").contains("SCAN"), qPrintable(steps.join(" | ")));
    }

    void failingStatementShowsTheDatabaseMessage()
    {
        WorkFolder folder;
        MessageLog log;
        const Connection db;
        // A failed insert returns -1 and shows the message itself, so a caller tests the result
        // and need not report the error again.
        QCOMPARE(Sql::insert(db, "Anagrafica", {{"no_such_column", "x"}}), qint64(-1));
        const QList<Message> messages = log.take();
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].title, QString("ERRORE"));
        // The text has to carry the database's own words, here the name of the unknown column, and
        // not just a general notice.
        QVERIFY2(messages[0].text.contains("no_such_column"), qPrintable(messages[0].text));
        QCOMPARE(TestDb::scalar("SELECT COUNT(*) FROM Anagrafica").toInt(), 0);
    }

    void transactionWithoutCommitLeavesNothing()
    {
        WorkFolder folder;
        const Connection db;
        {
            // The inner block ends the transaction before the count below. Leaving it without a
            // commit must undo the insert; counted inside the block, the row might still be there.
            Transaction transaction(db);
            QVERIFY(transaction.isActive());
            // Failure is -1, so 0 is accepted here: the test needs only a row that was written,
            // not a code for it.
            QVERIFY(Sql::insert(db, "Numerazione", {{"anno_riferimento", 2026}}) >= 0);
        }
        QCOMPARE(TestDb::scalar("SELECT COUNT(*) FROM Numerazione").toInt(), 0);
    }

    void unopenableDatabaseIsReported()
    {
        if (TestDb::onServer())
            QSKIP("a folder in place of the SQLite file");
        WorkFolder folder;
        // Has to come before the Connection: with a folder already under that name, SQLite cannot
        // open or create its file there.
        QDir(folder.path()).mkdir("prova97_2.sqlite"); // a folder where the file should be
        // Made before the Connection because opening is what fails, and the message is shown at
        // that moment. The Connection can still be built and asked: isOpen() is false, and exactly
        // one message has gone out.
        MessageLog log;
        const Connection db;
        QVERIFY(!db.isOpen());
        const QList<Message> messages = log.take();
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].title, QString("ERRORE"));
        QVERIFY(!messages[0].text.isEmpty());
    }
};

ZAMPALOG_TEST(DataConventionsTest)
#include "DataConventionsTest.moc"
