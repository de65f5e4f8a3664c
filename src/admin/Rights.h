#pragma once

#include <QString>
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

    // Whether the current row of `user` (the logged-in user's dataset) grants the right, read
    // at the moment of the call.
    static bool granted(const Dataset &user, Right right);
    // The check that opens a guarded action: true when granted; otherwise shows the refusal
    // message over `parent` and returns false, and the action must do nothing else.
    static bool check(QWidget *parent, const Dataset &user, Right right);
};
