/*
  Pelvora company registry database (FIRMA.FDB).

  Holds the list of companies and the users shared by all companies.
  The database is created beforehand with the UTF8 default character set
  and SQL dialect 3; this script only adds the objects.
*/

/* Turkish sort order for the columns that lists sort by: "Çiçek" after
   "Cam", "ı" before "i". Equality stays case-sensitive. */
CREATE COLLATION TR_UTF8 FOR UTF8 FROM UNICODE 'LOCALE=tr_TR';

/* One value per new row of FIRMA_TANIM and of KULLANICI. */
CREATE GENERATOR GEN_FIRMA_TANIM_ID;

/* One row per company. Only ID is required: the companies window posts an
   empty row before anything is typed into it. */
CREATE TABLE FIRMA_TANIM (
    ID              INTEGER NOT NULL,
    FIRMA_KODU      VARCHAR(50) COLLATE TR_UTF8,
    UNVANI          VARCHAR(250) COLLATE TR_UTF8,
    ADRES_1         VARCHAR(250),
    ADRES_2         VARCHAR(250),
    POSTA_KODU      VARCHAR(20),
    ILCE            VARCHAR(100),
    IL              VARCHAR(100),
    TELEFON_1       VARCHAR(50),
    TELEFON_2       VARCHAR(50),
    FAKS            VARCHAR(50),
    GSM             VARCHAR(50),
    VERGI_DAIRESI   VARCHAR(100),
    VERGI_NO        VARCHAR(50),
    WEB_ADRESI      VARCHAR(250),
    EMAIL_ADRESI    VARCHAR(250),
    OZEL_ALAN_1     VARCHAR(250),
    OZEL_ALAN_2     VARCHAR(250),
    OZEL_ALAN_3     VARCHAR(250),
    OZEL_ALAN_4     VARCHAR(250),
    -- File stem of the company database (without folder and extension).
    DATA_YOL        VARCHAR(250),
    NOTLAR          BLOB SUB_TYPE TEXT,
    CONSTRAINT PK_FIRMA_TANIM PRIMARY KEY (ID)
);

/* One row per user. SIFRE holds a password hash string; the rights columns
   hold "True" or "False" (or NULL, which denies the right). */
CREATE TABLE KULLANICI (
    ID              INTEGER NOT NULL,
    KULLANICI_ADI   VARCHAR(100) COLLATE TR_UTF8,
    SIFRE           VARCHAR(255),
    EKLE            VARCHAR(10),
    SIL             VARCHAR(10),
    DEGISTIR        VARCHAR(10),
    INCELE          VARCHAR(10),
    YONETICI        VARCHAR(10),
    YAZDIR          VARCHAR(10),
    GONDERIM        VARCHAR(10),
    CONSTRAINT PK_KULLANICI PRIMARY KEY (ID)
);
