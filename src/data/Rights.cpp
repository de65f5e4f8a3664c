/*
 * Holds the rights model's two constant tables, one row per Right and one per GuardedAction, each
 * indexed by its enumeration's value, and checks that order at compile time. Rights reads a user's
 * columns through a Dataset. User::fromCurrentRow copies every right of the current row into an
 * array at once, so later has and refusal calls see the rights as they were when read.
 */
#include "Rights.h"

#include "Columns.h"
#include "Dataset.h"

namespace {

// entry() indexes this array by the enumeration's value, so rows follow Right's order; only the
// Yonetici row has its own refusal text.
constexpr std::array<Rights::Entry, 7> entries{{
    {Right::Ekle, "EKLE", u"Ekle", u"Yetkiniz Yok !"},
    {Right::Degistir, "DEGISTIR", u"Değiştir", u"Yetkiniz Yok !"},
    {Right::Sil, "SIL", u"Sil", u"Yetkiniz Yok !"},
    {Right::Incele, "INCELE", u"İncele", u"Yetkiniz Yok !"},
    {Right::Yazdir, "YAZDIR", u"Yazdır", u"Yetkiniz Yok !"},
    {Right::Gonderim, "GONDERIM", u"Dışa Aktarım", u"Yetkiniz Yok !"},
    {Right::Yonetici, "YONETICI", u"Yönetici", u"Giriş Yetkiniz Yok !"},
}};

// The places of the table.
constexpr const char16_t *spendingMenu = u"Harcama Ekle";
constexpr const char16_t *paymentMenu = u"Ödeme Ekle";
constexpr const char16_t *spendingList = u"Harcama Listesi";
constexpr const char16_t *paymentList = u"Ödeme Listesi";
constexpr const char16_t *toolbar = u"Araç Çubuğu";
constexpr const char16_t *printMenu = u"Yazdır";
constexpr const char16_t *statementTable = u"Kart Hesap Kesim-Son Ödeme";
constexpr const char16_t *definitionsMenu = u"Tanımlar";
constexpr const char16_t *cardDefinitions = u"Kredi Kartları";
constexpr const char16_t *categories = u"Nevi Tanımları";
constexpr const char16_t *staff = u"Personel Tanımları";
constexpr const char16_t *banks = u"Banka Tanımları";

using A = GuardedAction;

// check() finds a row by the action's value: GuardedAction::Eft has value 10 and gets row 10,
// which tests Ekle.
constexpr std::array<Rights::Check, 39> guardedActions{{
    {A::Alisveris, spendingMenu, u"Alışveriş", Right::Ekle},
    {A::AlisverisIptal, spendingMenu, u"Alışveriş İptal", Right::Ekle},
    {A::NakitAvans, spendingMenu, u"Nakit Avans", Right::Ekle},
    {A::GecikmeFaizi, spendingMenu, u"Gecikme Faizi", Right::Ekle},
    {A::LimitAsimCezasi, spendingMenu, u"Limit Aşım Cezası", Right::Ekle},
    {A::DigerHarcama, spendingMenu, u"Diğer Harcama", Right::Ekle},
    {A::TaksitGirisi, spendingMenu, u"Taksit Girişi", Right::Ekle},
    {A::TaksitIptal, spendingMenu, u"Taksit İptal", Right::Ekle},
    {A::NakitOdeme, paymentMenu, u"Nakit Ödeme", Right::Ekle},
    {A::HesaptanOdeme, paymentMenu, u"Hesaptan Ödeme", Right::Ekle},
    {A::Eft, paymentMenu, u"EFT", Right::Ekle},
    {A::Atm, paymentMenu, u"ATM", Right::Ekle},
    {A::KarttanOdeme, paymentMenu, u"Karttan Ödeme", Right::Ekle},
    {A::DigerOdeme, paymentMenu, u"Diğer Ödeme", Right::Ekle},
    {A::HarcamaAktarExcelden, spendingList, u"Harcama Aktar Excel'den", Right::Ekle},
    {A::HarcamaGuncelle, spendingList, u"Harcama Güncelle", Right::Degistir},
    {A::HarcamaSil, spendingList, u"Harcama Sil", Right::Sil},
    {A::OdemeGuncelle, paymentList, u"Ödeme Güncelle", Right::Degistir},
    {A::OdemeSil, paymentList, u"Ödeme Sil", Right::Sil},
    {A::ExceleAktar, toolbar, u"Excel'le Aktar", Right::Gonderim},
    {A::YazdirHarcamaListesi, printMenu, u"Harcama Listesi", Right::Yazdir},
    {A::YazdirOdemeListesi, printMenu, u"Ödeme Listesi", Right::Yazdir},
    {A::YazdirKartHesapEkstresi, printMenu, u"Kart Hesap Ekstresi", Right::Yazdir},
    {A::YazdirTaksitGenelRapor, printMenu, u"Taksit Genel Rapor", Right::Yazdir},
    {A::YazdirAylikOdenecekTaksitListesi, printMenu, u"Aylık Ödenecek Taksit Listesi",
     Right::Yazdir},
    {A::YazdirGenelHareketRaporu, printMenu, u"Genel Hareket Raporu", Right::Yazdir},
    {A::YazdirGenelToplamRaporu, printMenu, u"Genel Toplam Raporu", Right::Yazdir},
    {A::HesapKesimYazdir, statementTable, u"Yazdır", Right::Yazdir},
    {A::KullaniciTanimlari, definitionsMenu, u"Kullanıcı Tanımları", Right::Yonetici},
    {A::Sirketim, definitionsMenu, u"Şirketim", Right::Yonetici},
    {A::AsilKartEkle, cardDefinitions, u"Asıl Kart Ekle", Right::Ekle},
    {A::EkKartEkle, cardDefinitions, u"Ek Kart Ekle", Right::Ekle},
    {A::KartSil, cardDefinitions, u"Kart Sil", Right::Sil},
    {A::NeviEkle, categories, u"Nevi &Ekle", Right::Ekle},
    {A::NeviSil, categories, u"Nevi &Sil", Right::Sil},
    {A::PersonelEkle, staff, u"Personel &Ekle", Right::Ekle},
    {A::PersonelSil, staff, u"Personel &Sil", Right::Sil},
    {A::BankaEkle, banks, u"Banka &Ekle", Right::Ekle},
    {A::BankaSil, banks, u"Banka &Sil", Right::Sil},
}};

// Both tables are indexed by their enumeration: a row out of order fails the build.
constexpr bool inEnumerationOrder()
{
    // Each loop compares a row's enumeration value with its position; being constexpr lets the
    // static_assert below run it at compile time.
    for (size_t index = 0; index < entries.size(); ++index)
        if (size_t(entries[index].right) != index)
            return false;
    for (size_t index = 0; index < guardedActions.size(); ++index)
        if (size_t(guardedActions[index].action) != index)
            return false;
    return true;
}
static_assert(inEnumerationOrder());

} // namespace

