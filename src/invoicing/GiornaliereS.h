#pragma once

#include "invoicing/TakingsChart.h"

// The takings of a day: the date is compared exactly as it stands in the box.
class GiornaliereS : public TakingsScreen
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GiornaliereS)

public:
    GiornaliereS();

protected:
    std::optional<QString> dateToFind() override;
};
