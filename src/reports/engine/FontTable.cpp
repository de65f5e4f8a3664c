#include "FontTable.h"

#include <QDebug>
#include <QFile>
#include <QFontDatabase>

namespace Reports::FontTable {

namespace {

constexpr QLatin1String liberationSans("Liberation Sans");
constexpr QLatin1String liberationSerif("Liberation Serif");
constexpr QLatin1String liberationMono("Liberation Mono");
constexpr QLatin1String dejaVuSans("DejaVu Sans");

struct Alias
{
    QLatin1String name;
    QLatin1String family;
};

// Names templates use, each with the family it is laid out with: Liberation for the fonts it
// matches metric for metric, DejaVu Sans for the wider Windows dialog fonts. The families' own
// names, and those of the other metric-compatible families, lead to them too.
constexpr Alias aliases[] = {
    {QLatin1String("Arial"), liberationSans},
    {QLatin1String("Helvetica"), liberationSans},
    {QLatin1String("Sans Serif"), liberationSans},
    {QLatin1String("Sans-Serif"), liberationSans},
    {QLatin1String("Sans"), liberationSans},
    {QLatin1String("Arimo"), liberationSans},
    {liberationSans, liberationSans},
    {QLatin1String("Times New Roman"), liberationSerif},
    {QLatin1String("Times"), liberationSerif},
    {QLatin1String("Serif"), liberationSerif},
    {QLatin1String("Tinos"), liberationSerif},
    {liberationSerif, liberationSerif},
    {QLatin1String("Courier New"), liberationMono},
    {QLatin1String("Courier"), liberationMono},
    {QLatin1String("Monospace"), liberationMono},
    {QLatin1String("Cousine"), liberationMono},
    {liberationMono, liberationMono},
    {QLatin1String("Tahoma"), dejaVuSans},
    {QLatin1String("Verdana"), dejaVuSans},
    {QLatin1String("MS Sans Serif"), dejaVuSans},
    {QLatin1String("Microsoft Sans Serif"), dejaVuSans},
    {dejaVuSans, dejaVuSans},
};

// Templates default to Arial.
constexpr QLatin1String fallback = liberationSans;

// The files of the families above, as fonts-liberation2, fonts-dejavu-core (regular, bold) and
// fonts-dejavu-extra (the obliques) install them.
constexpr const char *files[] = {
    "liberation2/LiberationSans-Regular.ttf",
    "liberation2/LiberationSans-Bold.ttf",
    "liberation2/LiberationSans-Italic.ttf",
    "liberation2/LiberationSans-BoldItalic.ttf",
    "liberation2/LiberationSerif-Regular.ttf",
    "liberation2/LiberationSerif-Bold.ttf",
    "liberation2/LiberationSerif-Italic.ttf",
    "liberation2/LiberationSerif-BoldItalic.ttf",
    "liberation2/LiberationMono-Regular.ttf",
    "liberation2/LiberationMono-Bold.ttf",
    "liberation2/LiberationMono-Italic.ttf",
    "liberation2/LiberationMono-BoldItalic.ttf",
    "dejavu/DejaVuSans.ttf",
    "dejavu/DejaVuSans-Bold.ttf",
    "dejavu/DejaVuSans-Oblique.ttf",
    "dejavu/DejaVuSans-BoldOblique.ttf",
};

} // namespace

QString resolve(const QString &templateFamily)
{
    const QString name = templateFamily.trimmed();
    for (const Alias &alias : aliases)
        if (name.compare(alias.name, Qt::CaseInsensitive) == 0)
            return alias.family;
    return fallback;
}

QStringList families(const QString &templateFamily)
{
    ensureRegistered();
    const QString family = resolve(templateFamily);
    // Without a second family, Qt would ask fontconfig for a character the font lacks, and
    // fontconfig's answer depends on the fonts of the machine.
    if (family == dejaVuSans)
        return {family};
    return {family, dejaVuSans};
}

QString systemFolder()
{
    return QStringLiteral("/usr/share/fonts/truetype");
}

void ensureRegistered(const QString &folder)
{
    static const bool registered = [&folder] {
        const QStringList missing = registerFiles(folder);
        if (!missing.isEmpty())
            qWarning().noquote()
                << QStringLiteral(
                       "Rapor yazı tiplerinin dosyaları bulunamadı: %1. Raporlar bu yazı tipleri "
                       "yerine sistemin seçtikleriyle dizilecek ve başka makinelerdekinden farklı "
                       "görünebilir; fonts-liberation2, fonts-dejavu-core ve fonts-dejavu-extra "
                       "paketlerini kurun.")
                       .arg(missing.join(QLatin1String(", ")));
        return true;
    }();
    Q_UNUSED(registered);
}

QStringList registerFiles(const QString &folder)
{
    // Qt 6.4 reads the system's fonts once, when a font is first looked up. A file registered
    // before that loses to a system font of the same family, foundry and style (an older
    // Liberation, say), which takes its place as the list is read. Registered after it, the
    // file takes the system font's place, and keeps it when Qt reads the list again.
    QFontDatabase::families();
    QStringList missing;
    for (const char *file : files) {
        const QString path = folder + QLatin1Char('/') + QLatin1String(file);
        if (!QFile::exists(path) || QFontDatabase::addApplicationFont(path) < 0)
            missing << path;
    }
    return missing;
}

} // namespace Reports::FontTable
