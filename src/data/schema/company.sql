/*
  Pelvora company database (one per company; Bos_Data/DATA.FDB is the empty
  template that new companies are copied from).

  Holds the cards, spendings, payments, the movement ledger derived from
  them, the instalment counter and the reference lists. The database is
  created beforehand with the UTF8 default character set and SQL dialect 3;
  this script only adds the objects.

  Only ID is NOT NULL: the program posts rows that hold nothing but an ID.
  No foreign keys are declared; the one reference rule the program relies on
  (deleting a card deletes its spendings and payments) is a trigger below.
*/

/* Turkish sort order for the columns that lists sort by: "Çiçek" after
   "Cam", "ı" before "i". Equality stays case-sensitive. */
CREATE COLLATION TR_UTF8 FOR UTF8 FROM UNICODE 'LOCALE=tr_TR';

/* ---------------------------------------------------------------------
   Generators: one value per new row of their table.
   --------------------------------------------------------------------- */
CREATE GENERATOR GEN_KREDI_KARTI_ID;
CREATE GENERATOR GEN_KREDI_KART_HARCAMA_ID;
CREATE GENERATOR GEN_KREDI_KART_ODEME_ID;
CREATE GENERATOR GEN_KREDI_KART_HAREKET_ID;
CREATE GENERATOR GEN_NEVI_ID;
CREATE GENERATOR GEN_PERSONEL_ID;
CREATE GENERATOR GEN_BANKA_ID;
CREATE GENERATOR GEN_TAKSIT_ID_ID;

/* ---------------------------------------------------------------------
   Tables
   --------------------------------------------------------------------- */

/* Credit cards. EK_KART_ID is NULL on a main card and holds the main
   card's ID on a supplementary card. AKTIF = 1 marks an active card. */
CREATE TABLE KREDI_KARTI (
    ID                  INTEGER NOT NULL,
    EK_KART_ID          INTEGER,
    KART_ACIKLAMA       VARCHAR(200) COLLATE TR_UTF8,
    KART_TURU           VARCHAR(100),
    KART_NO             VARCHAR(100),
    HESAP_KESIM_TARIHI  INTEGER,          -- statement cut-off day of the month
    SON_ODEME_TARIHI    INTEGER,          -- due day of the month
    KART_LIMITI         NUMERIC(18,2),
    KART_SAHIBI         VARCHAR(175),
    KART_ADI            VARCHAR(250),
    BANKA_ADI           VARCHAR(250) COLLATE TR_UTF8,
    AKTIF               INTEGER,
    CONSTRAINT PK_KREDI_KARTI PRIMARY KEY (ID)
);

/* Spendings: every spending kind, every instalment row, cancellations
   (negative amounts). TAKSIT_ID > 0 marks a row of an instalment plan. */
CREATE TABLE KREDI_KART_HARCAMA (
    ID                  INTEGER NOT NULL,
    KART_ID             INTEGER,
    ASIL_KART_ID        INTEGER,
    TARIH               DATE,
    SAAT                TIME,
    VALOR               DATE,
    HAREKET_TIPI        VARCHAR(30),
    ACIKLAMA            VARCHAR(500),
    HARCAMA             NUMERIC(18,2),
    NEVI                VARCHAR(250),
    IS_YERI_NO          VARCHAR(25),
    TERMINAL_NO         VARCHAR(25),
    ONAY_NO             VARCHAR(25),
    KALAN_BORC_TAKSIT   VARCHAR(100),
    TAKSIT_ID           INTEGER,
    PERSONEL_ID         INTEGER,
    EKLEYEN             VARCHAR(100),
    EKLEME_TARIH        TIMESTAMP,
    DUZENLEYEN          VARCHAR(100),
    DUZENLEME_TARIH     TIMESTAMP,
    CONSTRAINT PK_KREDI_KART_HARCAMA PRIMARY KEY (ID)
);

/* Payments. KART_ADI, KART_NO and KART_SAHIBI describe the card the
   payment was made from, as typed. */
