/*
 * With no display, MessageBoxW must print "caption: text" to stderr, with U+00E9 as the single
 * byte 0xE9, and return IDOK at once; RTLD_NOLOAD shows that SDL was never loaded.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "platform/windows_ce.h"
#include "tests/support/programs.h"

namespace {

TEST(MessageBoxTest, WithoutDisplayWritesTheLineAndReturnsAtOnceWithoutLoadingSdl) {
    IsolatedSession session;
    ::testing::internal::CaptureStderr();
    int result = MessageBoxW(nullptr, u"install.dat \u00e9", u"file not found", MB_OK);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "file not found: install.dat \xe9\n");
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_NOLOAD), nullptr);
}

}  // namespace
