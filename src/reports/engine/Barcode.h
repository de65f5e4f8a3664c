#pragma once

#include <QString>
#include <QVector>

namespace Reports {

// The bars of a bar code as a string of modules, "1" black and "0" white, left to right.
// Code 128 (A, B, C, or the shortest mix for bcCode128) and EAN-13 are encoded; other types
// and data a type cannot hold give no modules, and the object prints its text instead.
struct BarcodePattern
{
    QString modules;
    QString text; // the human-readable line (EAN-13 with its check digit)
};

BarcodePattern encodeBarcode(const QString &barType, const QString &data, bool calcCheckSum = true);

// Code 128 symbol values (start, data, check, stop) of a text; empty when it cannot be encoded.
// mode: 'A', 'B', 'C' or 0 for the automatic choice.
QVector<int> code128Values(const QString &data, char mode);

} // namespace Reports