CREATE TABLE KREDI_KART_ODEME (
    ID                  INTEGER NOT NULL,
    KART_ID             INTEGER,
    ASIL_KART_ID        INTEGER,
    TARIH               DATE,
    HAREKET_TIPI        VARCHAR(30),
    ACIKLAMA            VARCHAR(500),
    ODEME               NUMERIC(18,2),
    KART_ADI            VARCHAR(250),
    KART_NO             VARCHAR(100),
    KART_SAHIBI         VARCHAR(175),
    PERSONEL_ID         INTEGER,
    BANKA_ID            INTEGER,
    EKLEYEN             VARCHAR(100),
    EKLEME_TARIH        TIMESTAMP,
    DUZENLEYEN          VARCHAR(100),
    DUZENLEME_TARIH     TIMESTAMP,
    CONSTRAINT PK_KREDI_KART_ODEME PRIMARY KEY (ID)
);

/* Movement ledger: one row per spending and one per payment, kept by the
   triggers below; the program only reads it. Exactly one of HARCAMA and
   ODEME carries the amount, the other holds 0. */
CREATE TABLE KREDI_KART_HAREKET (
    ID                  INTEGER NOT NULL,
    TARIH               DATE,
    AY                  INTEGER,
    YIL                 INTEGER,
    HAREKET_TIPI        VARCHAR(30),
    ACIKLAMA            VARCHAR(500),
    KART_ID             INTEGER,
    ASIL_KART_ID        INTEGER,
    NEVI                VARCHAR(250),
    KALAN_BORC_TAKSIT   VARCHAR(100),
    HARCAMA_ID          INTEGER,
    ODEME_ID            INTEGER,
    HARCAMA             NUMERIC(18,2),
    ODEME               NUMERIC(18,2),
    BANKA_ID            INTEGER,
    PERSONEL_ID         INTEGER,
    CONSTRAINT PK_KREDI_KART_HAREKET PRIMARY KEY (ID)
);

/* Instalment counter: one row; TAKSIT_NO is the plan number the next
   instalment plan receives. */
CREATE TABLE TAKSIT_ID (
    ID                  INTEGER NOT NULL,
    TAKSIT_NO           INTEGER,
    CONSTRAINT PK_TAKSIT_ID PRIMARY KEY (ID)
);

/* Spending categories; spendings keep a copy of the NEVI text. */
CREATE TABLE NEVI (
    ID                  INTEGER NOT NULL,
    NEVI                VARCHAR(250) COLLATE TR_UTF8,
    CONSTRAINT PK_NEVI PRIMARY KEY (ID)
);

/* Staff members who use the cards. */
CREATE TABLE PERSONEL (
    ID                  INTEGER NOT NULL,
    PERSONEL_ADI        VARCHAR(250) COLLATE TR_UTF8,
    PERSONEL_TEL        VARCHAR(50),
    CONSTRAINT PK_PERSONEL PRIMARY KEY (ID)
);

/* Bank accounts that payments are made from. */
CREATE TABLE BANKA (
    ID                  INTEGER NOT NULL,
    BANKA_ADI           VARCHAR(250) COLLATE TR_UTF8,
    BANKA_SUBE          VARCHAR(250),
    HESAP_NO            VARCHAR(100),
    CONSTRAINT PK_BANKA PRIMARY KEY (ID)
);

/* ---------------------------------------------------------------------
   Indexes on the columns that lists, statements and the triggers filter by.
   --------------------------------------------------------------------- */
CREATE INDEX IX_KART_EK_KART_ID ON KREDI_KARTI (EK_KART_ID);

CREATE INDEX IX_HARCAMA_KART_ID ON KREDI_KART_HARCAMA (KART_ID);
CREATE INDEX IX_HARCAMA_ASIL_KART_ID ON KREDI_KART_HARCAMA (ASIL_KART_ID);
CREATE INDEX IX_HARCAMA_TARIH ON KREDI_KART_HARCAMA (TARIH);
CREATE INDEX IX_HARCAMA_VALOR ON KREDI_KART_HARCAMA (VALOR);
CREATE INDEX IX_HARCAMA_TAKSIT_ID ON KREDI_KART_HARCAMA (TAKSIT_ID);

