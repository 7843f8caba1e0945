#pragma once

#include "core/db/Database.h"

#include <QMap>
#include <QString>
#include <QStringList>

// The clinic's own data (the table DatiStudio), shared by every desk: the studio's fiscal data,
// its regime, its IVA rates, the progressive of the electronic invoices, its recall messages.
// The values are text by key (ClinicKeys). Reading never shows a message: a database that does
// not answer, or that cannot take the data over, leaves the desk with what its settings file
// still holds.
//
// The data once lived in each desk's settings file. The first read on a desk whose settings
// file still holds some brings them over, in one transaction under the table's write lock, so
// that two desks starting together bring them over once: each part (who issues the invoices,
// the regime, the added rates, the recall messages) the database lacks is taken from the desk,
// a part it has stays as it is, and the progressive becomes the larger of the two. The desk's
// values the database did not take are kept in `dati-studio-sostituiti.ini` beside the settings
// file; then the keys leave the settings file, which keeps only the desk's own.
namespace ClinicData {

using Values = QMap<QString, QString>;

Values read(const Connection &db);
// On a connection of its own.
Values read();

// The one value of a key on that connection, as the database holds it now (no bringing over):
// for a statement inside a transaction. Empty when it has none or does not answer.
QString value(const Connection &db, const QString &key);

// Sets each key to its value and removes the keys `removed`, in one transaction. False after
// the failure was reported (Failures).
bool write(const Connection &db, const Values &values, const QStringList &removed = {});
bool write(const Values &values, const QStringList &removed = {});

// The file beside the settings file that keeps the values the database did not take.
QString replacedFile();

} // namespace ClinicData
