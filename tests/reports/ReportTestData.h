#pragma once

#include "reports/engine/PreparedReport.h"

#include <QFile>
#include <QStandardItemModel>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QVariant>
#include <algorithm>
#include <cmath>
#include <memory>

// Item models for report tests: a header row of field names and rows of typed values, as the
// program's data sets give them.
inline std::unique_ptr<QStandardItemModel> makeModel(const QStringList &fields,
                                                     const QList<QVariantList> &rows)
{
    auto model = std::make_unique<QStandardItemModel>(int(rows.size()), int(fields.size()));
    model->setHorizontalHeaderLabels(fields);
    for (int row = 0; row < rows.size(); ++row)
        for (int column = 0; column < fields.size() && column < rows[row].size(); ++column)
            model->setData(model->index(row, column), rows[row][column], Qt::EditRole);
    return model;
}

inline QString fixturePath(const QString &name)
{
    return QStringLiteral(PELVORA_FIXTURES "/reports/") + name;
}

// The texts of one page, in drawing order.
inline QStringList pageTexts(const Reports::PreparedPage &page)
{
    QStringList texts;
    for (const Reports::PreparedItem &item : page.items)
        if (item.kind == Reports::PreparedItem::Text && !item.text.isEmpty())
            texts << item.text;
    return texts;
}

// "page<TAB>left<TAB>top<TAB>text" for every text of the report, positions rounded to whole
// pixels: the form of the golden files.
inline QString textListing(const Reports::PreparedReport &report)
{
    QString out;
    for (size_t p = 0; p < report.pages.size(); ++p) {
        for (const Reports::PreparedItem &item : report.pages[p].items) {
            if (item.kind != Reports::PreparedItem::Text || item.text.isEmpty())
                continue;
            QString text = item.text;
            text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
            out += QStringLiteral("%1\t%2\t%3\t%4\n")
                       .arg(p + 1)
                       .arg(std::lround(item.rect.left()))
                       .arg(std::lround(item.rect.top()))
                       .arg(text);
        }
    }
    return out;
}

// Compares a listing with its golden file line by line; PELVORA_UPDATE_GOLDEN=1 writes the
// file anew first (after a deliberate change of layout or fonts).
inline void compareWithGolden(const QString &listing, const QString &expectedPath)
{
    if (qEnvironmentVariableIsSet("PELVORA_UPDATE_GOLDEN")) {
        QFile out(expectedPath);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(listing.toUtf8());
    }
    QFile expected(expectedPath);
    QVERIFY2(expected.open(QIODevice::ReadOnly), qPrintable(expectedPath));
    const QStringList want = QString::fromUtf8(expected.readAll()).split(QLatin1Char('\n'));
    const QStringList got = listing.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < std::min(want.size(), got.size()); ++i)
        QCOMPARE(got[i], want[i]);
    QCOMPARE(got.size(), want.size());
}