CREATE INDEX IX_ODEME_KART_ID ON KREDI_KART_ODEME (KART_ID);
CREATE INDEX IX_ODEME_ASIL_KART_ID ON KREDI_KART_ODEME (ASIL_KART_ID);
CREATE INDEX IX_ODEME_TARIH ON KREDI_KART_ODEME (TARIH);

CREATE INDEX IX_HAREKET_KART_ID ON KREDI_KART_HAREKET (KART_ID);
CREATE INDEX IX_HAREKET_ASIL_KART_ID ON KREDI_KART_HAREKET (ASIL_KART_ID);
CREATE INDEX IX_HAREKET_TARIH ON KREDI_KART_HAREKET (TARIH);
-- The movement triggers find a source row's movement by these two.
CREATE INDEX IX_HAREKET_HARCAMA_ID ON KREDI_KART_HAREKET (HARCAMA_ID);
CREATE INDEX IX_HAREKET_ODEME_ID ON KREDI_KART_HAREKET (ODEME_ID);
-- The all-cards lists read their rows in their order straight from these two, with no sort.
CREATE INDEX IX_HAREKET_KART_TARIH ON KREDI_KART_HAREKET (KART_ID, TARIH);
CREATE INDEX IX_HARCAMA_KART_TARIH ON KREDI_KART_HARCAMA (KART_ID, TARIH, ID);

/* ---------------------------------------------------------------------
   Triggers
   --------------------------------------------------------------------- */
SET TERM ^ ;

/* Movement IDs come from their own generator, so they grow in the order
   the movements are created. */
CREATE TRIGGER TRG_HAREKET_BI FOR KREDI_KART_HAREKET
ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
    IF (NEW.ID IS NULL) THEN
        NEW.ID = GEN_ID(GEN_KREDI_KART_HAREKET_ID, 1);
END^

/* A new spending gets its movement. The movement is dated by the value
   date; a spending without one (an import may leave it empty) falls back
   to its transaction date so that it still lands in a statement period.
   An empty amount is carried as 0 so balances can subtract row by row. */
CREATE TRIGGER TRG_HARCAMA_AI FOR KREDI_KART_HARCAMA
ACTIVE AFTER INSERT POSITION 0
AS
DECLARE VARIABLE HAREKET_TARIHI DATE;
BEGIN
    HAREKET_TARIHI = COALESCE(NEW.VALOR, NEW.TARIH);
    INSERT INTO KREDI_KART_HAREKET (
        TARIH, AY, YIL, HAREKET_TIPI, ACIKLAMA, KART_ID, ASIL_KART_ID,
        NEVI, KALAN_BORC_TAKSIT, HARCAMA_ID, ODEME_ID, HARCAMA, ODEME,
        BANKA_ID, PERSONEL_ID)
    VALUES (
        :HAREKET_TARIHI,
        EXTRACT(MONTH FROM :HAREKET_TARIHI), EXTRACT(YEAR FROM :HAREKET_TARIHI),
        NEW.HAREKET_TIPI, NEW.ACIKLAMA, NEW.KART_ID, NEW.ASIL_KART_ID,
        NEW.NEVI, NEW.KALAN_BORC_TAKSIT, NEW.ID, NULL,
        COALESCE(NEW.HARCAMA, 0), 0,
        NULL, NEW.PERSONEL_ID);
END^

/* A changed spending changes its movement; a movement that has gone
   missing is created again, so there is always exactly one. */
