// A small template for the tree's drag and drop cases: sections "A" (with a
// parameter "A1" under it), "B" and "C", every field its own value.
#pragma once

#include "model/Template.h"

#include <gtest/gtest.h>

inline Template SectionsABC() {
    Template t;
    t.AddInitialSection();
    ItemAddress b = 0, c = 0, a1 = 0;
    bool shifted = false;
    EXPECT_TRUE(t.InsertItem(0, false, ItemKind::Section, b, shifted));
    EXPECT_TRUE(t.InsertItem(b, false, ItemKind::Section, c, shifted));
    EXPECT_TRUE(t.InsertItem(0, true, ItemKind::Parameter, a1, shifted));
    EXPECT_TRUE(t.SetItemProperties(0, "A", "text a", 1, 0, 0));
    EXPECT_TRUE(t.SetItemProperties(b, "B", "text b", 0, 1, 0));
    EXPECT_TRUE(t.SetItemProperties(c, "C", "text c", 1, 0, 1));
    EXPECT_TRUE(t.SetItemProperties(a1, "", "A1", 0, 1, 1));
    return t;
}
