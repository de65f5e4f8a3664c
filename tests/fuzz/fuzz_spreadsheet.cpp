// A libFuzzer target for the spreadsheet readers: each input is written to a file and read as
// the kind named by SPREADSHEET_KIND (xlsx or csv), or taken as the answer of the .xls reader's
// child program (xls): freexl itself runs in that child, where its faults end in a refusal. A
// refusal (Spreadsheet::Error) is the expected answer to a damaged file; a crash, a hang or a
// sanitizer report is a fault. Built and run by scripts/fuzz-import.sh, outside the test run.
#include "ledger/Spreadsheet.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstdint>
#include <unistd.h>

namespace {

QString inputFile()
{
    static const QString path = QStringLiteral("/dev/shm/pelvora-fuzz-%1.%2")
                                    .arg(getpid())
                                    .arg(QStringLiteral(SPREADSHEET_KIND));
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString kind = QStringLiteral(SPREADSHEET_KIND);
    try {
        Spreadsheet sheet;
        if (kind == QLatin1String("csv")) {
            sheet = Spreadsheet::parseCsv(bytes);
        } else if (kind == QLatin1String("xls")) {
            sheet = Spreadsheet::fromAnswer(bytes, inputFile());
        } else {
            QFile file(inputFile());
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                return 0;
            file.write(bytes);
            file.close();
            sheet = Spreadsheet::readXlsx(inputFile());
        }
        // Every cell the import could ask for, turned into text as the import does.
        for (int row = 1; row <= std::min(sheet.rowCount(), 50); ++row)
            for (int column = 1; column <= 10; ++column)
                (void)Spreadsheet::text(sheet.cell(row, column));
    } catch (const Spreadsheet::Error &) {
    }
    return 0;
}
