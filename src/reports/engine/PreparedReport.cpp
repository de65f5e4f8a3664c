/*
 * Stores prepared pages and reads and writes them as a versioned binary file. PreparedReport keeps
 * every page decoded in a vector. PageStore keeps each page as a compressed byte array and decodes
 * it on request. Both save through writePrepared, which takes pages one at a time through
 * PageSource, and both load through readPrepared, which hands each page to a callback as soon as
 * it is read. A file holds the magic bytes, a format version, the title, the page count and each
 * page's items, and from version 2 also the outline. PageStore also keeps text patches per page
 * and applies them on decoding, so a page total can be filled in without encoding the page again.
 */
#include "PreparedReport.h"

#include "Template.h"

#include <QDataStream>
#include <QFile>
#include <QSaveFile>
#include <functional>

namespace Reports {

namespace {

// Written and read without its terminating zero: both sides use sizeof(magic) - 1 bytes.
const char magic[] = "PELVORA-PREPARED";
// 1: pages; 2: pages and the outline.
constexpr qint32 formatVersion = 2;

QDataStream &operator<<(QDataStream &out, const FontSpec &font)
{
    return out << font.family << qint32(font.pixelHeight) << qint32(font.style) << font.color;
}

// Reads into qint32 temporaries and assigns them afterwards, mirroring the widening in operator<<;
// the field order must match the writer exactly.
QDataStream &operator>>(QDataStream &in, FontSpec &font)
{
    qint32 height = 0;
    qint32 style = 0;
    in >> font.family >> height >> style >> font.color;
    font.pixelHeight = height;
    font.style = style;
    return in;
}

QDataStream &operator<<(QDataStream &out, const FrameSpec &frame)
{
    return out << qint32(frame.edges) << frame.width << frame.color << qint32(frame.style)
               << frame.isDouble;
}

// The field order matches operator<< above: edges, width, colour, style, then the double flag.
QDataStream &operator>>(QDataStream &in, FrameSpec &frame)
{
    qint32 edges = 0;
    qint32 style = 0;
    in >> edges >> frame.width >> frame.color >> style >> frame.isDouble;
    frame.edges = edges;
    frame.style = Qt::PenStyle(style);
    return in;
}

// This field order is the format of both the encoded pages and saved files, so readItem must read
// the same fields in the same order.
void writeItem(QDataStream &out, const PreparedItem &item)
{
    out << qint32(item.kind) << item.rect << item.text << item.value << item.font
        << qint32(item.alignment.toInt()) << item.gapX << item.gapY << item.rotation << item.fill
        << item.frame << item.points << item.curve << item.image << item.keepAspectRatio
        << item.center << item.bars;
}

// After a failed read the remaining fields keep their defaults; callers judge the result by the
// stream's status, not by the item.
PreparedItem readItem(QDataStream &in)
{
    PreparedItem item;
    qint32 kind = 0;
    qint32 alignment = 0;
    in >> kind >> item.rect >> item.text >> item.value >> item.font >> alignment >> item.gapX >>
        item.gapY >> item.rotation >> item.fill >> item.frame >> item.points >> item.curve >>
        item.image >> item.keepAspectRatio >> item.center >> item.bars;
    item.kind = PreparedItem::Kind(kind);
    item.alignment = Qt::Alignment(alignment);
    return item;
}

// The item count goes first, so readPage knows how many items follow.
void writePage(QDataStream &out, const PreparedPage &page)
{
    out << page.widthMm << page.heightMm << qint32(page.items.size());
    for (const PreparedItem &item : page.items)
        writeItem(out, item);
}

PreparedPage readPage(QDataStream &in)
{
    PreparedPage page;
    qint32 itemCount = 0;
    in >> page.widthMm >> page.heightMm >> itemCount;
    // Stops at the first failed read, so a damaged count does not go on producing empty items.
    for (qint32 i = 0; i < itemCount && in.status() == QDataStream::Ok; ++i)
        page.items.push_back(readItem(in));
    return page;
}

// Fast compression: a page is encoded once and decoded each time it is shown.
constexpr int compressionLevel = 1;

// Uses the same stream version as PageStore::page uses to decode. squeeze releases the spare
// capacity of the compressed array, so a store of many pages does not carry it for each one.
QByteArray encodePage(const PreparedPage &page)
{
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_4);
    writePage(out, page);
    QByteArray packed = qCompress(data, compressionLevel);
    packed.squeeze();
    return packed;
}

} // namespace

