#pragma once

#include "core/db/Database.h"
#include "core/stores/Clients.h"
#include "ui/Form.h"
#include "ui/Screen.h"
#include "ui/Sections.h"

#include <optional>

class QLineEdit;
class ResultList;

// The search-and-select panel of client modification and client deletion: search by surname
// and first name, the clients found, and the detail of the one chosen with "Dettaglio".
class ClientPanel : public Screen
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ClientPanel)

protected:
    // A screen's own boxes beside the panel's, filled when a client is shown.
    virtual void clientShown(const Client &client) { Q_UNUSED(client) }
    enum class Detail { Editable, ShownOnly };

    ClientPanel(const QString &name, const QString &title, Detail detail);

    // The client code of the selected line, or none after reporting that no line is selected.
    std::optional<qint64> selectedClient();
    // The selected line's client, read afresh; none after reporting that no line is selected or
    // that the client is gone, or after the database's failure was reported.
    std::optional<Client> selectedClientRow();
    // Tells that the client is no longer there.
    void reportMissingClient();
    void reportNoSelection();

    // Each detail box and the field of the client it shows.
    static const QList<Sections::BoxField<Client>> &detailBoxes();

    Form::Builder m_form;
    Connection m_db;
    // The client whose data the detail boxes show, once "Dettaglio" has found one.
    std::optional<qint64> m_shownClient;

private:
    void search();
    void showDetail();

    QLineEdit *m_surname;
    QLineEdit *m_firstName;
    ResultList *m_clients;
};
