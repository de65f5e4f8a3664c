/*
 * Lays out a compound file in one pass: every sector position is worked out first from the stream
 * sizes, and then the header, the stream data, the directory, any DIFAT sectors and the FAT are
 * written in that order, which is also their order of sector numbers. Each stream takes a
 * contiguous run of sectors, so its FAT chain is simply each sector pointing at the next. The FAT
 * and DIFAT sizes depend on the total sector count, which includes those sectors themselves, so
 * they are found by iteration before anything is written.
 */
#include "CompoundFile.h"

#include <QIODevice>
#include <QtEndian>
#include <algorithm>

namespace Xls {

namespace {

constexpr int sectorSize = 512;
constexpr quint32 freeSector = 0xFFFFFFFF;
constexpr quint32 endOfChain = 0xFFFFFFFE;
constexpr quint32 fatSector = 0xFFFFFFFD;
constexpr quint32 difatSector = 0xFFFFFFFC;
constexpr quint32 noStream = 0xFFFFFFFF;
constexpr int miniStreamCutoff = 4096;
constexpr int headerDifatEntries = 109;
// A FAT or DIFAT sector holds 128 four-byte sector numbers.
constexpr int entriesPerSector = sectorSize / 4;

void put16(QByteArray &data, qsizetype offset, quint16 value)
{
    qToLittleEndian(value, data.data() + offset);
}

void put32(QByteArray &data, qsizetype offset, quint32 value)
{
    qToLittleEndian(value, data.data() + offset);
}

// Rounds up: 4096 bytes take 8 sectors, 4097 take 9.
int sectorsFor(qsizetype bytes)
{
    return int((bytes + sectorSize - 1) / sectorSize);
}

// The name is stored as UTF-16 of at most 31 characters, and the length at offset 64 counts bytes
// including a terminating zero character, so "Workbook" gives 18. The left sibling is always none,
// so siblings form a chain through the right field alone.
QByteArray directoryEntry(const QString &name, quint8 type, quint32 child, quint32 right,
                          quint32 start, quint32 size)
{
    QByteArray entry(128, '\0');
    const QString shortName = name.left(31);
    for (qsizetype i = 0; i < shortName.size(); ++i)
        put16(entry, i * 2, shortName.at(i).unicode());
    put16(entry, 64, quint16((shortName.size() + 1) * 2));
    entry[66] = char(type);
    entry[67] = 1;              // black
    put32(entry, 68, noStream); // left sibling
    put32(entry, 72, right);
    put32(entry, 76, child);
    put32(entry, 116, start);
    put32(entry, 120, size);
    return entry;
}

} // namespace

bool writeCompoundFile(QIODevice &device, const std::vector<CompoundStream> &streams)
{
    // Sectors in file order: the streams, the directory, the DIFAT (when needed), the FAT.
    std::vector<qsizetype> sizes;
    std::vector<quint32> starts;
    int streamSectors = 0;
    for (const CompoundStream &stream : streams) {
        qsizetype size = 0;
        for (const QByteArray &piece : stream.pieces)
            size += piece.size();
        // A short stream is counted at the cutoff size, and this padded size is what the FAT chain
        // and the directory entry record.
        size = std::max<qsizetype>(size, miniStreamCutoff);
        starts.push_back(quint32(streamSectors));
        streamSectors += sectorsFor(size);
        sizes.push_back(size);
    }
    const int directoryEntries = int(streams.size()) + 1;
    // Four 128-byte entries fit in a sector, counting the root entry: three streams make four
    // entries and one sector.
    const int directorySectors = (directoryEntries + 3) / 4;

    int fatSectors = 1;
    int difatSectors = 0;
    // The FAT must also map its own sectors and the DIFAT's. Example: 127 stream sectors, 1
    // directory sector and 1 FAT sector make 129, which needs 2 FAT sectors; with 2 the total is
    // 130, which still needs 2, so the loop stops. Beyond 109 FAT sectors, each DIFAT sector lists
    // 127 more, and its last entry links to the next.
    for (;;) {
        const int total = streamSectors + directorySectors + difatSectors + fatSectors;
        const int neededFat = (total + entriesPerSector - 1) / entriesPerSector;
        const int neededDifat =
            neededFat > headerDifatEntries
                ? (neededFat - headerDifatEntries + entriesPerSector - 2) / (entriesPerSector - 1)
                : 0;
        if (neededFat == fatSectors && neededDifat == difatSectors)
            break;
        fatSectors = neededFat;
        difatSectors = neededDifat;
    }
    const quint32 directoryStart = quint32(streamSectors);
    const quint32 difatStart = directoryStart + quint32(directorySectors);
    const quint32 fatStart = difatStart + quint32(difatSectors);

    // The FAT.
    std::vector<quint32> fat(size_t(fatSectors) * entriesPerSector, freeSector);
    // Every run is contiguous, so each sector points at the next and the last one ends the chain.
    for (size_t s = 0; s < sizes.size(); ++s) {
        const int count = sectorsFor(sizes[s]);
        for (int i = 0; i < count; ++i)
            fat[starts[s] + quint32(i)] = i + 1 < count ? starts[s] + quint32(i) + 1 : endOfChain;
    }
    for (int i = 0; i < directorySectors; ++i)
        fat[directoryStart + quint32(i)] =
            i + 1 < directorySectors ? directoryStart + quint32(i) + 1 : endOfChain;
    for (int i = 0; i < difatSectors; ++i)
        fat[difatStart + quint32(i)] = difatSector;
    for (int i = 0; i < fatSectors; ++i)
        fat[fatStart + quint32(i)] = fatSector;

    // True only when the device took every byte; each step below returns false at the first short
    // write.
    const auto put = [&device](const QByteArray &bytes) {
        return device.write(bytes) == bytes.size();
    };

    // Header.
    QByteArray header(sectorSize, '\0');
    const unsigned char signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::copy(signature, signature + 8, reinterpret_cast<unsigned char *>(header.data()));
    put16(header, 24, 0x003E); // minor version
    put16(header, 26, 0x0003); // major version: 512-byte sectors
    put16(header, 28, 0xFFFE); // little-endian
    put16(header, 30, 9);      // sector shift
    put16(header, 32, 6);      // mini sector shift
    put32(header, 40, 0);      // directory sectors (0 in version 3)
    put32(header, 44, quint32(fatSectors));
    put32(header, 48, directoryStart);
    put32(header, 56, miniStreamCutoff);
    put32(header, 60, endOfChain); // no mini FAT
    put32(header, 64, 0);
    // Without DIFAT sectors, the header's own 109 entries list every FAT sector and the DIFAT
    // chain start is end-of-chain.
    put32(header, 68, difatSectors ? difatStart : endOfChain);
    put32(header, 72, quint32(difatSectors));
    for (int i = 0; i < headerDifatEntries; ++i)
        put32(header, 76 + i * 4, i < fatSectors ? fatStart + quint32(i) : freeSector);
    if (!put(header))
        return false;

    // The streams, each padded to its whole sectors.
    for (size_t s = 0; s < streams.size(); ++s) {
        qsizetype written = 0;
        for (const QByteArray &piece : streams[s].pieces) {
            if (!put(piece))
                return false;
            written += piece.size();
        }
        // Fills up to the counted size, so a 100-byte stream is followed by 3996 zero bytes.
        const qsizetype padding = qsizetype(sectorsFor(sizes[s])) * sectorSize - written;
        if (padding > 0 && !put(QByteArray(padding, '\0')))
            return false;
    }

    // Directory: the root entry, then the streams as a chain of right siblings (all black).
    QByteArray directory;
    // The root's child is entry 1, the first stream; the root holds no data because no mini stream
    // is used.
    directory += directoryEntry(QStringLiteral("Root Entry"), 5, streams.empty() ? noStream : 1,
                                noStream, endOfChain, 0);
    for (size_t s = 0; s < streams.size(); ++s) {
        const quint32 right = s + 1 < streams.size() ? quint32(s + 2) : noStream;
        directory +=
            directoryEntry(streams[s].name, 2, noStream, right, starts[s], quint32(sizes[s]));
    }
    // Fills the last directory sector with unused entries whose sibling and child fields are none.
    while (directory.size() < directorySectors * sectorSize) {
        QByteArray empty(128, '\0');
        put32(empty, 68, noStream);
        put32(empty, 72, noStream);
        put32(empty, 76, noStream);
        directory += empty;
    }
    if (!put(directory))
        return false;

    // DIFAT sectors for FAT sectors beyond the header's 109.
    for (int i = 0; i < difatSectors; ++i) {
        QByteArray sector(sectorSize, '\0');
        for (int j = 0; j < entriesPerSector - 1; ++j) {
            // Continues the list of FAT sectors where the header's 109 entries stopped, 127 per
            // DIFAT sector.
            const int fatIndex = headerDifatEntries + i * (entriesPerSector - 1) + j;
            put32(sector, j * 4, fatIndex < fatSectors ? fatStart + quint32(fatIndex) : freeSector);
        }
        put32(sector, (entriesPerSector - 1) * 4,
              i + 1 < difatSectors ? difatStart + quint32(i) + 1 : endOfChain);
        if (!put(sector))
            return false;
    }

    // Written last, as whole sectors, with unused entries left free.
    QByteArray fatBytes(qsizetype(fat.size()) * 4, '\0');
    for (size_t i = 0; i < fat.size(); ++i)
        put32(fatBytes, qsizetype(i) * 4, fat[i]);
    return put(fatBytes);
}

} // namespace Xls
