#pragma once

#include <QCommandLineOption>
#include <QString>
#include <QStringList>

class QCommandLineParser;
class QTextStream;

// What the command line's data commands ("ekstre", "uyari", "liste") share: the options of the
// database connection, and reading the arguments that follow the command's name.
namespace CliArguments {

QCommandLineOption connectionUser();
QCommandLineOption connectionPassword();

// Reads `arguments` (the command's name first) into `parser`. An empty text when they are read
// and name exactly one data folder; `help` is set, the help printed, when --help was asked.
// Otherwise the Turkish reason to refuse them.
QString parse(QCommandLineParser &parser, const QStringList &arguments, QTextStream &out,
              bool &help);

} // namespace CliArguments
