#pragma once

#include <QString>

// Client surnames are stored with every apostrophe written as an underscore.
namespace Surname {
QString toStorage(const QString &typed);
QString fromStorage(const QString &stored);
} // namespace Surname
