#pragma once

#include "core/db/Database.h"
#include "ui/Screen.h"

class QLabel;
class QLineEdit;
class ResultList;

// The catalogue of veterinary medicines: searched by name, active substance, AIC or GTIN, and
// filled from the Ministry of Health's list with "Importa Elenco".
class CatalogoFarmaci : public Screen
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CatalogoFarmaci)

public:
    CatalogoFarmaci();

    // Imports the list in that file, then shows the summary and the catalogue again.
    void importFile(const QString &path);

private:
    // The packs that match the search box, as the user types; with `report`, says so when
    // none does.
    void search(bool report);
    void chooseFile();

    Connection m_db;
    QLineEdit *m_text;
    QLabel *m_found;
    ResultList *m_drugs;
};
