#include "platform/common/append_read.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using pocketlaunch::detail::appendRead;

// A whole-file read whose text would pass what a string may hold (a file past 2 GiB where
// size_t has 32 bits) fails and keeps what it had, rather than throwing out of the save.
TEST(AppendRead, BytesPastWhatAStringHoldsAreRefused) {
    std::string text = "kept";
    const char more[] = "more";
    EXPECT_FALSE(appendRead(&text, more, text.max_size() - text.size() + 1));
    EXPECT_EQ(text, "kept");
    EXPECT_TRUE(appendRead(&text, more, 4));
    EXPECT_EQ(text, "keptmore");
}

}  // namespace
