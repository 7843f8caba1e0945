#pragma once

#include <QStringList>

// zampalog --copy-database DA A: every row from one database into a new one (file or server).
int copyDatabase(const QStringList &arguments);
