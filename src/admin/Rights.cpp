/*
 * Holds the fixed tables behind user rights: each right's KULLANICI column and refusal text, and
 * each guarded action's place, caption and right. A check finds the action in the table and reads
 * the right from the user's current row. When the right is denied, it shows that right's refusal
 * over the parent and returns false; when it is granted, it shows nothing.
 */
#include "Rights.h"

#include "data/Dataset.h"
#include "ui/Messages.h"

#include <stdexcept>

namespace {

// Must list every Right value. entry() falls back to the first row (Ekle) for any right not found,
// so a missing row would quietly test the EKLE column instead.
const std::array<Rights::Entry, 7> entries{{
    {Right::Ekle, "EKLE", u"Ekle", u"Yetkiniz Yok !"},
    {Right::Degistir, "DEGISTIR", u"Değiştir", u"Yetkiniz Yok !"},
    {Right::Sil, "SIL", u"Sil", u"Yetkiniz Yok !"},
    {Right::Incele, "INCELE", u"İncele", u"Yetkiniz Yok !"},
    {Right::Yazdir, "YAZDIR", u"Yazdır", u"Yetkiniz Yok !"},
    {Right::Gonderim, "GONDERIM", u"Dışa Aktarım", u"Yetkiniz Yok !"},
    {Right::Yonetici, "YONETICI", u"Yönetici", u"Giriş Yetkiniz Yok !"},
}};

using R = Rights;

// Looked up by exact place and caption, so captions must match character for character, ampersands
// included, as in "Nevi &Ekle". If a pair were listed twice, its first row would win.
const std::array<Rights::Check, 39> guardedActions{{
    {R::SpendingMenu, u"Alışveriş", Right::Ekle},
    {R::SpendingMenu, u"Alışveriş İptal", Right::Ekle},
    {R::SpendingMenu, u"Nakit Avans", Right::Ekle},
    {R::SpendingMenu, u"Gecikme Faizi", Right::Ekle},
    {R::SpendingMenu, u"Limit Aşım Cezası", Right::Ekle},
    {R::SpendingMenu, u"Diğer Harcama", Right::Ekle},
    {R::SpendingMenu, u"Taksit Girişi", Right::Ekle},
    {R::SpendingMenu, u"Taksit İptal", Right::Ekle},
    {R::PaymentMenu, u"Nakit Ödeme", Right::Ekle},
    {R::PaymentMenu, u"Hesaptan Ödeme", Right::Ekle},
    {R::PaymentMenu, u"EFT", Right::Ekle},
    {R::PaymentMenu, u"ATM", Right::Ekle},
    {R::PaymentMenu, u"Karttan Ödeme", Right::Ekle},
    {R::PaymentMenu, u"Diğer Ödeme", Right::Ekle},
    {R::SpendingList, u"Harcama Aktar Excel'den", Right::Ekle},
    {R::SpendingList, u"Harcama Güncelle", Right::Degistir},
    {R::SpendingList, u"Harcama Sil", Right::Sil},
    {R::PaymentList, u"Ödeme Güncelle", Right::Degistir},
    {R::PaymentList, u"Ödeme Sil", Right::Sil},
    {R::Toolbar, u"Excel'le Aktar", Right::Gonderim},
    {R::PrintMenu, u"Harcama Listesi", Right::Yazdir},
    {R::PrintMenu, u"Ödeme Listesi", Right::Yazdir},
    {R::PrintMenu, u"Kart Hesap Ekstresi", Right::Yazdir},
    {R::PrintMenu, u"Taksit Genel Rapor", Right::Yazdir},
    {R::PrintMenu, u"Aylık Ödenecek Taksit Listesi", Right::Yazdir},
    {R::PrintMenu, u"Genel Hareket Raporu", Right::Yazdir},
    {R::PrintMenu, u"Genel Toplam Raporu", Right::Yazdir},
    {R::StatementTable, u"Yazdır", Right::Yazdir},
    {R::DefinitionsMenu, u"Kullanıcı Tanımları", Right::Yonetici},
    {R::DefinitionsMenu, u"Şirketim", Right::Yonetici},
    {R::CardDefinitions, u"Asıl Kart Ekle", Right::Ekle},
    {R::CardDefinitions, u"Ek Kart Ekle", Right::Ekle},
    {R::CardDefinitions, u"Kart Sil", Right::Sil},
    {R::Categories, u"Nevi &Ekle", Right::Ekle},
    {R::Categories, u"Nevi &Sil", Right::Sil},
    {R::Staff, u"Personel &Ekle", Right::Ekle},
    {R::Staff, u"Personel &Sil", Right::Sil},
    {R::Banks, u"Banka &Ekle", Right::Ekle},
    {R::Banks, u"Banka &Sil", Right::Sil},
}};

} // namespace

const std::array<Rights::Check, 39> &Rights::checks()
{
    return guardedActions;
}

const Rights::Check &Rights::checkOf(QStringView place, QStringView action)
{
    // A linear scan over the 39 rows, comparing the UTF-16 texts directly with no case folding.
    for (const Check &candidate : guardedActions)
        if (place == QStringView(candidate.place) && action == QStringView(candidate.action))
            return candidate;
    // An unlisted pair throws rather than quietly counting as open or closed.
    throw std::logic_error("no rights check for this action");
}

bool Rights::check(QWidget *parent, const Dataset &user, QStringView place, QStringView action)
{
    // For an unknown pair, checkOf throws before any right is read or any message is shown.
    return check(parent, user, checkOf(place, action).right);
}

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
    // An unopened dataset, or one with no current row, denies every right.
    if (!user.isOpen() || user.currentRow() < 0)
        return false;
    // A user table that lacks the right's column also denies instead of failing.
    const int field = user.fieldIndex(column(right));
    if (field < 0)
        return false;
    // Read at call time, so a change to the current row affects the very next check.
    const QVariant value = user.value(user.currentRow(), field);
    // Exact and case-sensitive: "true" and "TRUE" deny.
    return !value.isNull() && value.toString() == QLatin1String("True");
}

bool Rights::check(QWidget *parent, const Dataset &user, Right right)
{
    if (granted(user, right))
        return true;
    // Only a refusal produces a message; a granted right returns silently.
    Messages::warning(parent, refusal(right));
    return false;
}
