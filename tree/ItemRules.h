// How a tree item shows a template item. The tests are exact: only kind 1 takes
// the name as its label, only kind 0 takes the parameter pictures, so a kind
// byte of any other value (a foreign file) shows its text with section pictures.
#pragma once

#include "model/Template.h"

#include <cstdint>

// Image 0 section, 4 parameter; + 2 for "всех подразделов" (choiceOne 0).
// The selected image is always this index + 1.
constexpr std::uint8_t ImageIndexFor(std::uint8_t kind, std::uint8_t choiceOne) {
    return static_cast<std::uint8_t>((kind == ItemKind::Parameter ? 4 : 0) + (choiceOne == 0 ? 2 : 0));
}

inline const CompactString& LabelOf(const TemplateItem& item) {
    return item.kind == ItemKind::Section ? item.name : item.text;
}
