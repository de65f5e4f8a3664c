/*
 * Reads the company's cards for the card windows. It offers a supplementary-card check through the
 * shared scratch query, a search for the first card lacking a description, and a field-by-field
 * copy of the card list into a dataset keyed by ID.
 */
#include "CardDefinitions.h"

#include "ReferenceLists.h"
#include "data/Columns.h"
#include "data/Dataset.h"
#include "data/TFrm_DataModule.h"

namespace CardDefinitions {

bool hasSupplementaryCards(TFrm_DataModule &dm, const QVariant &id)
{
    Dataset &query = dm.Tbl_Tmp;
    // Tbl_Tmp is shared, so it is closed before its statement and parameter change.
    query.close();
    query.setSelectSql({QStringLiteral("select * from kredi_karti WHERE EK_KART_ID=:PARENT")});
    query.setParameter(QStringLiteral("PARENT"), id);
    query.open();
    const bool found = !query.isEmpty();
    query.close();
    return found;
}

std::optional<QVariant> firstWithoutDescription(const Dataset &cards)
{
    return ReferenceLists::firstEmptyName(cards, Column::KartAciklama);
}

void copyList(const Dataset &cards, Dataset &copy)
{
    std::vector<fb::Column> fields;
    for (int column = 0; column < cards.fieldCount(); ++column)
        fields.push_back(cards.fieldInfo(column));
    std::vector<QVariantList> rows;
    rows.reserve(size_t(cards.recordCount()));
    for (int row = 0; row < cards.recordCount(); ++row) {
        QVariantList values;
        for (int column = 0; column < cards.fieldCount(); ++column)
            values << cards.value(row, column);
        rows.push_back(values);
    }
    // The key is set before the rows are loaded; the copy takes every field definition and value
    // of the list.
    copy.setKeyField(Column::Id);
    copy.loadRows(fields, rows);
}

} // namespace CardDefinitions
