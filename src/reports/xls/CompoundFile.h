#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

class QIODevice;

namespace Xls {

// One stream of a compound file, given as pieces written one after the other, so that a long
// stream need not be joined into one buffer.
struct CompoundStream
{
    QString name;
    std::vector<QByteArray> pieces;
};

// Writes a compound file (version 3: 512-byte sectors) holding a few streams in its root
// storage to an open device, sector by sector. Every stream is placed in the normal FAT; a
// stream shorter than the mini-stream cutoff (4096 bytes) is padded to it, so no mini stream is
// needed. False when the device refuses a write.
bool writeCompoundFile(QIODevice &device, const std::vector<CompoundStream> &streams);

} // namespace Xls