CREATE TRIGGER TRG_HARCAMA_AU FOR KREDI_KART_HARCAMA
ACTIVE AFTER UPDATE POSITION 0
AS
DECLARE VARIABLE HAREKET_TARIHI DATE;
BEGIN
    HAREKET_TARIHI = COALESCE(NEW.VALOR, NEW.TARIH);
    UPDATE KREDI_KART_HAREKET SET
        TARIH = :HAREKET_TARIHI,
        AY = EXTRACT(MONTH FROM :HAREKET_TARIHI),
        YIL = EXTRACT(YEAR FROM :HAREKET_TARIHI),
        HAREKET_TIPI = NEW.HAREKET_TIPI,
        ACIKLAMA = NEW.ACIKLAMA,
        KART_ID = NEW.KART_ID,
        ASIL_KART_ID = NEW.ASIL_KART_ID,
        NEVI = NEW.NEVI,
        KALAN_BORC_TAKSIT = NEW.KALAN_BORC_TAKSIT,
        HARCAMA_ID = NEW.ID,
        ODEME_ID = NULL,
        HARCAMA = COALESCE(NEW.HARCAMA, 0),
        ODEME = 0,
        BANKA_ID = NULL,
        PERSONEL_ID = NEW.PERSONEL_ID
    WHERE HARCAMA_ID = OLD.ID;

    IF (ROW_COUNT = 0) THEN
        INSERT INTO KREDI_KART_HAREKET (
            TARIH, AY, YIL, HAREKET_TIPI, ACIKLAMA, KART_ID, ASIL_KART_ID,
            NEVI, KALAN_BORC_TAKSIT, HARCAMA_ID, ODEME_ID, HARCAMA, ODEME,
            BANKA_ID, PERSONEL_ID)
        VALUES (
            :HAREKET_TARIHI,
        EXTRACT(MONTH FROM :HAREKET_TARIHI), EXTRACT(YEAR FROM :HAREKET_TARIHI),
            NEW.HAREKET_TIPI, NEW.ACIKLAMA, NEW.KART_ID, NEW.ASIL_KART_ID,
            NEW.NEVI, NEW.KALAN_BORC_TAKSIT, NEW.ID, NULL,
            COALESCE(NEW.HARCAMA, 0), 0,
            NULL, NEW.PERSONEL_ID);
END^

/* A deleted spending takes its movement with it. */
CREATE TRIGGER TRG_HARCAMA_AD FOR KREDI_KART_HARCAMA
ACTIVE AFTER DELETE POSITION 0
AS
BEGIN
    DELETE FROM KREDI_KART_HAREKET WHERE HARCAMA_ID = OLD.ID;
END^

/* A new payment gets its movement, dated by the payment date. An empty
   amount is carried as 0. */
CREATE TRIGGER TRG_ODEME_AI FOR KREDI_KART_ODEME
ACTIVE AFTER INSERT POSITION 0
AS
BEGIN
    INSERT INTO KREDI_KART_HAREKET (
        TARIH, AY, YIL, HAREKET_TIPI, ACIKLAMA, KART_ID, ASIL_KART_ID,
        NEVI, KALAN_BORC_TAKSIT, HARCAMA_ID, ODEME_ID, HARCAMA, ODEME,
        BANKA_ID, PERSONEL_ID)
    VALUES (
        NEW.TARIH, EXTRACT(MONTH FROM NEW.TARIH), EXTRACT(YEAR FROM NEW.TARIH),
        NEW.HAREKET_TIPI, NEW.ACIKLAMA, NEW.KART_ID, NEW.ASIL_KART_ID,
        NULL, NULL, NULL, NEW.ID,
        0, COALESCE(NEW.ODEME, 0),
        NEW.BANKA_ID, NEW.PERSONEL_ID);
END^

/* A changed payment changes its movement; a missing one is created again. */
CREATE TRIGGER TRG_ODEME_AU FOR KREDI_KART_ODEME
ACTIVE AFTER UPDATE POSITION 0
AS
BEGIN
    UPDATE KREDI_KART_HAREKET SET
        TARIH = NEW.TARIH,
        AY = EXTRACT(MONTH FROM NEW.TARIH),
        YIL = EXTRACT(YEAR FROM NEW.TARIH),
        HAREKET_TIPI = NEW.HAREKET_TIPI,
        ACIKLAMA = NEW.ACIKLAMA,
        KART_ID = NEW.KART_ID,
        ASIL_KART_ID = NEW.ASIL_KART_ID,
        NEVI = NULL,
        KALAN_BORC_TAKSIT = NULL,
        HARCAMA_ID = NULL,
        ODEME_ID = NEW.ID,
        HARCAMA = 0,
        ODEME = COALESCE(NEW.ODEME, 0),
        BANKA_ID = NEW.BANKA_ID,
        PERSONEL_ID = NEW.PERSONEL_ID
    WHERE ODEME_ID = OLD.ID;

    IF (ROW_COUNT = 0) THEN
        INSERT INTO KREDI_KART_HAREKET (
            TARIH, AY, YIL, HAREKET_TIPI, ACIKLAMA, KART_ID, ASIL_KART_ID,
            NEVI, KALAN_BORC_TAKSIT, HARCAMA_ID, ODEME_ID, HARCAMA, ODEME,
            BANKA_ID, PERSONEL_ID)
        VALUES (
            NEW.TARIH,
            EXTRACT(MONTH FROM NEW.TARIH), EXTRACT(YEAR FROM NEW.TARIH),
            NEW.HAREKET_TIPI, NEW.ACIKLAMA, NEW.KART_ID, NEW.ASIL_KART_ID,
            NULL, NULL, NULL, NEW.ID,
            0, COALESCE(NEW.ODEME, 0),
            NEW.BANKA_ID, NEW.PERSONEL_ID);
