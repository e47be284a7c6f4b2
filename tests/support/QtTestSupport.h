// What the Qt suites share besides their main: what a widget shows of stored
// bytes, and a person's typing into a widget.
#pragma once

#include "model/Template.h"

#include <QString>
#include <QWidget>

// What a widget shows of Windows-1251 bytes.
QString Shown(std::string_view bytes);

// Types `text` into `widget` as a keyboard would, one key press per character,
// Cyrillic and characters beyond the BMP included (unlike QTest::keyClicks,
// which is limited to Latin-1); "\n" is the Return key.
void TypeText(QWidget* widget, const QString& text);
// Gives `field` the focus with the cursor at the end of its text, as a person
// clicking into it and pressing Ctrl+End.
void FocusEnd(QWidget* field);
