// Test texts are written in UTF-8 source; the model holds Windows-1251 bytes.
#pragma once

#include "model/Template.h"

#include <string_view>

// The Windows-1251 bytes of `utf8`. A text that the code page cannot hold fails
// the running test and comes back empty.
ByteString Cp(std::string_view utf8);
