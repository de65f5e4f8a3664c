#pragma once

#include "data/DataFolder.h"

#include <QCommandLineOption>
#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

class QCommandLineParser;
class TFrm_DataModule;
struct ConnectionSettings;
class QTextStream;

// What the command line's data commands ("ekstre", "uyari", "liste", "aktar") share: the options
// of the database connection, reading the arguments that follow the command's name, and opening
// the company they name.
namespace CliArguments {

QCommandLineOption connectionUser();
QCommandLineOption connectionPassword();
QCommandLineOption connectionPasswordFile();

// A secret given as `option` itself, else the first line of the file named by `fileOption`,
// else the environment variable; empty when none is given. Throws fb::Error when the file
// cannot be read.
QString secret(const QCommandLineParser &parser, const QString &option, const QString &fileOption,
               const char *environment);

// The connection of the program's own settings file (Ayarlar/Db_Ayar.ini beside the program),
// with the user and password given by the options above (or PELVORA_BAGLANTI_SIFRE) taking
// their place.
ConnectionSettings connection(const QCommandLineParser &parser);

// Reads `arguments` (the command's name first) into `parser`. An empty text when they are read
// and name exactly one data folder; `help` is set, the help printed, when --help was asked.
// Otherwise the Turkish reason to refuse them.
QString parse(QCommandLineParser &parser, const QStringList &arguments, QTextStream &out,
              bool &help);

// parse(), and what ends a command before it runs: --help, printed, sets `exitCode` to 0; a
// refusal is printed on `err` above `usage` and sets it to 2. True when the command goes on.
bool read(QCommandLineParser &parser, const QStringList &arguments, const QString &usage,
          QTextStream &out, QTextStream &err, int &exitCode);

// The value of a date option typed as GG.AA.YYYY; nothing, the reason printed on `err`, when
// it names no date.
std::optional<QDate> date(const QCommandLineParser &parser, const QCommandLineOption &option,
                          QTextStream &err);

// Opens the company with the code `company` of the data folder, or its first company when the
// code is empty, in `module`. Throws fb::Error when there is no such company.
DataFolder::Company openCompany(const QString &folder, const QString &company,
                                const ConnectionSettings &connection, TFrm_DataModule &module);

} // namespace CliArguments
