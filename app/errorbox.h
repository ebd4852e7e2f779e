// The program's one error and warning box.
#pragma once

// A modal box with one OK button, the error icon and the caption; the text
// is formatted printf-style and cut to 400 characters.
void ErrorBox(const char* caption, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// The same text on standard error, "jotta: CAPTION: text", where a box would
// hold up what must go on (the end of the program).
void ErrorNote(const char* caption, const char* format, ...) __attribute__((format(printf, 2, 3)));
