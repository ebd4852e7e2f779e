// Fonts as the notes program names them: "size.Face", with ".Bold" and
// ".Italic" after the face where they apply, at most 30 bytes.
#pragma once

#include <QFont>
#include <QString>

QFont fontFromName(const QString& name);
// The name of a font, or an empty text when the name would not fit.
QString nameOfFont(const QFont& font);
bool validFontName(const QString& name);
