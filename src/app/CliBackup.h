#pragma once

#include <QStringList>

class QTextStream;

// "pelvora-cli yedek" and "pelvora-cli geri-yukle": a company's backup to a file and its restore
// as a new company, through CompanyBackup, for scheduled jobs.
namespace CliBackup {

// Exit 0 when done, 1 with the Turkish reason when the work failed, 2 for a wrong command line.
int backup(const QStringList &arguments, QTextStream &out, QTextStream &err);
int restore(const QStringList &arguments, QTextStream &out, QTextStream &err);

} // namespace CliBackup
