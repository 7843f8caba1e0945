#pragma once

#include "ui/Screen.h"

#include <optional>

class QLineEdit;

// The electronic invoice of one invoice: found by its number and year, shown with its client,
// whose recipient code or PEC address is typed here and kept; "Genera" writes and checks the
// file. Signing and sending it are done outside the program.
class FatturaElettronica : public Screen
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FatturaElettronica)

public:
    FatturaElettronica();

private:
    struct Found
    {
        qint64 number = 0;
        int year = 0;
        qint64 clientCode = 0; // 0 when the invoice's client is not in the register
    };

    void lookUp();
    void generate();
    void clearShown();
    QLineEdit *box(const char *name) const;

    std::optional<Found> m_found;
};
