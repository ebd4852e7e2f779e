/*
 * Builds the palette's colours and fonts from built-in defaults overlaid with an INI file, and
 * writes them back to it. Loading and saving share no state but the path, and each checks what
 * lies there before QSettings is given it. A bad stored entry is skipped without a message, while
 * a failed save returns a text to show.
 */
#include "palettesettings.h"

#include "fontname.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

namespace {

enum class FileKind { Missing, Regular, Other };

// Looked at without opening it: QSettings would wait for ever in the open of
// a FIFO, before the window ever shows.
FileKind kindOf(const QString& path)
{
    struct stat st {};
    // stat follows symbolic links, so a link to a regular file counts as Regular. A failure other
    // than ENOENT, such as a folder that may not be searched, counts as Other.
    if (stat(QFile::encodeName(path).constData(), &st) != 0)
        return errno == ENOENT ? FileKind::Missing : FileKind::Other;
    return S_ISREG(st.st_mode) ? FileKind::Regular : FileKind::Other;
}

}  // namespace

PaletteContents defaultPalette()
{
    // loadPalette assigns by index up to ColorCount - 1, so this list has to stay full.
    static const char* const colors[ColorCount] = {
        "#ffffff", "#ffffdd", "#ffff80", "#ffd8a8", "#ffc8d8", "#e0d0ff", "#c8e0ff", "#d0f0c0",
        "#e0e0e0", "#fff4d0", "#ffd700", "#ffa040", "#ff8080", "#c080ff", "#80c0ff", "#80e080",
        "#a0a0a0", "#808000", "#a05020", "#e06000", "#d02020", "#802080", "#2050d0", "#208020",
        "#505050", "#000000", "#800000", "#000080", "#008080", "#304050", "#400040", "#405020",
    };
    PaletteContents p;
    for (const char* c : colors)
        p.colors.push_back(QColor(QString::fromLatin1(c)));
    p.fonts = {"8.DejaVu Sans",  "10.DejaVu Sans",      "12.DejaVu Sans", "10.DejaVu Sans.Bold",
               "10.DejaVu Serif", "12.DejaVu Serif.Italic", "10.DejaVu Sans Mono", "16.DejaVu Sans"};
    return p;
}

QString paletteFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/jotta/palette.conf";
}

PaletteContents loadPalette()
{
    PaletteContents p = defaultPalette();
    QString path = paletteFile();
    FileKind kind = kindOf(path);
    if (kind == FileKind::Other)
        std::fprintf(stderr, "jotta-palette: \"%s\" is not a regular file; the default palette is shown\n",
                     qPrintable(path));
    if (kind != FileKind::Regular)
        return p;
    QSettings s(path, QSettings::IniFormat);
    QStringList colors = s.value("Palette/Colors").toStringList();
    for (int i = 0; i < colors.size() && i < ColorCount; ++i) {
        QColor c(colors[i]);
        // "#fff" is a valid QColor too, but its length turns it away and the cell keeps its
        // default.
        if (c.isValid() && colors[i].size() == 7)
            p.colors[i] = c;
    }
    // A stored list replaces the default fonts whole, even when it is empty; a missing key keeps
    // them.
    if (s.contains("Palette/Fonts")) {
        QStringList fonts;
        for (const QString& f : s.value("Palette/Fonts").toStringList())
            if (validFontName(f))
                fonts << f;
        p.fonts = fonts;
    }
    return p;
}

QString savePalette(const PaletteContents& p)
{
    QString path = paletteFile();
    if (!QDir().mkpath(QFileInfo(path).path()))
        return QStringLiteral("Could not create the folder of \"%1\".").arg(path);
    // QSettings reads the file before it writes it.
    if (kindOf(path) == FileKind::Other)
        return QStringLiteral("Could not save the palette: \"%1\" is not a regular file.").arg(path);
    QSettings s(path, QSettings::IniFormat);
    // name() gives "#rrggbb", the form loadPalette accepts; alpha is not kept.
    QStringList colors;
    for (const QColor& c : p.colors)
        colors << c.name();
    s.setValue("Palette/Colors", colors);
    s.setValue("Palette/Fonts", p.fonts);
    s.sync();  // written to a temporary file and renamed into place
    // The status tells of the write only after sync(); left to the destructor, a failure would go
    // unseen.
    if (s.status() != QSettings::NoError)
        return QStringLiteral("Could not save the palette to \"%1\".").arg(path);
    return {};
}
