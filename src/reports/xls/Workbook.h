#pragma once

#include <QDate>
#include <QHash>
#include <QString>
#include <map>
#include <memory>
#include <vector>

namespace Xls {

// An Excel 97-2003 workbook (BIFF8 records in a compound file) with one or more sheets of
// texts, numbers and dates. Texts are stored as UTF-16 in the shared string table, so Turkish
// letters survive; dates are day numbers with the format dd.mm.yyyy.
class Workbook
{
public:
    enum NumberFormat
    {
        General,
        Amount,
        Integer,
        Date
    }; // Amount "#,##0.00", Integer "#,##0"

    class Sheet
    {
    public:
        void setText(int row, int column, const QString &text, bool bold = false);
        void setNumber(int row, int column, double value, NumberFormat format = General,
                       bool bold = false);
        void setDate(int row, int column, const QDate &date, bool bold = false);
        void setBlank(int row, int column);
        // Width in characters of the default font.
        void setColumnWidth(int column, double characters);
        const QString &name() const { return m_name; }

    private:
        friend class Workbook;
        struct Cell
        {
            enum Kind
            {
                Blank,
                Text,
                Number
            } kind = Blank;
            QString text;
            double number = 0;
            NumberFormat format = General;
            bool bold = false;
        };
        QString m_name;
        std::map<std::pair<int, int>, Cell> m_cells; // (row, column), in row order
        std::map<int, double> m_widths;
    };

    Workbook();
    ~Workbook();

    // The name is cut to 31 characters and cleared of []:*?/\; a repeated name gets a number.
    Sheet &addSheet(const QString &name);
    int sheetCount() const { return int(m_sheets.size()); }

    QByteArray toData() const;
    // Written atomically; false with a Turkish message in `error` when the file cannot be written.
    bool save(const QString &fileName, QString *error = nullptr) const;

private:
    std::vector<std::unique_ptr<Sheet>> m_sheets;
};

} // namespace Xls