// Multiplies each side by PageSpec::pixelsPerMillimetre; the preview's sheet and its zoom start
// from this size.
QSizeF PreparedPage::sizePixels() const
{
    return {widthMm * PageSpec::pixelsPerMillimetre, heightMm * PageSpec::pixelsPerMillimetre};
}

namespace {

// Writes pages one at a time, so that compactly kept pages are never decoded all at once.
void writePrepared(const PageSource &pages, const std::vector<OutlineEntry> &outline,
                   const QString &fileName)
{
    // QSaveFile writes to a temporary file and only replaces fileName on commit, so a failure
    // part-way leaves an existing file as it was.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw ReportError(
            QStringLiteral("Hazır rapor kaydedilemedi: %1 (%2)").arg(fileName, file.errorString()));
    QDataStream out(&file);
    out.setVersion(QDataStream::Qt_6_4);
    // Raw bytes rather than operator<<, so the head has no length prefix and the reader can
    // compare a block of fixed size.
    out.writeRawData(magic, sizeof(magic) - 1);
    // The page count is written first, so pages can come from the source one at a time; for a
    // PageStore each page is decoded, written and dropped.
    out << formatVersion << pages.documentTitle() << qint32(pages.pageCount());
    for (int p = 0; p < pages.pageCount(); ++p)
        writePage(out, pages.page(p));
    out << qint32(outline.size());
    for (const OutlineEntry &entry : outline)
        out << entry.text << qint32(entry.page) << entry.top << qint32(entry.parent);
    // commit reports any write error met on the way; on failure the temporary file is dropped.
    if (!file.commit())
        throw ReportError(
            QStringLiteral("Hazır rapor kaydedilemedi: %1 (%2)").arg(fileName, file.errorString()));
}

// Reads a prepared report's file, handing over each page as it is read.
void readPrepared(const QString &fileName, QString &title,
                  const std::function<void(PreparedPage &&)> &takePage,
                  std::vector<OutlineEntry> &outline)
{
    // Reads a file that writePrepared wrote, with the same stream version and the same field
    // order.
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw ReportError(
            QStringLiteral("Hazır rapor açılamadı: %1 (%2)").arg(fileName, file.errorString()));
    QDataStream in(&file);
    in.setVersion(QDataStream::Qt_6_4);
    // Reads exactly the magic's length; on a shorter file the remaining bytes stay zero and fail
    // the comparison.
    QByteArray head(sizeof(magic) - 1, '\0');
    in.readRawData(head.data(), int(head.size()));
    qint32 version = 0;
    in >> version;
    // Magic and version are checked before anything else is read, so a file of another kind gets
    // its own message instead of being reported as damaged.
    if (head != QByteArray(magic) || version < 1 || version > formatVersion)
        throw ReportError(QStringLiteral("%1 bir hazır rapor dosyası değil.").arg(fileName));
    qint32 pageCount = 0;
    in >> title >> pageCount;
    // Each page goes to takePage as soon as it is read, so PageStore::load compresses pages one by
    // one.
    for (qint32 p = 0; p < pageCount && in.status() == QDataStream::Ok; ++p)
        takePage(readPage(in));
    // Version 1 files end after the pages and leave the outline empty.
    if (version >= 2) {
        qint32 entries = 0;
        in >> entries;
        for (qint32 i = 0; i < entries && in.status() == QDataStream::Ok; ++i) {
            OutlineEntry entry;
            qint32 page = 0;
            qint32 parent = 0;
            in >> entry.text >> page >> entry.top >> parent;
            entry.page = page;
            // A parent that is not an earlier entry becomes -1 (top level), so a parent index is
            // always below its child's and the outline cannot form a cycle.
            entry.parent = parent < i ? parent : -1;
            outline.push_back(std::move(entry));
        }
    }
    // One status check at the end catches truncation anywhere, because every loop above stops at
    // the first failed read.
    if (in.status() != QDataStream::Ok)
        throw ReportError(QStringLiteral("Hazır rapor dosyası bozuk: %1").arg(fileName));
}

} // namespace

