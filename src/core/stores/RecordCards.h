#pragma once

#include "core/db/Database.h"
#include "core/db/ListRows.h"

#include <QList>
#include <QString>

#include <optional>

// One row of SchedaPaziente: the record card of one examination.
struct RecordCard
{
    qint64 number = 0;       // Numeroscheda
    QString clientCode;      // Codice_cliente
    QString patientName;     // NomePaziente
    QString patientCode;     // codice_paziente
    QString doctor;          // nome_medico
    QString date;            // data
    QString recentHistory;   // Anamnesi_recente
    QString pastHistory;     // Anamnesi_remota
    QString temperature;     // temperatura
    QString mucousMembranes; // mucose
    QString lymphNodes;      // linfonodi
    QString breathing;       // respiro
    QString pulse;           // polso
    QString auscultation;    // Auscultazione
    QString skin;            // cute
    QString hydration;       // Stato_di_idratazione
    QString musculoskeletal; // Muscolo_scheletrico
    QString urogenital;      // App_urogenitale
    QString abdomen;         // Palpazione_addome
    QString sensorium;       // Stato_del_sensorio
    QString diagnosticPlan;  // Piano_diagnostico
    QString therapy;         // Terapia
};

// The record cards. Each read reports a database failure to the user itself; `failed` (when
// given) tells a failure apart from "nothing found".
namespace RecordCards {

// Stores the card whole in one statement (its number is ignored); the new number, or -1 after
// reporting the failure.
qint64 insert(const Connection &db, const RecordCard &card);
// A row of a SELECT * on SchedaPaziente, as a card.
RecordCard fromRow(const Query &row);
std::optional<RecordCard> byNumber(const Connection &db, qint64 number, bool *failed = nullptr);

// The cards of every patient with that name (letter case ignored), oldest first, as the history
// lists them: number, doctor, date, mucous
// membranes, temperature, lymph nodes, hydration, pulse, breathing, auscultation, urogenital,
// musculoskeletal, then the columns the list keeps unseen: the patient's code and name and the
// client's code. Read as the list shows them (see ListRows); nullptr after reporting a failure.
enum HistoryColumn { PatientCodeColumn = 12, PatientNameColumn, ClientCodeColumn };
std::unique_ptr<ListRows> ofPatientNamedRows(const QString &patientName,
                                             const ListRows::Sizes &sizes = ListRows::Sizes());

} // namespace RecordCards
