// pelvora-xls FILE: reads the first worksheet of an Excel 97-2003 workbook and writes it to
// standard output as Spreadsheet::toAnswer gives it, or a refusal as Spreadsheet::refusalAnswer
// gives it. The spending import runs it as a child process (Spreadsheet::readXls), so that a
// damaged workbook cannot bring down the program that reads it.
#include "Spreadsheet.h"

#include <QCoreApplication>
#include <QFile>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() != 2)
        return 2;
    QByteArray answer;
    try {
        answer = Spreadsheet::readXlsInProcess(arguments.at(1)).toAnswer();
    } catch (const Spreadsheet::Error &error) {
        answer = Spreadsheet::refusalAnswer(error.text());
    }
    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly) || out.write(answer) != answer.size() ||
        !out.flush())
        return 1;
    return 0;
}
