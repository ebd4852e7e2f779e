/*
 * Converts between QFont and the textual font name, in both directions. The first dot ends the
 * size, and style suffixes are peeled off the end in whichever order they come: "10.DejaVu
 * Sans.Bold" gives 10 points, face "DejaVu Sans", bold.
 */
#include "fontname.h"

#include "dragformat.h"

QFont fontFromName(const QString& name)
{
    QFont f;
    int dot = name.indexOf('.');
    // Without a dot, or with nothing before it, the default font is returned.
    if (dot < 1)
        return f;
    QString face = name.mid(dot + 1);
    for (;;) {
        if (face.endsWith(".Bold")) {
            f.setBold(true);
            face.chop(5);
        } else if (face.endsWith(".Italic")) {
            f.setItalic(true);
            face.chop(7);
        } else {
            break;
        }
    }
    f.setFamily(face);
    int points = name.left(dot).toInt();
    if (points > 0)
        f.setPointSize(points);
    return f;
}

QString nameOfFont(const QFont& font)
{
    // A font sized in pixels reports -1 points and is named with size 10.
    int points = font.pointSize() > 0 ? font.pointSize() : 10;
    QString name = QStringLiteral("%1.%2").arg(points).arg(font.family());
    if (font.bold())
        name += ".Bold";
    if (font.italic())
        name += ".Italic";
    return validFontName(name) ? name : QString();
}

bool validFontName(const QString& name)
{
    // The limit counts UTF-8 bytes, so an accented letter takes more than one.
    QByteArray b = name.toUtf8();
    return jotta_drag::validFontName({b.constData(), static_cast<size_t>(b.size())});
}
