#pragma once

#include "DataConnection.h"
#include "DataSource.h"
#include "Dataset.h"

#include <QObject>

// The registry data module: the connection to FIRMA.FDB and the datasets of companies and users.
// Tbl_Kullanicilar's current row is the logged-in user for the whole run.
class TFrm_DataModule_Firma : public QObject
{
    Q_OBJECT

public:
    explicit TFrm_DataModule_Firma(QObject *parent = nullptr);
    ~TFrm_DataModule_Firma() override;

    DataConnection IBDatabase{QStringLiteral("Tarnel_Pelvora_Firma_103"),
                              QStringLiteral("firma kayıt veri tabanı")};

    Dataset Tbl_Firmalar{IBDatabase, QStringLiteral("Tbl_Firmalar"), this};
    DataSource Ds_Firmalar{Tbl_Firmalar, this};
    Dataset Tbl_Kullanicilar{IBDatabase, QStringLiteral("Tbl_Kullanicilar"), this};
    Dataset Tbl_Firma_Tanim{IBDatabase, QStringLiteral("Tbl_Firma_Tanim"), this};
    DataSource Ds_Firma_Tanim{Tbl_Firma_Tanim, this};
    Dataset Tbl_Kullanici{IBDatabase, QStringLiteral("Tbl_Kullanici"), this};
    DataSource Ds_Kullanici{Tbl_Kullanici, this};
};
