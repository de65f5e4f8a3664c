#pragma once

#include <QString>

class QLabel;
class QWidget;

// The product and its maker as the login window, the about box and the application title name
// them.
namespace Product {

inline QString name()
{
    return QStringLiteral("Pelvora");
}
inline QString version()
{
    return QStringLiteral("1.0.3.3");
}
// The application title.
inline QString applicationTitle()
{
    return QStringLiteral("Tarnel Pelvora 1.0.3.3");
}
// The caption of the login window, with the version it has always shown.
inline QString loginCaption()
{
    return QStringLiteral("Tarnel Yazılım - Pelvora 1.0.3.1");
}
inline QString maker()
{
    return QStringLiteral("Tarnel Yazılım");
}
inline QString makerWeb()
{
    return QStringLiteral("https://www.tarnelyazilim.com.tr");
}
inline QString makerMail()
{
    return QStringLiteral("destek@tarnelyazilim.com.tr");
}

// The maker's web page and e-mail address as labels that open the browser and a new message in
// the mail program when clicked.
QLabel *webLabel(QWidget *parent);
QLabel *mailLabel(QWidget *parent);

} // namespace Product
