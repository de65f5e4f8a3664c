#pragma once

#include <QVariant>
#include <optional>

class Dataset;
class TFrm_DataModule;

// The rules of the card definitions window and of the card search that read the company's
// cards: no widget, no message; the windows show what these find.
namespace CardDefinitions {

// Whether any card hangs under the card with this key, read through the scratch query Tbl_Tmp
// (closed again afterwards). Cards stored in the open transaction and not yet committed count,
// and so do deletions: a card goes only after its supplementary cards have gone.
bool hasSupplementaryCards(TFrm_DataModule &dm, const QVariant &id);

// The key of the first card, among every stored row of the list, whose description is empty:
// the name under which the card is shown everywhere else. Nothing when every card has one.
std::optional<QVariant> firstWithoutDescription(const Dataset &cards);

// Fills `copy`, a dataset the program fills itself, with the rows of the active cards' list
// (Tbl_Kredi_Karti), keyed by ID: the card search filters its own copy, so that the main
// window's card tree keeps showing every card while the search narrows its rows.
void copyList(const Dataset &cards, Dataset &copy);

} // namespace CardDefinitions
