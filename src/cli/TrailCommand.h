#pragma once

#include <QStringList>

// --verifica-registro: checks the chain of the trail of events; 0 when it is whole, 1 naming
// the first event where it breaks (or when the events could not be read).
int verifyTrail(const QStringList &arguments);
