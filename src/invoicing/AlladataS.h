#pragma once

#include "invoicing/TakingsChart.h"

// The takings at a typed date, brought into the stored form "dd/mm/yy" before comparing.
class AlladataS : public TakingsScreen
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AlladataS)

public:
    AlladataS();

    // A typed date in the stored form: day, month and year separated by "/", "-" or ".", with or
    // without leading zeros, the year in two or four digits (or left out: this year); also
    // year first when it has four digits. Nothing when the text is not a date of the calendar.
    static std::optional<QString> shortDateOf(const QString &typed);

protected:
    std::optional<QString> dateToFind() override;
};
