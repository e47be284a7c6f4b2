// The two property forms as dialog layouts: every control with its id, kind,
// text and rectangle in dialog units, in layout order. Layout order is the
// tab order over the controls marked as tab stops.
#pragma once

#include <span>

enum class ControlKind {
    Edit,      // single-line, bordered, scrolls horizontally
    RichEdit,  // multi-line plain text with a vertical scroll bar
    CheckBox,
    RadioButton,  // the two of a form are one exclusive pair
    GroupBox,     // caption centred
    Label,        // left-aligned static text
    ResultEdit,   // read-only line, no tab stop
};

inline constexpr int kNoControlId = -1;

struct ControlRow {
    int id;  // kNoControlId for the static controls
    ControlKind kind;
    const char* text;  // UTF-8
    int x, y, w, h;    // dialog units
    bool tabStop;
};

struct FormLayout {
    int id;
    int width, height;  // dialog units
    std::span<const ControlRow> controls;
};

// Every form is laid out for this font; its metrics turn dialog units into pixels.
inline constexpr char kFormFontFamily[] = "MS Sans Serif";
inline constexpr int kFormFontPointSize = 8;
// Where "MS Sans Serif" is missing, a face of its proportions keeps the labels
// inside the widths the forms give them; the common fallback (DejaVu Sans) sets
// Cyrillic about a sixth wider and cuts "табулятор" or "Автор:" short.
inline constexpr char kFormFontStandIn[] = "Liberation Sans";

// nullptr for an id that names no form.
const FormLayout* FindFormLayout(int layoutId);