const std::array<Rights::Entry, 7> &Rights::table()
{
    return entries;
}

const Rights::Entry &Rights::entry(Right right)
{
    // Indexes without a range check; each of the seven enumerators maps to rows 0 to 6, as the
    // static_assert ensures.
    return entries[size_t(right)];
}

QString Rights::column(Right right)
{
    // granted() looks up this name in the dataset: Right::Sil gives "SIL".
    return QString::fromLatin1(entry(right).column);
}

QString Rights::refusal(Right right)
{
    return QString::fromUtf16(entry(right).refusal);
}

const std::array<Rights::Check, 39> &Rights::checks()
{
    return guardedActions;
}

const Rights::Check &Rights::check(GuardedAction action)
{
    return guardedActions[size_t(action)];
}

bool Rights::granted(const Dataset &users, Right right)
{
    // A closed dataset, no current row, or a table without the right's column (field below zero)
    // denies the right.
    if (!users.isOpen() || users.currentRow() < 0)
        return false;
    const int field = users.fieldIndex(column(right));
    if (field < 0)
        return false;
    const QVariant value = users.value(users.currentRow(), field);
    // Exact and case-sensitive: "true" and "TRUE" deny.
    return !value.isNull() && value.toString() == QLatin1String("True");
}

User User::fromCurrentRow(const Dataset &users)
{
    User user;
    // Returns a default User: its id is null, so isValid is false, and every right stays false.
    if (!users.isOpen() || users.currentRow() < 0)
        return user;
    user.m_id = users.value(Column::Id);
    user.m_name = users.value(Column::KullaniciAdi).toString();
    // Each slot is set by its right's enumeration value, the same slot has() reads.
    for (const Rights::Entry &entry : entries)
        user.m_rights[size_t(entry.right)] = Rights::granted(users, entry.right);
    return user;
}

std::optional<QString> User::refusal(GuardedAction action) const
{
    // The action's right decides: HarcamaSil tests Sil. A user holding it gets nullopt; otherwise
    // they get that right's refusal, such as "Giriş Yetkiniz Yok !" for Yonetici.
    const Right right = Rights::check(action).right;
    if (has(right))
        return std::nullopt;
    return Rights::refusal(right);
}
