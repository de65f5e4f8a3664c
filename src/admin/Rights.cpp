#include "Rights.h"

#include "data/Dataset.h"
#include "ui/Messages.h"

namespace {

const std::array<Rights::Entry, 7> entries{{
    {Right::Ekle, "EKLE", u"Ekle", u"Yetkiniz Yok !"},
    {Right::Degistir, "DEGISTIR", u"Değiştir", u"Yetkiniz Yok !"},
    {Right::Sil, "SIL", u"Sil", u"Yetkiniz Yok !"},
    {Right::Incele, "INCELE", u"İncele", u"Yetkiniz Yok !"},
    {Right::Yazdir, "YAZDIR", u"Yazdır", u"Yetkiniz Yok !"},
    {Right::Gonderim, "GONDERIM", u"Dışa Aktarım", u"Yetkiniz Yok !"},
    {Right::Yonetici, "YONETICI", u"Yönetici", u"Giriş Yetkiniz Yok !"},
}};

} // namespace

const std::array<Rights::Entry, 7> &Rights::table()
{
    return entries;
}

const Rights::Entry &Rights::entry(Right right)
{
    for (const Entry &candidate : entries)
        if (candidate.right == right)
            return candidate;
    return entries.front();
}

QString Rights::column(Right right)
{
    return QString::fromLatin1(entry(right).column);
}

QString Rights::refusal(Right right)
{
    return QString::fromUtf16(entry(right).refusal);
}

bool Rights::granted(const Dataset &user, Right right)
{
    if (!user.isOpen() || user.currentRow() < 0)
        return false;
    const int field = user.fieldIndex(column(right));
    if (field < 0)
        return false;
    const QVariant value = user.value(user.currentRow(), field);
    // Exact and case-sensitive: "true" and "TRUE" deny.
    return !value.isNull() && value.toString() == QLatin1String("True");
}

bool Rights::check(QWidget *parent, const Dataset &user, Right right)
{
    if (granted(user, right))
        return true;
    Messages::warning(parent, refusal(right));
    return false;
}
