/*
 * Checks a menu in memory, with no window shown: lookup by position and by command id, deletion
 * when two items share an id, and the neutral answers for a separator or a position outside the
 * menu.
 */
#include "kit/controls/menu.h"

#include <gtest/gtest.h>

namespace {

TEST(Menu, ItemsAreFoundAndDeletedByCommandId) {
    kit::Menu menu;
    menu.appendItem(10, "&Open...");
    menu.appendSeparator();
    menu.appendItem(20, "&1 /home/Ann/caf\xE9.cvp");  // Windows-1252 text survives
    menu.appendItem(20, "&2 second with the same id");

    ASSERT_EQ(menu.itemCount(), 4);
    EXPECT_TRUE(menu.isSeparator(1));
    EXPECT_EQ(menu.itemId(1), -1);
    EXPECT_EQ(menu.itemText(1), "");
    EXPECT_EQ(menu.itemId(2), 20);
    EXPECT_EQ(menu.itemText(2), "&1 /home/Ann/caf\xE9.cvp");
    EXPECT_TRUE(menu.hasItem(10));
    EXPECT_FALSE(menu.hasItem(-1));  // a separator is no command

    // Each call removes one item, so the third finds no 20 left, and 4 items less 2 leave 2.
    EXPECT_TRUE(menu.deleteItem(20));  // the first of the two
    EXPECT_EQ(menu.itemText(2), "&2 second with the same id");
    EXPECT_TRUE(menu.deleteItem(20));
    EXPECT_FALSE(menu.deleteItem(20));
    EXPECT_FALSE(menu.hasItem(20));
    EXPECT_EQ(menu.itemCount(), 2);

    EXPECT_EQ(menu.itemId(7), -1);
    EXPECT_EQ(menu.itemText(-1), "");
    EXPECT_FALSE(menu.isSeparator(7));
}

}  // namespace
