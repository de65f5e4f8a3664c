#pragma once

#include <QString>
#include <QStringView>
#include <array>

class Dataset;
class QWidget;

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
        const char16_t *place;
        const char16_t *action;
        Right right;
    };
    // Every guarded action of the program. Everything not listed is open to every user.
    static const std::array<Check, 39> &checks();
    // The entry of an action; a pair not in the table is a programming error (std::logic_error).
    static const Check &checkOf(QStringView place, QStringView action);

    // Whether the current row of `user` (the logged-in user's dataset) grants the right, read
    // at the moment of the call.
    static bool granted(const Dataset &user, Right right);
    // The check that opens a guarded action: true when granted; otherwise shows the refusal
    // message over `parent` and returns false, and the action must do nothing else.
    static bool check(QWidget *parent, const Dataset &user, Right right);
    // The same for an action of the table.
    static bool check(QWidget *parent, const Dataset &user, QStringView place, QStringView action);

    // The places of the table.
    static constexpr const char16_t *SpendingMenu = u"Harcama Ekle";
    static constexpr const char16_t *PaymentMenu = u"Ödeme Ekle";
    static constexpr const char16_t *SpendingList = u"Harcama Listesi";
    static constexpr const char16_t *PaymentList = u"Ödeme Listesi";
    static constexpr const char16_t *Toolbar = u"Araç Çubuğu";
    static constexpr const char16_t *PrintMenu = u"Yazdır";
    static constexpr const char16_t *StatementTable = u"Kart Hesap Kesim-Son Ödeme";
    static constexpr const char16_t *DefinitionsMenu = u"Tanımlar";
    static constexpr const char16_t *CardDefinitions = u"Kredi Kartları";
    static constexpr const char16_t *Categories = u"Nevi Tanımları";
    static constexpr const char16_t *Staff = u"Personel Tanımları";
    static constexpr const char16_t *Banks = u"Banka Tanımları";
};
