#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

class DataConnection;
class Settings;
class TFrm_DataModule_Firma;
struct ConnectionSettings;

// The rules of the login on the registry module: the company list, finding the company and the
// user exactly as typed, checking the password and opening the databases. Codes and names are
// compared here, case-sensitively and character by character, not in SQL, whose collation
// compares by Unicode rules. The login window calls these and shows the outcome.
class Login
{
public:
    struct Credentials
    {
        QString company;
        QString user;
        QString password;
    };
    enum class Result
    {
        NoCompany,     // no company has exactly this code: nothing is shown
        MissingInput,  // an empty user name or password: nothing is shown
        WrongUser,     // no user has exactly this name
        WrongPassword, // the password does not match the user's
        Accepted,      // Tbl_Firmalar is on the company and Tbl_Kullanicilar on the user
    };

    // The company chosen by check(): what opening its database needs.
    struct ChosenCompany
    {
        QString code;
        QString stem;  // DATA_YOL: the file stem of its database
        QString title; // UNVANI
    };

    explicit Login(TFrm_DataModule_Firma &registry);

    // Closes the registry connection, points it at FIRMA.FDB in the data folder (as read from
    // `settings`) and opens it with the settings' connection user. When the folder is not set
    // or the database does not open, throws fb::Error with a sentence naming the database file
    // and the settings file its folder comes from, the engine's text as the detail; the
    // registry keeps that error, so that a later use of it reports the same.
    void openRegistry(const QString &dataFolder, const Settings &settings);
    // Opens Tbl_Firmalar and returns every company code in the order the database gives them.
    QStringList companyCodes();

    // Reads Tbl_Kullanicilar and Tbl_Firmalar again, so that rows added meanwhile count, then
    // finds the first company with the typed code and the first user with the typed name and
    // checks the password against the user's stored hash. A password still stored as typed (an
    // older database) is accepted when equal and replaced by its hash, committed at once.
    Result check(const Credentials &typed);
    // The chosen company, Tbl_Firmalar's current row: its code and DATA_YOL.
    ChosenCompany chosenCompany() const;

    // Closes the company connection, points it at the company's database in the data folder and
    // opens it. When it does not open, throws fb::Error with a sentence naming the company code,
    // the database file and what to check, the engine's text as the detail.
    static void openCompany(DataConnection &company, const QString &dataFolder,
                            const ChosenCompany &chosen, const ConnectionSettings &connection);

private:
    void replaceByHash(const QVariant &userId, const QString &password);

    TFrm_DataModule_Firma &m_registry;
};
