#pragma once

#include <QString>

// The benchmark company: a company database with the given number of movements made by the
// demo generator, created once in `folder` and reused by later runs. Returns its path.
QString benchCompany(const QString &folder, qint64 movements, int cards);
