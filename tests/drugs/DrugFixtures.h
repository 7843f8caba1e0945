#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// Catalogue files in the layout of the Ministry of Health's list of veterinary medicines, made
// up for the tests: packs with quoted fields (a semicolon, doubled quotes, a line end inside),
// accented letters, a withdrawn pack, one on sale until a far day, and refused lines.
namespace DrugFixtures {

// 17 records (the header is line 1, line 7 goes on over line 8, line 19 is empty): 11 packs,
// one of them withdrawn (106780027); lines 12, 13, 14, 16, 17 and 20 refused.
inline const QByteArray Catalogue =
    "medicinale_veterinario;codice_aic;codice_gtin;descrizione_confezione;principio_attivo;"
    "specie;atc_vet;ragione_sociale;modalita_prescrizione;data_inizio_commercializzazione;"
    "data_fine_commercializzazione;informazioni_aggiuntive\r\n"
    "AMOXIVET 250 mg;104512018;08012345000011;\"10 compresse divisibili\";AMOXICILLINA "
    "TRIIDRATO;Cane, Gatto;QJ01CA04;Vetfarma S.p.A.;RNR - Ricetta non ripetibile;15/03/2012;-;\r\n"
    "AMOXIVET 250 mg;104512020;08012345000028;20 compresse divisibili;AMOXICILLINA TRIIDRATO;"
    "Cane, Gatto;QJ01CA04;Vetfarma S.p.A.;RNR - Ricetta non ripetibile;15/03/2012;;\r\n"
    "\"CLAVUDOG; 50 mg + 12,5 mg\";105230011;08012345000035;\"blister da 10 \"\"compresse "
    "appetibili\"\"\";AMOXICILLINA / ACIDO CLAVULANICO;Cane;QJ01CR02;Zooterapica S.r.l.;RNR - "
    "Ricetta non ripetibile;01/06/2015;-;\"Conservare a temperatura inferiore a 25 \xc2\xb0"
    "C\"\r\n"
    "MELOXIDOL 1,5 mg/ml sospensione orale;106780015;08012345000042;flacone da 32 ml;MELOXICAM;"
    "Cane;QM01AC06;Societ\xc3\xa0 Farmaceutica Veterinaria Italiana S.p.A.;RNR - Ricetta non "
    "ripetibile;2018-09-01;;\r\n"
    "MELOXIDOL 1,5 mg/ml sospensione orale;106780027;08012345000059;flacone da 100 ml;MELOXICAM;"
    "Cane;QM01AC06;Societ\xc3\xa0 Farmaceutica Veterinaria Italiana S.p.A.;RNR - Ricetta non "
    "ripetibile;2018-09-01;31/12/2020;Ritirato dal commercio\r\n"
    "\xc3\x89QUIVERM pasta orale;500123019;08012345000066;siringa da 6,42 g;IVERMECTINA;Cavallo;"
    "QP54AA01;Ippofarma S.r.l.;RNR - Ricetta non ripetibile;10/10/1999;-;\"Tempo di attesa:\r\n"
    "carne 34 giorni\"\r\n"
    "FIPROSPOT 50 mg;104990012;08012345000073;1 pipetta da 0,5 ml;FIPRONIL;Gatto;QP53AX15;"
    "Vetfarma S.p.A.;SOP - Senza obbligo di prescrizione;01/02/2010;-;\r\n"
    "FIPROSPOT 134 mg;104990024;08012345000080;3 pipette da 0,67 ml;FIPRONIL;Cane;QP53AX15;"
    "Vetfarma S.p.A.;SOP - Senza obbligo di prescrizione;01/02/2010;-;\r\n"
    "ENROVET 50 mg;103330017;;10 compresse;ENROFLOXACINA;Cane, Gatto;QJ01MA90;Zooterapica "
    "S.r.l.;RNR - Ricetta non ripetibile;05/05/2005;-;\r\n"
    "ENROVET 150 mg;10333002;08012345000097;10 compresse;ENROFLOXACINA;Cane;QJ01MA90;Zooterapica "
    "S.r.l.;RNR - Ricetta non ripetibile;05/05/2005;-;\r\n"
    "PREDNIVET 5 mg;203330029;08012345000233;20 compresse;PREDNISOLONE;Cane;QH02AB06;Zooterapica "
    "S.r.l.;RNR - Ricetta non ripetibile;05/05/2005;-;\r\n"
    "CEFAVET 300 mg;104001234;08012345000103;12 compresse\r\n"
    "KETAVET 100 mg/ml;104401010;08012345000110;flacone da 10 ml;KETAMINA CLORIDRATO;Cane, Gatto, "
    "Cavallo;QN01AX03;Anestetici Veterinari S.p.A.;RMR - Ricetta in triplice copia;01/01/2001;-;"
    "Stupefacente tabella II sezione B\r\n"
    ";104401022;08012345000141;flacone da 50 ml;KETAMINA CLORIDRATO;Cane;QN01AX03;Anestetici "
    "Veterinari S.p.A.;RMR - Ricetta in triplice copia;01/01/2001;-;\r\n"
    "DOXIVET 100 mg;104550036;08012345000127;100 compresse;DOXICICLINA;Cane;QJ01AA02;Vetfarma "
    "S.p.A.;RNR - Ricetta non ripetibile;32/13/2019;-;\r\n"
    "TILOSINA 20%;104660014;08012345000134;sacco da 1 kg;TILOSINA TARTRATO;Suini, Polli;QJ01FA90;"
    "Mangimi & Farmaci S.r.l.;RNR - Ricetta non ripetibile;01/04/2016;31/12/2099;\r\n"
    "\r\n"
    "\"LINEA ROTTA;104770011;08012345000158;1 "
    "flacone;NESSUNO;Cane;QX;Nessuno;RNR;01/01/2020;-;\r\n";

// The next day's list, its headings in another order: one package changed (104512018), one
// pack withdrawn since (104990012), one as it was (104401010) and a new one (104880019).
inline const QByteArray NextList =
    "codice_aic;medicinale_veterinario;descrizione_confezione;codice_gtin;ragione_sociale;specie;"
    "principio_attivo;atc_vet;modalita_prescrizione;data_fine_commercializzazione;"
    "data_inizio_commercializzazione;informazioni_aggiuntive\n"
    "104512018;AMOXIVET 250 mg;14 compresse divisibili;08012345000011;Vetfarma S.p.A.;Cane, Gatto;"
    "AMOXICILLINA TRIIDRATO;QJ01CA04;RNR - Ricetta non ripetibile;-;15/03/2012;\n"
    "104990012;FIPROSPOT 50 mg;1 pipetta da 0,5 ml;08012345000073;Vetfarma S.p.A.;Gatto;FIPRONIL;"
    "QP53AX15;SOP - Senza obbligo di prescrizione;01/01/2025;01/02/2010;\n"
    "104401010;KETAVET 100 mg/ml;flacone da 10 ml;08012345000110;Anestetici Veterinari S.p.A.;"
    "Cane, Gatto, Cavallo;KETAMINA CLORIDRATO;QN01AX03;RMR - Ricetta in triplice copia;-;"
    "01/01/2001;Stupefacente tabella II sezione B\n"
    "104880019;NUOVOVET 10 mg;30 compresse;08012345000165;Vetfarma S.p.A.;Cane;NUOVINA;QX00;RNR - "
    "Ricetta non ripetibile;;01/03/2026;\n";

// Writes the bytes to a file of that path; false when it cannot.
inline bool write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace DrugFixtures
