/*
 * Runs the command-line template report. It reads the options, loads each --veri CSV file into a
 * QStandardItemModel that becomes one of the Report's data sets, and sets each --degisken
 * variable. It then loads the template and prepares and exports it with writeReport. Data sets and
 * variables are given to the report before the template is loaded. The return value is 2 for wrong
 * arguments or an unreadable data file, 1 for a missing QGuiApplication or an engine error, and 0
 * once the output is written.
 */
#include "TemplateCommand.h"

#include "Export.h"
#include "Report.h"
#include "data/Formats.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStandardItemModel>
#include <QStringDecoder>
#include <QTextStream>
#include <memory>
#include <vector>

namespace Reports {

namespace {

QString usage()
{
    return QStringLiteral(
        "Kullanım: pelvora-cli sablon ŞABLON.fr3 --cikti DOSYA [--veri AD=DOSYA.csv ...] "
        "[--degisken AD=DEĞER ...]\n"
        "Çıktı biçimi uzantıdan anlaşılır: .pdf .html .xls .csv .txt .png .jpg .bmp .tif");
}

QVariant typedValue(const QString &text)
{
    // Empty text gives a null QVariant. A date is tried before money, so text that both could read
    // becomes a date, and text that neither reads stays a string.
    if (text.isEmpty())
        return {};
    if (const auto date = Formats::parseDate(text))
        return *date;
    if (const auto number = Formats::parseMoney(text))
        return *number;
    return text;
}

// Splits one CSV line at ";" outside double quotes.
QStringList splitCsvLine(const QString &line)
{
    // A doubled quote inside quotes adds one quote, and a quote anywhere outside quotes opens
    // quoting; for example a;"b;c";"d""e" gives a, b;c and d"e. Every line gives at least one
    // field, so an empty line gives one empty field.
    QStringList fields;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < line.size() && line.at(i + 1) == QLatin1Char('"')) {
                    field += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(';')) {
            fields << field;
            field.clear();
        } else {
            field += c;
        }
    }
    fields << field;
    return fields;
}

// Reads a CSV file into a model; an error message in `error` when it cannot.
std::unique_ptr<QStandardItemModel> readCsv(const QString &fileName, QString &error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("Veri dosyası açılamadı: %1 (%2)").arg(fileName, file.errorString());
        return nullptr;
    }
    const QByteArray bytes = file.readAll();
    // The bytes are decoded as UTF-8, and if any of them is not valid UTF-8 the whole file is
    // decoded again as Windows-1254.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = decodeWindows1254(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // Lines are split before fields, so a quoted field cannot hold a line break. A trailing \r is
    // cut from each line, and empty lines at the end are dropped.
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    if (lines.isEmpty()) {
        error =
            QStringLiteral("Veri dosyası boş: %1 (ilk satır alan adlarını vermeli)").arg(fileName);
        return nullptr;
    }
    QStringList fields = splitCsvLine(lines.first());
    for (QString &name : fields)
        name = name.trimmed();
    // The first line gives the column names, trimmed, and the model gets one row for each
    // remaining line; field values are not trimmed.
    auto model = std::make_unique<QStandardItemModel>(int(lines.size() - 1), int(fields.size()));
    model->setHorizontalHeaderLabels(fields);
    for (qsizetype row = 1; row < lines.size(); ++row) {
        const QStringList values = splitCsvLine(lines.at(row));
        if (values.size() > fields.size()) {
            error = QStringLiteral("%1, satır %2: %3 alan var, başlıkta %4.")
                        .arg(fileName)
                        .arg(row + 1)
                        .arg(values.size())
                        .arg(fields.size());
            return nullptr;
        }
        for (qsizetype column = 0; column < values.size(); ++column)
            model->setData(model->index(int(row - 1), int(column)), typedValue(values.at(column)),
                           Qt::EditRole);
    }
    return model;
}

bool splitPair(const QString &text, QString &name, QString &value)
{
    // The pair fails when "=" is missing or comes first, and also when the name trims to nothing.
    // The value is everything after the first "=", so AD=a=b gives AD and a=b.
    const qsizetype equals = text.indexOf(QLatin1Char('='));
    if (equals <= 0)
        return false;
    name = text.left(equals).trimmed();
    value = text.mid(equals + 1);
    return !name.isEmpty();
}

} // namespace