END^

/* A deleted payment takes its movement with it. */
CREATE TRIGGER TRG_ODEME_AD FOR KREDI_KART_ODEME
ACTIVE AFTER DELETE POSITION 0
AS
BEGIN
    DELETE FROM KREDI_KART_HAREKET WHERE ODEME_ID = OLD.ID;
END^

/* Deleting a card deletes its spendings and payments; their own triggers
   remove the movements. Rows of other cards, also of the card's
   supplementary cards, are left alone. */
CREATE TRIGGER TRG_KREDI_KARTI_AD FOR KREDI_KARTI
ACTIVE AFTER DELETE POSITION 0
AS
BEGIN
    DELETE FROM KREDI_KART_HARCAMA WHERE KART_ID = OLD.ID;
    DELETE FROM KREDI_KART_ODEME WHERE KART_ID = OLD.ID;
END^

/* ---------------------------------------------------------------------
   SP_TAKSIT_AYLIK: the yearly instalment view.
   One row per active card, in the order of KART_ACIKLAMA:
     AY1..AY12   instalment spendings (TAKSIT_ID > 0) of the card whose
                 value date falls in that month of the year; 0 when none
     TOPLAM      the year's sum of AY1..AY12
     LIMIT       the card limit (0 when empty)
     ACIK_LIMIT  the limit minus the card's debt over all its movements
     ORAN        TOPLAM as a percentage of LIMIT, 0 without a limit

   Each sum is taken in one pass for all cards rather than once per card:
   the month sums read only the year's spendings (VALOR index), the debts
   read the ledger once. Every active card enters both sums with a zero
   row, so a card without spendings or movements still gets its row.
   --------------------------------------------------------------------- */
CREATE PROCEDURE SP_TAKSIT_AYLIK (YIL INTEGER)
RETURNS (
    KART_ID         INTEGER,
    KART_ACIKLAMA   TYPE OF COLUMN KREDI_KARTI.KART_ACIKLAMA,
    KESIM           INTEGER,
    ODEME           INTEGER,
    AY1             NUMERIC(18,2),
    AY2             NUMERIC(18,2),
    AY3             NUMERIC(18,2),
    AY4             NUMERIC(18,2),
    AY5             NUMERIC(18,2),
    AY6             NUMERIC(18,2),
    AY7             NUMERIC(18,2),
    AY8             NUMERIC(18,2),
    AY9             NUMERIC(18,2),
    AY10            NUMERIC(18,2),
    AY11            NUMERIC(18,2),
    AY12            NUMERIC(18,2),
    TOPLAM          NUMERIC(18,2),
    "LIMIT"         NUMERIC(18,2),
    ACIK_LIMIT      NUMERIC(18,2),
    ORAN            NUMERIC(18,2))
