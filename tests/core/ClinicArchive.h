/*
 * Builds by hand a fixed set of old-format tables for tests that read an Access archive. make()
 * fills one AccessTables value table by table, giving each its name, its columns as pairs of name
 * and Access type, and its rows. A cell is either a text from v() or none, and belongs to its
 * column by position alone, so a column added in the middle needs a cell at the same place in each
 * row. The tables refer to each other by client and patient codes, so a changed code must be
 * changed wherever it is repeated.
 */
#pragma once

#include "core/import/AccessSource.h"

// A small archive of the previous program in the form AccessReader yields it: the seven tables
// with names in other capitals, Access types as the old file had them, one table and one column
// that the clinic added themselves.
namespace ClinicArchive {

// The bytes are read as UTF-8, which keeps names such as Niccolò and Forlì whole. The result holds
// a value even for an empty text: v("") is a field with nothing written in it, which is not the
// same as none.
inline std::optional<QString> v(const char *text)
{
    return QString::fromUtf8(text);
}
// A field without a value. It has the same type as the result of v(), so the two can be mixed
// freely inside the braces of a row.
inline const std::optional<QString> none = std::nullopt;

// Each call builds a new archive and returns it by value, so a test may add to its own or alter it
// without changing what another test gets.
inline AccessTables make()
{
    AccessTables archive;
    // A person with code 3 and a company with code 12, the two clients the other tables point to.
    // Postcodes and VAT numbers are texts because 00100 and 01234567890 would lose their leading
    // zeros as numbers. The company leaves most fields without a value, but its Soprannome is an
    // empty text, so both kinds of blank occur in one row.
    archive.add(
        {QStringLiteral("ANAGRAFICA"),
         {{"codice_cliente", "Long Integer"},
          {"Tipo_Persona", "Text"},
          {"Cognome", "Text"},
          {"Nome", "Text"},
          {"citta", "Text"},
          {"provincia", "Text"},
          {"cap", "Text"},
          {"indirizzo", "Text"},
          {"nato_a", "Text"},
          {"sesso", "Text"},
          {"partita_iva", "Text"},
          {"codice_fiscale", "Text"},
          {"tel_abitazione", "Text"},
          {"tel_secondario", "Text"},
          {"tel_cellulare", "Text"},
          {"e_mail", "Text"},
          {"registrato_da", "Text"},
          {"registrato_il", "DateTime"},
          {"Soprannome", "Text"}},
         {{v("3"), v("Fisica"), v("D_Angelo"), v("Niccolò"), v("Forlì"), v("FC"), v("47121"),
           v("Via Çà, 1"), v("Forlì"), v("Maschio"), none, v("DNGNCC80A01D704X"), v("0543 1"), none,
           none, v("n@example.it"), v("Anna"), v("1998-05-04 00:00:00"), v("Nico")},
          {v("12"), v("Giuridica"), v("Clinica Sant_Anna srl"), none, v("Roma"), v("RM"),
           v("00100"), none, none, none, v("01234567890"), none, none, none, none, none, none, none,
           v("")}}});
    // Patient 7 belongs to client 3 and patient 9 to client 12. Micia has an age of "0" but no
    // weight, so a written zero and a missing value can be told apart. Her entry date lies in
    // 2150, far beyond the others.
    archive.add({QStringLiteral("animali"),
                 {{"CODICE_PAZIENTE", "Long Integer"},
                  {"Nome", "Text"},
                  {"Specie", "Text"},
                  {"Razza", "Text"},
                  {"Sesso", "Text"},
                  {"ETÀ", "Text"},
                  {"Peso", "Double"},
                  {"Codice_cliente", "Long Integer"},
                  {"Numero_tatuaggio", "Text"},
                  {"Numero_microchip", "Text"},
                  {"Data_inserimento", "DateTime"}},
                 {{v("7"), v("Fido"), v("Cane"), v("Meticcio"), v("Maschio"), v("3"), v("12.5"),
                   v("3"), none, v("380260000000001"), v("2026-11-30 00:00:00")},
                  {v("9"), v("Micia"), v("Gatto"), none, v("Femmina"), v("0"), none, v("12"), none,
                   none, v("2150-01-01 00:00:00")}}});
    // In the first invoice 81.97 + 16.39 + 1.64 gives the total of 100. In the second the fees
    // 12.34 + 0.10 + 0.20 make 12.64, but the total is the text of a Double with its tail,
    // 12.640000000000001. Currency cells carry four decimals, dates are day-first texts, and the
    // client code is a Text here although it is a Long Integer in animali.
    archive.add({QStringLiteral("Fatture"),
                 {{"Anno_riferimento", "Long Integer"},
                  {"Numerofattura", "Long Integer"},
                  {"importo_visita", "Currency"},
                  {"importo_vaccini", "Currency"},
                  {"importo_chirurgia", "Currency"},
                  {"importo_prest_mediche", "Currency"},
                  {"Esami_di_laboratorio", "Currency"},
                  {"Importo_terapia", "Currency"},
                  {"Data_fattura", "Text"},
                  {"totale_imponibile", "Double"},
                  {"iva_20", "Double"},
                  {"enpav_2", "Double"},
                  {"ritenuta_acconto", "Double"},
                  {"Totale_fattura", "Double"},
                  {"Totale_complessivo", "Double"},
                  {"codice_cliente", "Text"},
                  {"Tipo_Pagamento", "Text"},
                  {"stato_fattura", "Text"}},
                 {{v("2026"), v("1"), v("100.0000"), v("0.0000"), none, none, none, none,
                   v("03/01/26"), v("81.97"), v("16.39"), v("1.64"), none, none, v("100"), v("3"),
                   v("Contanti"), v("Attiva")},
                  {v("2026"), v("4"), v("12.3400"), v("0.1000"), v("0.2000"), none, none, none,
                   v("04/01/26"), v("10.15"), v("2.03"), v("0.2"), v("2.03"), v("12.38"),
                   v("12.640000000000001"), v("12"), v("Pos"), v("Annullata")}}});
    // The counter for 2026 stands at 3 while the invoices above reach number 4, and 2025 has a
    // counter without any invoice.
    archive.add({QStringLiteral("NUMERAZIONE"),
                 {{"anno_riferimento", "Long Integer"}, {"numero_fattura", "Long Integer"}},
                 {{v("2025"), v("57")}, {v("2026"), v("3")}}});
    // One visit of patient 7, with most findings left without a value. The temperature is a text
    // with a decimal comma, and the memo fields hold line breaks as \r\n, which count as part of
    // their content.
    archive.add({QStringLiteral("SchedaPaziente"),
                 {{"NUMEROSCHEDA", "Long Integer"},
                  {"Codice_cliente", "Text"},
                  {"NomePaziente", "Text"},
                  {"codice_paziente", "Text"},
                  {"nome_medico", "Text"},
                  {"data", "Text"},
                  {"Anamnesi_recente", "Memo/Hyperlink"},
                  {"Anamnesi_remota", "Memo/Hyperlink"},
                  {"temperatura", "Text"},
                  {"mucose", "Text"},
                  {"linfonodi", "Text"},
                  {"respiro", "Text"},
                  {"polso", "Text"},
                  {"Auscultazione", "Text"},
                  {"cute", "Text"},
                  {"Stato_di_idratazione", "Text"},
                  {"Muscolo_scheletrico", "Text"},
                  {"App_urogenitale", "Text"},
                  {"Palpazione_addome", "Text"},
                  {"Stato_del_sensorio", "Text"},
                  {"Piano_diagnostico", "Memo/Hyperlink"},
                  {"Terapia", "Memo/Hyperlink"}},
                 {{v("41"),
                   v("3"),
                   v("Fido"),
                   v("7"),
                   v("Dott. Bianchi"),
                   v("05/12/26"),
                   v("Vomito da due giorni,\r\nnon mangia"),
                   none,
                   v("38,5"),
                   none,
                   none,
                   none,
                   none,
                   none,
                   none,
                   none,
                   none,
                   none,
                   none,
                   none,
                   v("Esami del sangue"),
                   v("Dieta in bianco\r\nper tre giorni")}}});
    // The second sale has neither date nor client and a price of zero, so a sale need not lead
    // back to a client.
    archive.add({QStringLiteral("farmaci"),
                 {{"Nome_farmaco", "Text"},
                  {"QUANTITÀ_VENDUTA", "Text"},
                  {"data_vendita", "DateTime"},
                  {"prezzo_di_vendita", "Currency"},
                  {"Codice_cliente", "Integer"}},
                 {{v("Antibiotico"), v("2"), v("2026-12-01 00:00:00"), v("12.5000"), v("3")},
                  {v("Collare"), v("1"), none, v("0.0000"), none}}});
    archive.add({QStringLiteral("AgendaNote"),
                 {{"Codice_nota", "Long Integer"},
                  {"Tipo_nota", "Text"},
                  {"data_nota", "Text"},
                  {"Testo_nota", "Memo/Hyperlink"}},
                 {{v("5"), v("Vaccino"), v("10/12/26"), v("Richiamo per Fido\r\nalle 10")}}});
    // An eighth table, outside the seven of the old program, with a single column and no code
    // linking it to the rest.
    archive.add({QStringLiteral("Fornitori"), {{"Ditta", "Text"}}, {{v("Farmaceutica srl")}}});
    return archive;
}

} // namespace ClinicArchive
