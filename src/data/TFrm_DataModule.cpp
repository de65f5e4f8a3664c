#include "TFrm_DataModule.h"

#include "fb/Error.h"

TFrm_DataModule::TFrm_DataModule(QObject *parent)
    : QObject(parent)
{
    Tbl_Kredi_Karti.setSelectSql({QStringLiteral("select * from kredi_karti where aktif=1")});
    Tbl_Kredi_Karti_Kayit.setSelectSql({QStringLiteral("select * from kredi_karti")});
    Tbl_Kredi_Karti_Kayit.setUpdateTable(QStringLiteral("KREDI_KARTI"));
    Tbl_Kredi_Karti_Kayit.setKeyField(QStringLiteral("ID"));
    Tbl_Kredi_Karti_Kayit.setGenerator(QStringLiteral("GEN_KREDI_KARTI_ID"));
    Tbl_Kart_Harcama.setSelectSql(
        {QStringLiteral("select * from kredi_kart_harcama"), QStringLiteral("WHERE KART_ID=:ID")});
    Tbl_Kart_Harcama.setUpdateTable(QStringLiteral("KREDI_KART_HARCAMA"));
    Tbl_Kart_Harcama.setKeyField(QStringLiteral("ID"));
    Tbl_Kart_Harcama.setGenerator(QStringLiteral("GEN_KREDI_KART_HARCAMA_ID"));
    Tbl_Kart_Harcama.setMaster(&Tbl_Kredi_Karti);
    Tbl_Kart_Odeme.setSelectSql(
        {QStringLiteral("SELECT"), QStringLiteral("BANKA.BANKA_ADI,"),
         QStringLiteral("BANKA.BANKA_SUBE,"), QStringLiteral("BANKA.HESAP_NO,"),
         QStringLiteral("PERSONEL.PERSONEL_ADI,"), QStringLiteral("KREDI_KART_ODEME.*"),
         QStringLiteral("FROM"), QStringLiteral("KREDI_KART_ODEME"),
         QStringLiteral("left outer join BANKA ON KREDI_KART_ODEME.BANKA_ID = BANKA.ID"),
         QStringLiteral("left outer join PERSONEL ON KREDI_KART_ODEME.PERSONEL_ID = PERSONEL.ID"),
         QStringLiteral("WHERE KART_ID=:ID")});
    Tbl_Kart_Odeme.setUpdateTable(QStringLiteral("KREDI_KART_ODEME"));
    Tbl_Kart_Odeme.setKeyField(QStringLiteral("ID"));
    Tbl_Kart_Odeme.setGenerator(QStringLiteral("GEN_KREDI_KART_ODEME_ID"));
    Tbl_Kart_Odeme.setMaster(&Tbl_Kredi_Karti);
    // The running balance is a window sum over the card's own rows: the list shows a balance
    // it computes itself, and sub-queries over the whole movement table per row would grow
    // with the square of the company's size.
    Tbl_Kart_Hareket.setSelectSql(
        {QStringLiteral("select"),
         QStringLiteral("tarih,"),
         QStringLiteral("id,"),
         QStringLiteral("ay,"),
         QStringLiteral("yil,"),
         QStringLiteral("hareket_tipi,"),
         QStringLiteral("aciklama,"),
         QStringLiteral("kart_id,"),
         QStringLiteral("asil_kart_id,"),
         QStringLiteral("nevi,"),
         QStringLiteral("kalan_borc_taksit,"),
         QStringLiteral("harcama_id,"),
         QStringLiteral("odeme_id,"),
         QStringLiteral("harcama,"),
         QStringLiteral("odeme,"),
         QStringLiteral("sum(harcama - odeme) over (order by id) as bakiye"),
         QStringLiteral("from"),
         QStringLiteral("KREDI_KART_HAREKET T1"),
         QStringLiteral("WHERE KART_ID=:ID"),
         QStringLiteral("order by id")});
    Tbl_Kart_Hareket.setMaster(&Tbl_Kredi_Karti);
    Tbl_Kart_Dagilim.setSelectSql({QStringLiteral("select nevi,sum(harcama) as dagilim"),
                                   QStringLiteral("from kredi_kart_harcama"),
                                   QStringLiteral("WHERE KART_ID=:ID"),
                                   QStringLiteral("group by nevi")});
    Tbl_Kart_Dagilim.setMaster(&Tbl_Kredi_Karti);
    // The card's sums are taken over its movements alone and the card's columns joined to the
    // one row: grouping the joined rows by the card's text columns made the engine sort every
    // movement with those columns at full width (three times slower on a busy card).
    Tbl_Kart_Bakiye.setSelectSql(
        {QStringLiteral("select"), QStringLiteral("t.kart_id, kredi_karti.kart_aciklama,"),
         QStringLiteral("kredi_karti.kart_no,"), QStringLiteral("kredi_karti.kart_limiti,"),
         QStringLiteral("t.harcama, t.odeme, t.bakiye,"),
         QStringLiteral("kredi_karti.kart_limiti-(t.harcama-t.odeme) as aciklimit"),
         QStringLiteral("from (select kart_id, sum(harcama) as harcama, sum(odeme) as odeme,"),
         QStringLiteral("      sum(odeme-harcama) as bakiye"),
         QStringLiteral("      from kredi_kart_hareket where KART_ID=:ID group by kart_id) t"),
         QStringLiteral("left outer join kredi_karti on (t.kart_id = kredi_karti.id)")});
    Tbl_Kart_Bakiye.setMaster(&Tbl_Kredi_Karti);
    Tbl_Kart_Hesap.setSelectSql(
        {QStringLiteral("select"), QStringLiteral("kart_id,"),
         QStringLiteral("kredi_karti.kart_aciklama,"), QStringLiteral("kredi_karti.kart_no,"),
         QStringLiteral("kredi_karti.kart_limiti,"), QStringLiteral("sum(harcama) as harcama,"),
         QStringLiteral("sum(odeme) as odeme,"), QStringLiteral("sum(odeme-harcama) as bakiye,"),
         QStringLiteral("kredi_karti.kart_limiti-sum(harcama-odeme) as aciklimit"),
         QStringLiteral("from kredi_kart_hareket"),
         QStringLiteral(
             "left outer join kredi_karti on (kredi_kart_hareket.kart_id = kredi_karti.id)"),
         QStringLiteral(
             "group by "
             "kart_id,kredi_karti.kart_aciklama,kredi_karti.kart_no,kredi_karti.kart_limiti")});
    Tbl_Kart_Rapor.setSelectSql(
        {QStringLiteral("select * from kredi_karti"), QStringLiteral("WHERE EK_KART_ID IS NULL")});
    // The two all-cards lists are read by a plain scan and put in order in memory: an ORDER BY
    // made the engine sort every wide row (every text at its full declared length) through
    // temporary files, gigabytes for a million movements, and walking an index for every row
    // reads a page per row. Their first screen comes through the index on (card, date) that
    // serves the same order (Dataset::setIndexedOrder, openIncrementally): the joins are left
    // joins driven by the movement (or spending) table, which keeps that index usable; the
    // filter on active cards makes them inner in effect.
    Tbl_Kart_Hareketleri.setSelectSql(
        {QStringLiteral("select"),
         QStringLiteral("banka.banka_adi,"),
         QStringLiteral("personel.personel_adi,"),
         QStringLiteral("kredi_karti.id,"),
         QStringLiteral("kredi_karti.kart_aciklama,"),
         QStringLiteral("kredi_karti.kart_sahibi,"),
         QStringLiteral("kredi_karti.kart_no,"),
         QStringLiteral("kredi_kart_hareket.yil,"),
         QStringLiteral("kredi_kart_hareket.ay,"),
         QStringLiteral("kredi_kart_hareket.odeme,"),
         QStringLiteral("kredi_kart_hareket.harcama,"),
         QStringLiteral("kredi_kart_hareket.kalan_borc_taksit,"),
         QStringLiteral("kredi_kart_hareket.nevi,"),
         QStringLiteral("kredi_kart_hareket.aciklama,"),
         QStringLiteral("kredi_kart_hareket.hareket_tipi,"),
         QStringLiteral("kredi_kart_hareket.tarih"),
         QStringLiteral("from kredi_kart_hareket"),
         QStringLiteral("left outer join banka on (kredi_kart_hareket.banka_id = banka.id)"),
         QStringLiteral(
             "left outer join personel on (kredi_kart_hareket.personel_id = personel.id)"),
         QStringLiteral(
             "left outer join kredi_karti on (kredi_kart_hareket.kart_id = kredi_karti.id)"),
         QStringLiteral("where kredi_karti.aktif=1")});
    Tbl_Kart_Hareketleri.setMemoryOrder(
        {{QStringLiteral("KREDI_KARTI"), QStringLiteral("ID")},
         {QStringLiteral("KREDI_KART_HAREKET"), QStringLiteral("TARIH")}});
    Tbl_Kart_Hareketleri.setIndexedOrder(
        QStringLiteral("order by kredi_kart_hareket.kart_id, kredi_kart_hareket.tarih"));
    Tbl_Harcamalar.setSelectSql(
        {QStringLiteral("select"), QStringLiteral("personel.personel_adi,"),
         QStringLiteral("kredi_karti.id,"), QStringLiteral("kredi_karti.kart_aciklama,"),
         QStringLiteral("kredi_karti.kart_sahibi,"), QStringLiteral("kredi_karti.kart_no,"),
         QStringLiteral("kredi_kart_harcama.*"), QStringLiteral("from kredi_kart_harcama"),
         QStringLiteral(
             "left outer join personel on (kredi_kart_harcama.personel_id = personel.id)"),
         QStringLiteral(
             "left outer join kredi_karti on (kredi_kart_harcama.kart_id = kredi_karti.id)"),
         QStringLiteral("where kredi_karti.aktif=1")});
    Tbl_Harcamalar.setMemoryOrder({{QStringLiteral("KREDI_KARTI"), QStringLiteral("ID")},
                                   {QStringLiteral("KREDI_KART_HARCAMA"), QStringLiteral("TARIH")},
                                   {QStringLiteral("KREDI_KART_HARCAMA"), QStringLiteral("ID")}});
    Tbl_Harcamalar.setIndexedOrder(QStringLiteral(
        "order by kredi_kart_harcama.kart_id, kredi_kart_harcama.tarih, kredi_kart_harcama.id"));
    Tbl_Harcamalar.setMaster(&Tbl_Kredi_Karti);
    Tbl_Kalan_Taksit.setSelectSql(
        {QStringLiteral("select * from kredi_kart_harcama"), QStringLiteral("WHERE KART_ID=:ID")});
    Tbl_Kalan_Taksit.setMaster(&Tbl_Kredi_Karti);
    Tbl_Nevi.setSelectSql({QStringLiteral("select * from nevi"), QStringLiteral("ORDER BY NEVI")});
    Tbl_Nevi.setUpdateTable(QStringLiteral("NEVI"));
    Tbl_Nevi.setKeyField(QStringLiteral("ID"));
    Tbl_Nevi.setGenerator(QStringLiteral("GEN_NEVI_ID"));
    Tbl_Personel.setSelectSql(
        {QStringLiteral("select * from PERSONEL"), QStringLiteral("ORDER BY PERSONEL_ADI")});
    Tbl_Personel.setUpdateTable(QStringLiteral("PERSONEL"));
    Tbl_Personel.setKeyField(QStringLiteral("ID"));
    Tbl_Personel.setGenerator(QStringLiteral("GEN_PERSONEL_ID"));
    Tbl_Banka.setSelectSql(
        {QStringLiteral("select * from BANKA"), QStringLiteral("ORDER BY BANKA_ADI")});
    Tbl_Banka.setUpdateTable(QStringLiteral("BANKA"));
    Tbl_Banka.setKeyField(QStringLiteral("ID"));
    Tbl_Banka.setGenerator(QStringLiteral("GEN_BANKA_ID"));
    Tbl_Taksit_Id.setSelectSql({QStringLiteral("select * from taksit_id")});
    Tbl_Taksit_Id.setUpdateTable(QStringLiteral("TAKSIT_ID"));
    Tbl_Taksit_Id.setKeyField(QStringLiteral("ID"));
    Tbl_Taksit_Id.setGenerator(QStringLiteral("GEN_TAKSIT_ID_ID"));
    Tbl_Rapor_Alt.setMaster(&Tbl_Rapor_Ust);

    // The spending and payment lists show times as hours and minutes.
    Ds_Kart_Harcama.setShortTimes(true);
    Ds_Kart_Odeme.setShortTimes(true);
}

TFrm_DataModule::~TFrm_DataModule()
{
    // Closing commits pending work; when that fails at the very end, it is rolled back rather
    // than letting the exception end the program.
    try {
        Database.close();
    } catch (const fb::Error &) {
        Database.forceClose();
    }
}
