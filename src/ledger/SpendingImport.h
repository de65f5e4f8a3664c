#pragma once

#include "Spreadsheet.h"
#include "data/ProgramError.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <array>
#include <functional>
#include <optional>

class Ledger;

// The import of spendings from the first worksheet of a spreadsheet file: every row from the
// start row to the end row, both included, becomes one spending of the selected card. Each of
// the eight fields whose column number is not -1 takes its cell, turned into text as
// Spreadsheet::text does, through its column's conversion, which refuses what it cannot read.
// The import is one unit: a refused cell, a column number of 0, a file that cannot be read or a
// worksheet shorter than the end row stops it before anything is stored, and a failure while
// storing rolls back every row of the import (Ledger::importSpendings).
class SpendingImport
{
public:
    // A field of the spending that can be imported: its column and its name in messages.
    struct Field
    {
        QString column;
        QString name;
    };
    static constexpr int fieldCount = 8;
    // TARIH, SAAT, VALOR, HARCAMA, ACIKLAMA, IS_YERI_NO, TERMINAL_NO, ONAY_NO, in this order.
    static const std::array<Field, fieldCount> &fields();

    struct Settings
    {
        // Column number of each field in the order of fields(), counted from 1 (column A);
        // -1 when the field is not imported.
        std::array<int, fieldCount> columns{-1, -1, -1, -1, -1, -1, -1, -1};
        int startRow = 1;
        int endRow = 1;
    };

    // A refused import; the text names the row, the column and the cell and says why.
    class Error : public ProgramError
    {
    public:
        using ProgramError::ProgramError;
    };
    // Thrown when the progress callback asks to stop; nothing is stored.
    class Cancelled : public ProgramError
    {
    public:
        Cancelled();
    };

    // Called with the rows stored so far and the rows of the import; false stops the import.
    using Progress = std::function<bool(qsizetype done, qsizetype total)>;

    // The refusal of a start row below 1, before a file is chosen.
    static std::optional<QString> startRowRefusal(int startRow);

    // A cell's text as the value of a column (a date, a time, an amount or a text); an empty
    // text gives a null value. Nothing, with the reason in `reason`, when the column cannot
    // read the text.
    static std::optional<QVariant> convert(const QString &column, const QString &text,
                                           QString *reason = nullptr);

    // The spendings' values of the rows to import, every cell converted. Throws Error.
    static QList<QVariantMap> rows(const Spreadsheet &sheet, const Settings &settings);

    // Reads the file, converts its rows and stores them through the ledger for the selected
    // card; returns the number of spendings stored. Throws Spreadsheet::Error, Error,
    // Cancelled, or the database's fb::Error; on every failure nothing of the import is kept.
    static qsizetype run(Ledger &ledger, const QString &fileName, const Settings &settings,
                         const Progress &progress = {});
};
