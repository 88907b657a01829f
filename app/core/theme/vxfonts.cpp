/*
 * Makes three font families resolvable and sets the application font. install() asks the font
 * database first and loads packaged files only for a family it lacks; create() runs install() on
 * first use from QML, and available() reports the outcome.
 */
#include "vxfonts.h"

#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QQmlEngine>

namespace {

struct FontSource
{
    QString family;
    QString folder;
    QString pattern;
};

void ensureFamily(const FontSource &source)
{
    // Skipping known families keeps repeated install() calls from registering the same files
    // again.
    if (QFontDatabase::hasFamily(source.family)) return;
    const QDir dir(source.folder);
    // A missing folder lists no files, so the family just stays unavailable, without an error.
    for (const QString &file : dir.entryList({source.pattern}, QDir::Files))
        QFontDatabase::addApplicationFont(dir.filePath(file));
}

} // namespace

void VXFonts::install()
{
    const FontSource sources[] = {
        {bodyFamily(), QStringLiteral("/usr/share/fonts/opentype/inter"), QStringLiteral("Inter-*.otf")},
        {monoFamily(), QStringLiteral("/usr/share/fonts/truetype/jetbrains-mono"),
         QStringLiteral("JetBrainsMono-*.ttf")},
        {iconFamily(), QStringLiteral("/usr/share/fonts/truetype/material-design-icons-iconfont"),
         QStringLiteral("MaterialIcons-Regular.ttf")},
    };
    for (const FontSource &source : sources) ensureFamily(source);

    QFont font(bodyFamily());
    font.setPixelSize(14);
    QGuiApplication::setFont(font);
}

bool VXFonts::available()
{
    return QFontDatabase::hasFamily(bodyFamily()) && QFontDatabase::hasFamily(monoFamily()) &&
           QFontDatabase::hasFamily(iconFamily());
}

VXFonts *VXFonts::create(QQmlEngine *engine, QJSEngine *)
{
    // First use from QML: make sure the families resolve even when the root
    // forgot to call install().
    static bool installed = false;
    if (!installed) {
        // The flag is shared by all engines, so a second engine gets its own object but no second
        // install.
        installed = true;
        install();
    }
    return new VXFonts(engine);
}
