/*
 * The company database's connection and the datasets over its tables, each with its DataSource
 * where one is declared. The constructor gives every dataset its SQL, and its update table, key
 * field and generator where it is edited. It links the per-card datasets to Tbl_Kredi_Karti as
 * their master. Their SQL filters on KART_ID=:ID. The destructor closes the connection, and
 * force-closes it if closing throws fb::Error.
 */
#pragma once

#include "DataConnection.h"
#include "DataSource.h"
#include "Dataset.h"

#include <QObject>

// The company data module: the connection to the open company database and every dataset on
// its tables. Tbl_Kredi_Karti's current row is the selected card; the card-dependent datasets
// are its details and are read again whenever it moves.
class TFrm_DataModule : public QObject
{
    Q_OBJECT

public:
    explicit TFrm_DataModule(QObject *parent = nullptr);
    ~TFrm_DataModule() override;

    // Database must stay declared before every Dataset: each initializer below takes it by
    // reference, and members are built in declaration order, so a later declaration would hand
    // them an unbuilt connection.
    DataConnection Database{QStringLiteral("Tarnel_Pelvora_103"),
                            QStringLiteral("firma veri tabanı")};

    // Tbl_Kredi_Karti reads only cards with aktif=1 and has no update table. Editing goes through
    // Tbl_Kredi_Karti_Kayit, which reads every card.
    Dataset Tbl_Kredi_Karti{Database, QStringLiteral("Tbl_Kredi_Karti"), this};
    DataSource Ds_Kredi_Karti{Tbl_Kredi_Karti, this};
    Dataset Tbl_Kredi_Karti_Kayit{Database, QStringLiteral("Tbl_Kredi_Karti_Kayit"), this};
    DataSource Ds_Kredi_Karti_Kayit{Tbl_Kredi_Karti_Kayit, this};
    Dataset Tbl_Kart_Harcama{Database, QStringLiteral("Tbl_Kart_Harcama"), this};
    DataSource Ds_Kart_Harcama{Tbl_Kart_Harcama, this};
    Dataset Tbl_Kart_Odeme{Database, QStringLiteral("Tbl_Kart_Odeme"), this};
    DataSource Ds_Kart_Odeme{Tbl_Kart_Odeme, this};
    Dataset Tbl_Kart_Hareket{Database, QStringLiteral("Tbl_Kart_Hareket"), this};
    DataSource Ds_Kart_Hareket{Tbl_Kart_Hareket, this};
    Dataset Tbl_Kart_Dagilim{Database, QStringLiteral("Tbl_Kart_Dagilim"), this};
    DataSource Ds_Kart_Dagilim{Tbl_Kart_Dagilim, this};
    Dataset Tbl_Kart_Bakiye{Database, QStringLiteral("Tbl_Kart_Bakiye"), this};
    DataSource Ds_Kart_Bakiye{Tbl_Kart_Bakiye, this};
    Dataset Tbl_Kart_Hesap{Database, QStringLiteral("Tbl_Kart_Hesap"), this};
    DataSource Ds_Kart_Hesap{Tbl_Kart_Hesap, this};
    Dataset Tbl_Kart_Rapor{Database, QStringLiteral("Tbl_Kart_Rapor"), this};
    DataSource Ds_Kart_Rapor{Tbl_Kart_Rapor, this};
    // Tbl_Kart_Hareketleri has no master and lists every active card. Tbl_Harcamalar has the same
    // memory and index ordering but also follows Tbl_Kredi_Karti.
    Dataset Tbl_Kart_Hareketleri{Database, QStringLiteral("Tbl_Kart_Hareketleri"), this};
    DataSource Ds_Kart_Hareketleri{Tbl_Kart_Hareketleri, this};
    Dataset Tbl_Harcamalar{Database, QStringLiteral("Tbl_Harcamalar"), this};
    DataSource Ds_Harcamalar{Tbl_Harcamalar, this};
    Dataset Tbl_Kalan_Taksit{Database, QStringLiteral("Tbl_Kalan_Taksit"), this};
    DataSource Ds_Kalan_Taksit{Tbl_Kalan_Taksit, this};
    Dataset Tbl_Nevi{Database, QStringLiteral("Tbl_Nevi"), this};
    DataSource Ds_Nevi{Tbl_Nevi, this};
    Dataset Tbl_Personel{Database, QStringLiteral("Tbl_Personel"), this};
    DataSource Ds_Personel{Tbl_Personel, this};
    Dataset Tbl_Banka{Database, QStringLiteral("Tbl_Banka"), this};
    DataSource Ds_Banka{Tbl_Banka, this};
    // These three have no DataSource. Tbl_Taksit_Sil and Tbl_Tmp get no SQL in the constructor.
    Dataset Tbl_Taksit_Id{Database, QStringLiteral("Tbl_Taksit_Id"), this};
    Dataset Tbl_Taksit_Sil{Database, QStringLiteral("Tbl_Taksit_Sil"), this};
    Dataset Tbl_Tmp{Database, QStringLiteral("Tbl_Tmp"), this};
    Dataset Tbl_Rapor{Database, QStringLiteral("Tbl_Rapor"), this};
    DataSource Ds_Rapor{Tbl_Rapor, this};
    Dataset Tbl_Rapor_Ust{Database, QStringLiteral("Tbl_Rapor_Ust"), this};
    DataSource Ds_Rapor_Ust{Tbl_Rapor_Ust, this};
    // Tbl_Rapor_Alt is the detail of Tbl_Rapor_Ust rather than of the card.
    Dataset Tbl_Rapor_Alt{Database, QStringLiteral("Tbl_Rapor_Alt"), this};
    DataSource Ds_Rapor_Alt{Tbl_Rapor_Alt, this};
    Dataset Tbl_Rapor_Ozet{Database, QStringLiteral("Tbl_Rapor_Ozet"), this};
    DataSource Ds_Rapor_Ozet{Tbl_Rapor_Ozet, this};
};