int runTemplateCommand(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    QStringList words = arguments;
    // The subcommand word is dropped when present, so the options work with or without it.
    if (!words.isEmpty() && words.first() == QLatin1String("sablon"))
        words.removeFirst();

    QString templateFile;
    QString outputFile;
    QList<std::pair<QString, QString>> dataFiles;
    QList<std::pair<QString, QString>> variables;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString &word = words.at(i);
        // An option at the very end has no value, so it falls through to the unknown-option
        // branch. A repeated --cikti keeps the last file. The first plain word is the template,
        // and a second one is refused.
        const bool hasValue = i + 1 < words.size();
        if (word == QLatin1String("--cikti") && hasValue) {
            outputFile = words.at(++i);
        } else if ((word == QLatin1String("--veri") || word == QLatin1String("--degisken")) &&
                   hasValue) {
            QString name;
            QString value;
            if (!splitPair(words.at(++i), name, value)) {
                err << QStringLiteral("%1 AD=DEĞER biçiminde olmalı: %2\n").arg(word, words.at(i))
                    << usage() << '\n';
                return 2;
            }
            (word == QLatin1String("--veri") ? dataFiles : variables).append({name, value});
        } else if (word.startsWith(QLatin1String("--"))) {
            err << QStringLiteral("Bilinmeyen ya da eksik seçenek: %1\n").arg(word) << usage()
                << '\n';
            return 2;
        } else if (templateFile.isEmpty()) {
            templateFile = word;
        } else {
            err << QStringLiteral("Fazladan değer: %1\n").arg(word) << usage() << '\n';
            return 2;
        }
    }
    if (templateFile.isEmpty() || outputFile.isEmpty()) {
        err << usage() << '\n';
        return 2;
    }
    const std::optional<ExportFormat> format = exportFormatForFile(outputFile);
    if (!format) {
        err << QStringLiteral("Çıktı biçimi tanınmadı: %1\n").arg(outputFile) << usage() << '\n';
        return 2;
    }
    if (!QFileInfo::exists(templateFile)) {
        err << QStringLiteral("Şablon dosyası bulunamadı: %1\n").arg(templateFile);
        return 2;
    }
    // Preparing the report needs fonts, which take a QGuiApplication; under a plain
    // QCoreApplication the command stops with 1.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        err << QStringLiteral("Rapor hazırlamak için yazı tipleri gerekir: komut bir "
                              "QGuiApplication içinde çalışmalı.\n");
        return 1;
    }

    // models is declared before report, so the models, which the report gets only as raw pointers,
    // are destroyed after it.
    std::vector<std::unique_ptr<QStandardItemModel>> models;
    Report report;
    for (const auto &[name, fileName] : dataFiles) {
        QString error;
        std::unique_ptr<QStandardItemModel> model = readCsv(fileName, error);
        if (!model) {
            err << error << '\n';
            return 2;
        }
        report.setDataSet(name, model.get());
        models.push_back(std::move(model));
    }
    for (const auto &[name, value] : variables)
        report.setVariable(name, typedValue(value));

    try {
        report.load(templateFile);
    } catch (const ReportError &error) {
        err << error.message() << '\n';
        return 1;
    }
    return writeReport(report, outputFile, *format, out, err);
}

int writeReport(Report &report, const QString &outputFile, ExportFormat format, QTextStream &out,
                QTextStream &err)
{
    try {
        // Pages kept compactly, so a report of thousands of pages fits in memory.
        Preparation preparation(report);
        preparation.finish();
        // A non-empty warning from the report is written to err without failing the command.
        if (const QString warning = report.ignoredWarning(); !warning.isEmpty())
            err << warning << '\n';
        // exportReport returns the files it wrote; the summary line names all of them along with
        // the page count.
        const QStringList files = exportReport(preparation.pages(), outputFile, format);
        out << QStringLiteral("%1 sayfa yazıldı: %2\n")
                   .arg(preparation.pages().pageCount())
                   .arg(files.join(QStringLiteral(", ")));
    } catch (const ReportError &error) {
        err << error.message() << '\n';
        return 1;
    }
    return 0;
}

} // namespace Reports
