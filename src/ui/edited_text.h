#pragma once
// Texts the user sees and edits in the grid and the boxes.
//
// A text from a file may hold bytes that are not UTF-8 (a Windows code page). Each such byte is
// shown as a mark of its own, a lone low surrogate U+DC80..U+DCFF, which no valid UTF-8 gives,
// and the mark turns back into that byte; so an edit elsewhere keeps the bytes, and deleting a
// mark deletes its byte alone. Valid UTF-8 comes and goes as qs() and bytes() give it, except
// that a leading byte order mark is kept. qs() and bytes() stay for the program's messages.
#include <QString>
#include <string>
#include <string_view>

QString editableText(std::string_view bytes);
// A lone surrogate that is no mark (below U+DC80, or a high one) has no byte of its own and
// becomes U+FFFD (toUtf8 would write "?", which would pass for a typed character).
std::string editedBytes(const QString& text);

// The control characters the grid's XML file cannot hold: those below 32 but tab, LF and CR
// (and NUL, at which a cell would end). The user's edits turn them into blanks: a word
// processor's manual line break, code 11, is pasted with its text. Line breaks are left to
// each box.
bool isBlankedControl(QChar c);
// Blanks them in text; true when there were any.
bool blankControls(QString& text);
// Blanks them only where an edit changed `before` into `after`; the edit ends at the cursor
// (as typing and pasting leave it) when the rest of `after` is the end of `before`. Controls
// that `before` held stay. True when it blanked any.
bool blankInsertedControls(const QString& before, QString& after, qsizetype cursor);
