// A libFuzzer target for the report engine: each input is read as a template and, when it
// reads, prepared into pages against small data sets. A ReportError is the expected answer to
// a damaged template; a crash, a hang or a sanitizer report is a fault. Built and run by
// scripts/fuzz-templates.sh, outside the test run.
#include "reports/engine/Report.h"

#include <QDate>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QSet>
#include <QStandardItemModel>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

// Every data set the template names, with every field it names, as a model of three rows
// that mixes texts, numbers, dates and empty cells, so that the preparation gets past its
// look-ups and reaches the bands and expressions.
std::vector<std::pair<QString, std::unique_ptr<QStandardItemModel>>> modelsFor(const QString &text)
{
    QHash<QString, QSet<QString>> fields;
    static const QRegularExpression dataSetName(QStringLiteral("DataSetName=\"([^\"]{1,60})\""));
    for (const auto &match : dataSetName.globalMatch(text))
        fields[match.captured(1).trimmed().toUpper()];
    static const QRegularExpression reference(
        QStringLiteral("([A-Za-z_][A-Za-z0-9_ ]{0,40})\\.(?:\"|&#34;|&quot;)([^\"&<>]{1,40})"));
    for (const auto &match : reference.globalMatch(text))
        fields[match.captured(1).trimmed().toUpper()].insert(match.captured(2));
    static const QRegularExpression dataField(QStringLiteral("DataField=\"([^\"]{1,40})\""));
    QSet<QString> plainFields;
    for (const auto &match : dataField.globalMatch(text))
        plainFields.insert(match.captured(1));

    std::vector<std::pair<QString, std::unique_ptr<QStandardItemModel>>> models;
    for (auto it = fields.begin(); it != fields.end() && models.size() < 8; ++it) {
        QStringList columns = QStringList(it->begin(), it->end()) +
                              QStringList(plainFields.begin(), plainFields.end());
        columns = columns.mid(0, 32);
        auto model = std::make_unique<QStandardItemModel>(3, int(columns.size()));
        model->setHorizontalHeaderLabels(columns);
        for (int column = 0; column < columns.size(); ++column) {
            model->setData(model->index(0, column), QStringLiteral("Market alışverişi"));
            model->setData(model->index(1, column), 1234.5 * (column + 1));
            model->setData(model->index(2, column), QDate(2023, 3, 5).addDays(column));
        }
        models.emplace_back(it.key(), std::move(model));
    }
    return models;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: at exit Qt's thread storage is gone before a static application would
    // be, and its destructor would touch it.
    new QGuiApplication(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        const Reports::ReportTemplate reportTemplate = Reports::ReportTemplate::fromData(bytes);
        const auto models = modelsFor(QString::fromUtf8(bytes));
        Reports::Report report;
        report.setTemplate(reportTemplate);
        for (const auto &[name, model] : models)
            report.setDataSet(name, model.get());
        report.setClock(QDateTime(QDate(2023, 3, 5), QTime(9, 5, 7)));
        report.setVariableResolver([](const QString &name) -> std::optional<QVariant> {
            if (name.startsWith(QLatin1Char('T'), Qt::CaseInsensitive))
                return QVariant(QDate(2024, 1, 1));
            if (name.startsWith(QLatin1Char('S'), Qt::CaseInsensitive))
                return QVariant(QStringLiteral("metin"));
            return QVariant(42.5);
        });
        (void)report.prepare();
    } catch (const Reports::ReportError &) {
    }
    return 0;
}
