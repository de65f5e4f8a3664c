#pragma once

#include <QByteArray>
#include <QString>
#include <utility>
#include <vector>

namespace Xls {

// Builds a compound file (version 3: 512-byte sectors) holding a few streams in its root
// storage. Every stream is placed in the normal FAT; a stream shorter than the mini-stream
// cutoff (4096 bytes) is padded to it, so no mini stream is needed.
QByteArray buildCompoundFile(const std::vector<std::pair<QString, QByteArray>> &streams);

} // namespace Xls
