#pragma once

#include <QString>
#include <QVariant>
#include <array>
#include <optional>

class Dataset;

// The seven yes/no rights of a user, each a text column of KULLANICI. A right is granted only
// when its column holds exactly "True"; "False", an empty value and any other text deny it.
enum class Right
{
    Ekle,
    Degistir,
    Sil,
    Incele,
    Yazdir,
    Gonderim,
    Yonetici
};

// Every action of the program that tests a right of the logged-in user before it does
// anything. Everything not listed is open to every logged-in user.
enum class GuardedAction
{
    // The main window's "Harcama Ekle" menu.
    Alisveris,
    AlisverisIptal,
    NakitAvans,
    GecikmeFaizi,
    LimitAsimCezasi,
    DigerHarcama,
    TaksitGirisi,
    TaksitIptal,
    // The main window's "Ödeme Ekle" menu.
    NakitOdeme,
    HesaptanOdeme,
    Eft,
    Atm,
    KarttanOdeme,
    DigerOdeme,
    // The spending and payment lists.
    HarcamaAktarExcelden,
    HarcamaGuncelle,
    HarcamaSil,
    OdemeGuncelle,
    OdemeSil,
    // The toolbar and the report menu.
    ExceleAktar,
    YazdirHarcamaListesi,
    YazdirOdemeListesi,
    YazdirKartHesapEkstresi,
    YazdirTaksitGenelRapor,
    YazdirAylikOdenecekTaksitListesi,
    YazdirGenelHareketRaporu,
    YazdirGenelToplamRaporu,
    // The statement table's print button.
    HesapKesimYazdir,
    // The "Tanımlar" menu.
    KullaniciTanimlari,
    Sirketim,
    // The card definitions and the reference lists.
    AsilKartEkle,
    EkKartEkle,
    KartSil,
    NeviEkle,
    NeviSil,
    PersonelEkle,
    PersonelSil,
    BankaEkle,
    BankaSil,
};

// The rights model: the rights with their columns and texts, and the right every guarded action
// tests. No widgets: the window layer shows the refusal (RightsCheck in src/ui).
class Rights
{
public:
    struct Entry
    {
        Right right;
        const char *column;      // the column of KULLANICI
        const char16_t *caption; // the row caption in the users window
        const char16_t *refusal; // shown with caption "Uyarı" and a warning icon when refused
    };
    // Every right with its column, caption and refusal message, in the users window's order.
    static const std::array<Entry, 7> &table();
    static const Entry &entry(Right right);
    static QString column(Right right);
    static QString refusal(Right right);

    // One guarded action: the place it sits in, its caption there, and the right it tests.
    struct Check
    {
        GuardedAction action;
        const char16_t *place;
        const char16_t *caption;
        Right right;
    };
    // Every guarded action of the program, in the order of GuardedAction.
    static const std::array<Check, 39> &checks();
    static const Check &check(GuardedAction action);

    // Whether the current row of a dataset over KULLANICI grants the right, read at the moment
    // of the call.
    static bool granted(const Dataset &users, Right right);
};

// The logged-in user as a value: the key and name of their row and the rights it held when it
// was read. A user read from no row (nobody logged in, or a row deleted meanwhile) holds no
// right.
class User
{
public:
    User() = default;
    // The current row of a dataset over KULLANICI (Tbl_Kullanicilar); nobody when it has none.
    static User fromCurrentRow(const Dataset &users);

    bool isValid() const { return !m_id.isNull(); }
    const QVariant &id() const { return m_id; }
    // KULLANICI_ADI, written into the audit columns.
    const QString &name() const { return m_name; }
    bool has(Right right) const { return m_rights[size_t(right)]; }

    // The refusal message when the user may not run the action; nothing when they may.
    std::optional<QString> refusal(GuardedAction action) const;

private:
    QVariant m_id;
    QString m_name;
    std::array<bool, 7> m_rights{};
};
