#pragma once

#include "core/db/Database.h"
#include "core/db/ListRows.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

// One pack of the catalogue of veterinary medicines (CatalogoFarmaci).
struct CatalogueDrug
{
    qint64 code = 0;
    QString aic; // nine digits, the first 1 (or 5 for older products)
    QString gtin;
    QString name;
    QString package;
    QString substance;
    QString species;
    QString atcVet;
    QString holder;
    QString prescription;
    QString onSaleFrom;  // yyyy-MM-dd, or empty
    QString onSaleUntil; // yyyy-MM-dd, empty while on sale
    QString notes;
    bool withdrawn = false;

    // What a list or a box shows of the pack: "NAME - PACKAGE".
    QString shown() const;
};

// The catalogue the clinic imports from the Ministry of Health's open-data list of veterinary
// medicines (a semicolon-separated CSV file the clinic downloads itself), and its searches.
namespace DrugCatalogue {

// A line of the file that was not imported, and why (in Italian).
struct Refusal
{
    int line = 0;
    QString reason;
};

struct ImportSummary
{
    int read = 0;
    int added = 0;
    int changed = 0;
    int withdrawn = 0;
    QList<Refusal> refused;
    // Set when nothing was imported: the file could not be read or is not the list.
    QString problem;

    bool imported() const { return problem.isEmpty(); }
    // The summary in Italian, a line each: the counts first, then every refused line.
    QStringList lines() const;
};

// Reads the file's lines into the catalogue in one transaction: a pack already there (the same
// AIC) is replaced by the file's line, a new one added, the packs the file does not name kept.
// A pack whose end of marketing is past is kept marked as withdrawn. The columns are found by
// their headings, in any order.
ImportSummary importFile(const Connection &db, const QString &path);
ImportSummary importText(const Connection &db, const QByteArray &bytes);

CatalogueDrug fromRow(const Query &row);
// The pack of that AIC code, or of that GTIN (a GTIN-14 also as the EAN-13 after its leading
// 0); none when the catalogue has none.
std::optional<CatalogueDrug> byAic(const Connection &db, const QString &aic, bool *failed);
std::optional<CatalogueDrug> byGtin(const Connection &db, const QString &gtin, bool *failed);
// The packs on sale as a list to choose from: each pack's shown text (name - package (AIC))
// and its AIC, by name; `failed` tells a failure apart.
std::vector<std::pair<QString, QString>> choices(const Connection &db, bool *failed = nullptr);
// The number of packs in the catalogue; -1 after reporting a failure.
qint64 count(const Connection &db);

// The packs whose name or active substance starts with the text (letter case aside), or, for
// digits, whose AIC or GTIN starts with them; every pack for an empty text. Shown columns:
// name, package, AIC, GTIN, active substance, holder, "Ritirato" for a withdrawn pack; the
// pack's code after them. In the order of the name.
std::unique_ptr<ListRows> search(const QString &text,
                                 const ListRows::Sizes &sizes = ListRows::Sizes());

} // namespace DrugCatalogue
