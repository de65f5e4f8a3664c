#pragma once

#include "ui/VerticalGrid.h"

class TFrm_DataModule;

// The staff row of the entry windows ("H.Y. Personel", "Ö.Y. Personel"): a drop-down of the
// staff list (Tbl_Personel, by name) that stores the staff member's ID and shows their name.
VerticalRow staffRow(const QString &caption, TFrm_DataModule &dm);
