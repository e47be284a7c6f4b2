/*
 * Leaves conversion to cp1251::FromUtf8; a failed check does not stop the caller.
 */
#include "tests/support/Cp1251Text.h"

#include "model/Cp1251.h"

#include <gtest/gtest.h>

ByteString Cp(std::string_view utf8) {
    ByteString bytes;
    EXPECT_TRUE(cp1251::FromUtf8(utf8, bytes)) << utf8;
    return bytes;
}
