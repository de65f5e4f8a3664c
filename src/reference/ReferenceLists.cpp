/*
 * Maps each reference list to its dataset, data source and name column through switches in which
 * the Nevi case breaks out to the return after the switch. Uses are counted with one-row
 * statements on the scratch query Tbl_Tmp, which is closed before and after each count. The name
 * checks scan the stored rows, keyed by the dataset's key field or else ID.
 */
#include "ReferenceLists.h"

#include "data/Columns.h"
#include "data/Dataset.h"
#include "data/TFrm_DataModule.h"
#include "data/TurkishText.h"

#include <QHash>

namespace ReferenceLists {

namespace {

// Reads the statement's one row of two counts, "harcama" and "odeme", for the key.
Use countUse(TFrm_DataModule &dm, const QStringList &sql, const QVariant &id)
{
    Dataset &query = dm.Tbl_Tmp;
    // Closing first lets the statement and parameter be set whatever state another caller left
    // Tbl_Tmp in.
    query.close();
    query.setSelectSql(sql);
    query.setParameter(QStringLiteral("ID"), id);
    query.open();
    Use use;
    // An empty result leaves both counts at zero, which any() reads as unused.
    if (!query.isEmpty()) {
        use.spendings = query.value(QStringLiteral("HARCAMA")).toLongLong();
        use.payments = query.value(QStringLiteral("ODEME")).toLongLong();
    }
    query.close();
    return use;
}

int keyColumn(const Dataset &rows)
{
    // Falls back to ID when the dataset has no key field set; the callers treat a negative index
    // as a missing column and report nothing.
    return rows.fieldIndex(rows.keyField().isEmpty() ? Column::Id : rows.keyField());
}

} // namespace

Dataset &dataset(TFrm_DataModule &dm, ReferenceList list)
{
    switch (list) {
    case ReferenceList::Banka:
        return dm.Tbl_Banka;
    case ReferenceList::Personel:
        return dm.Tbl_Personel;
    case ReferenceList::Nevi:
        // Breaking out ends the function at the return below the switch, which also covers any
        // value outside the listed cases.
        break;
    }
    return dm.Tbl_Nevi;
}

DataSource &source(TFrm_DataModule &dm, ReferenceList list)
{
    switch (list) {
    case ReferenceList::Banka:
        return dm.Ds_Banka;
    case ReferenceList::Personel:
        return dm.Ds_Personel;
    case ReferenceList::Nevi:
        break;
    }
    return dm.Ds_Nevi;
}

QString nameField(ReferenceList list)
{
    switch (list) {
    case ReferenceList::Banka:
        return Column::BankaAdi;
    case ReferenceList::Personel:
        return Column::PersonelAdi;
    case ReferenceList::Nevi:
        break;
    }
    return Column::Nevi;
}

bool namesDiffer(ReferenceList list)
{
    // Only the staff list lets two rows share a name.
    return list != ReferenceList::Personel;
}

Use useOf(TFrm_DataModule &dm, ReferenceList list, const QVariant &id)
{
    switch (list) {
    case ReferenceList::Banka:
        // A bank is never used by spendings, so that count is a constant 0. rdb$database,
        // Firebird's one-row table, makes the statement return exactly one row.
        return countUse(
            dm,
            {QStringLiteral("select 0 as harcama,"),
             QStringLiteral(
                 "(select count(*) from kredi_kart_odeme where banka_id = :ID) as odeme"),
             QStringLiteral("from rdb$database")},
            id);
    case ReferenceList::Personel:
        return countUse(dm,
                        {QStringLiteral("select"),
                         QStringLiteral("(select count(*) from kredi_kart_harcama"),
                         QStringLiteral(" where personel_id = :ID) as harcama,"),
                         QStringLiteral("(select count(*) from kredi_kart_odeme"),
                         QStringLiteral(" where personel_id = :ID) as odeme"),
                         QStringLiteral("from rdb$database")},
                        id);
    case ReferenceList::Nevi:
        break;
    }
    // A category is matched by the name text the nevi table holds for the key, and its payment
    // count is a constant 0.
    return countUse(
        dm,
        {QStringLiteral("select"), QStringLiteral("(select count(*) from kredi_kart_harcama"),
         QStringLiteral(" where nevi = (select nevi from nevi where id = :ID)) as harcama,"),
         QStringLiteral("0 as odeme"), QStringLiteral("from rdb$database")},
        id);
}

std::optional<QVariant> firstEmptyName(const Dataset &rows, const QString &field)
{
    const int name = rows.fieldIndex(field);
    const int key = keyColumn(rows);
    if (name < 0 || key < 0)
        return std::nullopt;
    // Walks the stored rows rather than the filtered view, so a row hidden by a filter is still
    // checked.
    for (int row = 0; row < rows.storedRowCount(); ++row)
        if (rows.storedValue(row, name).toString().trimmed().isEmpty())
            return rows.storedValue(row, key);
    return std::nullopt;
}

std::optional<QVariant> firstRepeatedName(const Dataset &rows, const QString &field)
{
    const int name = rows.fieldIndex(field);
    const int key = keyColumn(rows);
    if (name < 0 || key < 0)
        return std::nullopt;
    QHash<QString, QVariant> seen; // folded name -> key of the row that has it
    for (int row = 0; row < rows.storedRowCount(); ++row) {
        const QString text = rows.storedValue(row, name).toString().trimmed();
        // Blank names are skipped here and left to firstEmptyName.
        if (text.isEmpty())
            continue;
        const QVariant rowKey = rows.storedValue(row, key);
        // Names are compared after trimming and folding. With keys 4 "Gıda " and 9 "GIDA", the
        // second row finds the first; 4 > 9 is false, so key 9 is returned. Keys are compared as
        // integers.
        const auto found = seen.constFind(TurkishText::folded(text));
        if (found == seen.constEnd()) {
            seen.insert(TurkishText::folded(text), rowKey);
            continue;
        }
        // Of the two, the row made later: most likely the one just typed.
        return found->toLongLong() > rowKey.toLongLong() ? *found : rowKey;
    }
    return std::nullopt;
}

} // namespace ReferenceLists
