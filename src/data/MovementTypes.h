#pragma once

#include <QString>
#include <QStringList>

// The movement types as the company database stores them in HAREKET_TIPI of spendings, payments
// and movements: the one place they are spelled.
namespace MovementType {

// Spendings.
inline const QString Alisveris = QStringLiteral("ALIŞVERİŞ");
inline const QString TaksitliAlisveris = QStringLiteral("TAKSİTLİ ALIŞVERİŞ");
inline const QString NakitAvans = QStringLiteral("NAKİT AVANS");
inline const QString GecikmeFaizi = QStringLiteral("GECİKME FAİZİ");
inline const QString LimitAsimCezasi = QStringLiteral("LİMİT AŞIM CEZASI");
inline const QString DigerHarcama = QStringLiteral("DİĞER HARCAMA");
inline const QString AlisverisIptal = QStringLiteral("ALIŞVERİŞ İPTAL");
inline const QString TaksitliAlisverisIptal = QStringLiteral("TAKSİTLİ ALIŞVERİŞ İPTAL");

// Payments, in the order of their entry kinds 1 to 6.
inline const QString NakitOdeme = QStringLiteral("NAKİT ÖDEME");
inline const QString HesaptanOdeme = QStringLiteral("HESAPTAN ÖDEME");
inline const QString Eft = QStringLiteral("EFT");
inline const QString Atm = QStringLiteral("ATM");
inline const QString KarttanOdeme = QStringLiteral("KARTTAN ÖDEME");
inline const QString DigerOdeme = QStringLiteral("DİĞER ÖDEME");

// The payment types in the order of their entry kinds (kind = index + 1).
inline const QStringList &paymentTypes()
{
    static const QStringList types{NakitOdeme, HesaptanOdeme, Eft, Atm, KarttanOdeme, DigerOdeme};
    return types;
}

} // namespace MovementType