void PreparedReport::save(const QString &fileName) const
{
    writePrepared(*this, outline, fileName);
}

PreparedReport PreparedReport::load(const QString &fileName)
{
    PreparedReport report;
    // Pages are moved straight into the vector, without compression.
    readPrepared(
        fileName, report.title,
        [&](PreparedPage &&page) { report.pages.push_back(std::move(page)); }, report.outline);
    return report;
}

// ---------------------------------------------------------------------------------------------
// PageStore

PreparedPage PageStore::page(int index) const
{
    // Decodes the stored bytes afresh on every call, so a caller that needs the same page twice
    // pays for two decompressions.
    const QByteArray data = qUncompress(m_pages[size_t(index)]);
    QDataStream in(data);
    in.setVersion(QDataStream::Qt_6_4);
    PreparedPage page = readPage(in);
    // Patches from setItemText replace the text and typed value of items after decoding; a patch
    // whose item index is outside the page is ignored.
    for (const TextPatch &patch : m_texts[size_t(index)]) {
        if (patch.item >= 0 && size_t(patch.item) < page.items.size()) {
            page.items[size_t(patch.item)].text = patch.text;
            page.items[size_t(patch.item)].value = patch.value;
        }
    }
    return page;
}

void PageStore::append(const PreparedPage &page)
{
    // A page and its empty patch list are appended together, keeping m_pages and m_texts the same
    // length, which page, replace and truncate rely on.
    m_pages.push_back(encodePage(page));
    m_texts.emplace_back();
    m_bytes += m_pages.back().size();
}

void PageStore::replace(int index, const PreparedPage &page)
{
    // index must be an existing page; the old size is taken off before the new one is added, which
    // keeps m_bytes exact.
    QByteArray &slot = m_pages[size_t(index)];
    m_bytes -= slot.size();
    slot = encodePage(page);
    m_bytes += slot.size();
    // The new encoding supersedes the earlier patches, so they are dropped.
    m_texts[size_t(index)].clear();
}

void PageStore::truncate(int count)
{
    // A count at or above the current size leaves the store as it is.
    while (int(m_pages.size()) > count) {
        m_bytes -= m_pages.back().size();
        m_pages.pop_back();
        m_texts.pop_back();
    }
}

void PageStore::clear()
{
    // The title is kept; Report::Private::begin sets it again after clearing.
    truncate(0);
    outline.clear();
}

// Keeps at most one patch per item: a second call for the same item overwrites the first. page
// must be an existing page.
void PageStore::setItemText(int page, int item, const QString &text, const QVariant &value)
{
    std::vector<TextPatch> &patches = m_texts[size_t(page)];
    for (TextPatch &patch : patches) {
        if (patch.item == item) {
            patch.text = text;
            patch.value = value;
            return;
        }
    }
    patches.push_back({item, text, value});
}

void PageStore::save(const QString &fileName) const
{
    writePrepared(*this, outline, fileName);
}

PageStore PageStore::load(const QString &fileName)
{
    PageStore store;
    // append encodes and compresses each page as it arrives, so the whole file is never held
    // decoded.
    readPrepared(
        fileName, store.title, [&](PreparedPage &&page) { store.append(page); }, store.outline);
    return store;
}

PageStore PageStore::fromReport(const PreparedReport &report)
{
    PageStore store;
    store.title = report.title;
    store.outline = report.outline;
    for (const PreparedPage &page : report.pages)
        store.append(page);
    return store;
}

PreparedReport PageStore::toReport() const
{
    PreparedReport report;
    report.title = title;
    report.outline = outline;
    // Decodes every page into the result, with its patches applied, so the returned report holds
    // all pages decoded at once.
    report.pages.reserve(m_pages.size());
    for (int p = 0; p < pageCount(); ++p)
        report.pages.push_back(page(p));
    return report;
}

} // namespace Reports
