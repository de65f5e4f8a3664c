/*
 * Builds clickable labels. linkLabel wraps an escaped target and text in an anchor and opens it
 * with the desktop's default handler when clicked. webLabel shows only the page's host name;
 * mailLabel builds a mailto: link.
 */
#include "Product.h"

#include <QDesktopServices>
#include <QLabel>
#include <QUrl>

namespace {

QLabel *linkLabel(const QString &target, const QString &text, QWidget *parent)
{
    // Both parts are HTML-escaped so quotes or ampersands cannot break the anchor markup.
    auto *label = new QLabel(
        QStringLiteral("<a href=\"%1\">%2</a>").arg(target.toHtmlEscaped(), text.toHtmlEscaped()),
        parent);
    label->setTextFormat(Qt::RichText);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    QObject::connect(label, &QLabel::linkActivated, label,
                     [](const QString &link) { QDesktopServices::openUrl(QUrl(link)); });
    return label;
}

} // namespace

QLabel *Product::webLabel(QWidget *parent)
{
    return linkLabel(makerWeb(), QUrl(makerWeb()).host(), parent);
}

QLabel *Product::mailLabel(QWidget *parent)
{
    return linkLabel(QStringLiteral("mailto:") + makerMail(), makerMail(), parent);
}
