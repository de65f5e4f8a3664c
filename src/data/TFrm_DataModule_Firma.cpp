#include "TFrm_DataModule_Firma.h"

#include "fb/Error.h"

TFrm_DataModule_Firma::TFrm_DataModule_Firma(QObject *parent)
    : QObject(parent)
{
    Tbl_Firmalar.setSelectSql({QStringLiteral("SELECT * FROM FIRMA_TANIM")});
    Tbl_Kullanicilar.setSelectSql({QStringLiteral("select * from kullanici")});
    Tbl_Firma_Tanim.setSelectSql({QStringLiteral("SELECT * FROM FIRMA_TANIM")});
    Tbl_Firma_Tanim.setUpdateTable(QStringLiteral("FIRMA_TANIM"));
    Tbl_Firma_Tanim.setKeyField(QStringLiteral("ID"));
    Tbl_Firma_Tanim.setGenerator(QStringLiteral("GEN_FIRMA_TANIM_ID"));
    Tbl_Kullanici.setSelectSql({QStringLiteral("select * from kullanici")});
    Tbl_Kullanici.setUpdateTable(QStringLiteral("KULLANICI"));
    Tbl_Kullanici.setKeyField(QStringLiteral("ID"));
    Tbl_Kullanici.setGenerator(QStringLiteral("GEN_FIRMA_TANIM_ID"));
}

TFrm_DataModule_Firma::~TFrm_DataModule_Firma()
{
    // Closing commits pending work; when that fails at the very end, it is rolled back rather
    // than letting the exception end the program.
    try {
        IBDatabase.close();
    } catch (const fb::Error &) {
        IBDatabase.forceClose();
    }
}
