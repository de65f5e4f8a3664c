#include "PreparedReport.h"

#include "Template.h"

#include <QDataStream>
#include <QFile>
#include <QSaveFile>

namespace Reports {

namespace {

const char magic[] = "PELVORA-PREPARED";
constexpr qint32 formatVersion = 1;

QDataStream &operator<<(QDataStream &out, const FontSpec &font)
{
    return out << font.family << qint32(font.pixelHeight) << qint32(font.style) << font.color;
}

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

QDataStream &operator>>(QDataStream &in, FrameSpec &frame)
{
    qint32 edges = 0;
    qint32 style = 0;
    in >> edges >> frame.width >> frame.color >> style >> frame.isDouble;
    frame.edges = edges;
    frame.style = Qt::PenStyle(style);
    return in;
}

} // namespace

QSizeF PreparedPage::sizePixels() const
{
    return {widthMm * PageSpec::pixelsPerMillimetre, heightMm * PageSpec::pixelsPerMillimetre};
}

void PreparedReport::save(const QString &fileName) const
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw ReportError(
            QStringLiteral("Hazır rapor kaydedilemedi: %1 (%2)").arg(fileName, file.errorString()));
    QDataStream out(&file);
    out.setVersion(QDataStream::Qt_6_4);
    out.writeRawData(magic, sizeof(magic) - 1);
    out << formatVersion << title << qint32(pages.size());
    for (const PreparedPage &page : pages) {
        out << page.widthMm << page.heightMm << qint32(page.items.size());
        for (const PreparedItem &item : page.items) {
            out << qint32(item.kind) << item.rect << item.text << item.value << item.font
                << qint32(item.alignment.toInt()) << item.gapX << item.gapY << item.rotation
                << item.fill << item.frame << item.points << item.curve << item.image
                << item.keepAspectRatio << item.center << item.bars;
        }
    }
    if (!file.commit())
        throw ReportError(
            QStringLiteral("Hazır rapor kaydedilemedi: %1 (%2)").arg(fileName, file.errorString()));
}

PreparedReport PreparedReport::load(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw ReportError(
            QStringLiteral("Hazır rapor açılamadı: %1 (%2)").arg(fileName, file.errorString()));
    QDataStream in(&file);
    in.setVersion(QDataStream::Qt_6_4);
    QByteArray head(sizeof(magic) - 1, '\0');
    in.readRawData(head.data(), int(head.size()));
    qint32 version = 0;
    in >> version;
    if (head != QByteArray(magic) || version != formatVersion)
        throw ReportError(QStringLiteral("%1 bir hazır rapor dosyası değil.").arg(fileName));
    PreparedReport report;
    qint32 pageCount = 0;
    in >> report.title >> pageCount;
    for (qint32 p = 0; p < pageCount && in.status() == QDataStream::Ok; ++p) {
        PreparedPage page;
        qint32 itemCount = 0;
        in >> page.widthMm >> page.heightMm >> itemCount;
        for (qint32 i = 0; i < itemCount && in.status() == QDataStream::Ok; ++i) {
            PreparedItem item;
            qint32 kind = 0;
            qint32 alignment = 0;
            in >> kind >> item.rect >> item.text >> item.value >> item.font >> alignment >>
                item.gapX >> item.gapY >> item.rotation >> item.fill >> item.frame >> item.points >>
                item.curve >> item.image >> item.keepAspectRatio >> item.center >> item.bars;
            item.kind = PreparedItem::Kind(kind);
            item.alignment = Qt::Alignment(alignment);
            page.items.push_back(std::move(item));
        }
        report.pages.push_back(std::move(page));
    }
    if (in.status() != QDataStream::Ok)
        throw ReportError(QStringLiteral("Hazır rapor dosyası bozuk: %1").arg(fileName));
    return report;
}

} // namespace Reports
