#pragma once

#include <QString>
#include <QVariant>
#include <optional>

class Dataset;
class DataSource;
class TFrm_DataModule;

// The three short lists the entry windows choose from: the banks payments are made from, the
// staff members who make spendings and payments, and the spending categories. One window
// design edits all three (ReferenceListWindow); these are the rules behind it.
enum class ReferenceList
{
    Banka,
    Personel,
    Nevi,
};

namespace ReferenceLists {

Dataset &dataset(TFrm_DataModule &dm, ReferenceList list);
DataSource &source(TFrm_DataModule &dm, ReferenceList list);
// The column naming a row: BANKA_ADI, PERSONEL_ADI, NEVI.
QString nameField(ReferenceList list);
// Whether no two rows may share a name: banks and categories, whose names are all the entry
// windows' drop-downs show. Two staff members may share a name.
bool namesDiffer(ReferenceList list);

// The spendings and payments that use a row of a list.
struct Use
{
    qint64 spendings = 0;
    qint64 payments = 0;
    bool any() const { return spendings > 0 || payments > 0; }
};
// The spendings and payments, stored in the open transaction whether committed or not, that use
// the row with this key: staff by PERSONEL_ID, banks by BANKA_ID, a category by the name the
// database holds for it, of which each spending keeps a copy. Read through Tbl_Tmp, closed
// again afterwards.
Use useOf(TFrm_DataModule &dm, ReferenceList list, const QVariant &id);

// Checks over every stored row of a list, a row filter aside: the key of the first row whose
// name is empty (blanks only count as empty); the key of a row whose name another row also has
// for a Turkish reader, without regard to case and blanks at either end ("Gıda " and "GIDA" are
// one name), the later made of the two. Nothing when every row passes.
std::optional<QVariant> firstEmptyName(const Dataset &rows, const QString &field);
std::optional<QVariant> firstRepeatedName(const Dataset &rows, const QString &field);

} // namespace ReferenceLists