AS
DECLARE VARIABLE YIL_BASI DATE;
DECLARE VARIABLE SONRAKI_YIL_BASI DATE;
DECLARE VARIABLE BORC NUMERIC(18,2);
BEGIN
    -- The year as a half-open date range, so the VALOR index can be used.
    YIL_BASI = DATEADD(YEAR, :YIL - 2000, DATE '2000-01-01');
    SONRAKI_YIL_BASI = DATEADD(YEAR, 1, :YIL_BASI);

    FOR SELECT K.ID, K.KART_ACIKLAMA, K.HESAP_KESIM_TARIHI, K.SON_ODEME_TARIHI,
               COALESCE(K.KART_LIMITI, 0),
               T.AY1, T.AY2, T.AY3, T.AY4, T.AY5, T.AY6,
               T.AY7, T.AY8, T.AY9, T.AY10, T.AY11, T.AY12,
               D.BORC
          FROM KREDI_KARTI K
          -- Instalments of the year per card and month.
          JOIN (SELECT X.KART_ID,
                       SUM(IIF(X.AY = 1, X.TUTAR, 0)) AS AY1,
                       SUM(IIF(X.AY = 2, X.TUTAR, 0)) AS AY2,
                       SUM(IIF(X.AY = 3, X.TUTAR, 0)) AS AY3,
                       SUM(IIF(X.AY = 4, X.TUTAR, 0)) AS AY4,
                       SUM(IIF(X.AY = 5, X.TUTAR, 0)) AS AY5,
                       SUM(IIF(X.AY = 6, X.TUTAR, 0)) AS AY6,
                       SUM(IIF(X.AY = 7, X.TUTAR, 0)) AS AY7,
                       SUM(IIF(X.AY = 8, X.TUTAR, 0)) AS AY8,
                       SUM(IIF(X.AY = 9, X.TUTAR, 0)) AS AY9,
                       SUM(IIF(X.AY = 10, X.TUTAR, 0)) AS AY10,
                       SUM(IIF(X.AY = 11, X.TUTAR, 0)) AS AY11,
                       SUM(IIF(X.AY = 12, X.TUTAR, 0)) AS AY12
                  FROM (SELECT C.ID AS KART_ID, 0 AS AY,
                               CAST(0 AS NUMERIC(18,2)) AS TUTAR
                          FROM KREDI_KARTI C
                         WHERE C.AKTIF = 1
                        UNION ALL
                        SELECT H.KART_ID, EXTRACT(MONTH FROM H.VALOR), H.HARCAMA
                          FROM KREDI_KART_HARCAMA H
                         WHERE H.VALOR >= :YIL_BASI
                           AND H.VALOR < :SONRAKI_YIL_BASI
                           AND H.TAKSIT_ID > 0) X
                 GROUP BY X.KART_ID) T ON T.KART_ID = K.ID
          -- Current debt per card over all its movements.
          JOIN (SELECT X.KART_ID, SUM(X.TUTAR) AS BORC
                  FROM (SELECT C.ID AS KART_ID, CAST(0 AS NUMERIC(18,2)) AS TUTAR
                          FROM KREDI_KARTI C
                         WHERE C.AKTIF = 1
                        UNION ALL
                        SELECT M.KART_ID, COALESCE(M.HARCAMA, 0) - COALESCE(M.ODEME, 0)
                          FROM KREDI_KART_HAREKET M) X
                 GROUP BY X.KART_ID) D ON D.KART_ID = K.ID
         WHERE K.AKTIF = 1
         ORDER BY K.KART_ACIKLAMA, K.ID
          INTO :KART_ID, :KART_ACIKLAMA, :KESIM, :ODEME, :"LIMIT",
               :AY1, :AY2, :AY3, :AY4, :AY5, :AY6,
               :AY7, :AY8, :AY9, :AY10, :AY11, :AY12,
               :BORC
    DO
    BEGIN
        TOPLAM = AY1 + AY2 + AY3 + AY4 + AY5 + AY6
               + AY7 + AY8 + AY9 + AY10 + AY11 + AY12;
        ACIK_LIMIT = "LIMIT" - BORC;
        IF ("LIMIT" = 0) THEN
            ORAN = 0;
        ELSE
            ORAN = ROUND(TOPLAM * 100 / "LIMIT", 2);
        SUSPEND;
    END
END^

SET TERM ; ^

/* ---------------------------------------------------------------------
   Initial content: the instalment counter row. Plan numbers start at 1,
   because 0 does not mark an instalment.
   --------------------------------------------------------------------- */
INSERT INTO TAKSIT_ID (ID, TAKSIT_NO) VALUES (GEN_ID(GEN_TAKSIT_ID_ID, 1), 1);
