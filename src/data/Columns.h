#pragma once

#include <QString>

// The names of the database columns the program reads and writes by name, outside its SQL
// texts: the one place each is spelled. A misspelt name fails to compile instead of reading an
// empty value at run time.
namespace Column {

// Every table's key.
inline const QString Id = QStringLiteral("ID");

// Cards (KREDI_KARTI).
inline const QString EkKartId = QStringLiteral("EK_KART_ID");
inline const QString KartAciklama = QStringLiteral("KART_ACIKLAMA");
inline const QString KartTuru = QStringLiteral("KART_TURU");
inline const QString KartNo = QStringLiteral("KART_NO");
inline const QString HesapKesimTarihi = QStringLiteral("HESAP_KESIM_TARIHI");
inline const QString SonOdemeTarihi = QStringLiteral("SON_ODEME_TARIHI");
inline const QString KartLimiti = QStringLiteral("KART_LIMITI");
inline const QString KartSahibi = QStringLiteral("KART_SAHIBI");
inline const QString KartAdi = QStringLiteral("KART_ADI");
inline const QString BankaAdi = QStringLiteral("BANKA_ADI");
inline const QString Aktif = QStringLiteral("AKTIF");

// Spendings, payments and movements.
inline const QString KartId = QStringLiteral("KART_ID");
inline const QString AsilKartId = QStringLiteral("ASIL_KART_ID");
inline const QString Tarih = QStringLiteral("TARIH");
inline const QString Saat = QStringLiteral("SAAT");
inline const QString Valor = QStringLiteral("VALOR");
inline const QString HareketTipi = QStringLiteral("HAREKET_TIPI");
inline const QString Aciklama = QStringLiteral("ACIKLAMA");
inline const QString Harcama = QStringLiteral("HARCAMA");
inline const QString Odeme = QStringLiteral("ODEME");
inline const QString Nevi = QStringLiteral("NEVI");
inline const QString IsYeriNo = QStringLiteral("IS_YERI_NO");
inline const QString TerminalNo = QStringLiteral("TERMINAL_NO");
inline const QString OnayNo = QStringLiteral("ONAY_NO");
inline const QString KalanBorcTaksit = QStringLiteral("KALAN_BORC_TAKSIT");
inline const QString TaksitId = QStringLiteral("TAKSIT_ID");
inline const QString PersonelId = QStringLiteral("PERSONEL_ID");
inline const QString BankaId = QStringLiteral("BANKA_ID");
inline const QString Ekleyen = QStringLiteral("EKLEYEN");
inline const QString EklemeTarih = QStringLiteral("EKLEME_TARIH");
inline const QString Duzenleyen = QStringLiteral("DUZENLEYEN");
inline const QString DuzenlemeTarih = QStringLiteral("DUZENLEME_TARIH");
inline const QString Ay = QStringLiteral("AY");
inline const QString Yil = QStringLiteral("YIL");

// Staff and banks, also joined into the lists.
inline const QString PersonelAdi = QStringLiteral("PERSONEL_ADI");
inline const QString PersonelTel = QStringLiteral("PERSONEL_TEL");
inline const QString BankaSube = QStringLiteral("BANKA_SUBE");
inline const QString HesapNo = QStringLiteral("HESAP_NO");

// Computed columns of the card totals and the category distribution.
inline const QString Bakiye = QStringLiteral("BAKIYE");
inline const QString AcikLimit = QStringLiteral("ACIKLIMIT");
inline const QString Dagilim = QStringLiteral("DAGILIM");

// The yearly instalment view (SP_TAKSIT_AYLIK); the months are AY1 to AY12.
inline const QString Kesim = QStringLiteral("KESIM");
inline const QString Toplam = QStringLiteral("TOPLAM");
inline const QString Limit = QStringLiteral("LIMIT");
inline const QString AcikLimitYillik = QStringLiteral("ACIK_LIMIT");
inline const QString Oran = QStringLiteral("ORAN");

// The registry: users (KULLANICI) and companies (FIRMA_TANIM).
inline const QString KullaniciAdi = QStringLiteral("KULLANICI_ADI");
inline const QString Sifre = QStringLiteral("SIFRE");
inline const QString FirmaKodu = QStringLiteral("FIRMA_KODU");
inline const QString Unvani = QStringLiteral("UNVANI");
inline const QString DataYol = QStringLiteral("DATA_YOL");

} // namespace Column
