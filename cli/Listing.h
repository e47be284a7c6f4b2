// The human-readable listing of `talver-tool dump`: the information strings,
// then one line an item, indented two spaces a level (beyond 64 levels the
// indentation stays and "[depth] " says the level), in tree order:
//   author: "abc"
//   section "Новый раздел" text="" choiceOne=1 newLine=0 tab=0
//     parameter "Новый параметр" text="Новый параметр" choiceOne=1 newLine=0 tab=0
//     kind=7 "text" name="Имя" text="text" choiceOne=1 newLine=0 tab=0
// The quoted label is what the editor's tree shows: the name of a section,
// the text of anything else. An item that is not a section shows its name as
// name="..." after the label when the name is not empty: the tree hides it, the
// file keeps it. An unusual kind is written as kind=N.
#pragma once

#include "model/Template.h"

#include <string>
#include <string_view>

// UTF-8 in double quotes. Quotes, backslashes and control characters (C0, DEL
// and C1, which 0x98 decodes to) are escaped, so one item stays one line and
// nothing invisible reaches the terminal.
std::string QuoteForListing(std::string_view windows1251);

std::string TemplateListing(const Template& tmpl);
