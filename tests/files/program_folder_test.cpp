// The program folder from chosen module names: this program is linked with GetModuleFileNameW
// wrapped (-Wl,--wrap), so a test decides what the system reports.
#include <gtest/gtest.h>

#include <string>

#include "support/files/paths.h"
#include "support/files/text.h"

namespace {

std::string moduleName;

std::string narrowed(const WCHAR* wide) {
    char buffer[512];
    narrowText(wide, buffer);
    return buffer;
}

}  // namespace

// The system's behaviour: the name cut to size - 1 characters, and size returned when cut.
extern "C" DWORD __wrap_GetModuleFileNameW(HMODULE, LPWSTR fileName, DWORD size) {
    // Each byte as one character, as the platform layer gives it.
    std::u16string wide;
    for (unsigned char c : moduleName) wide.push_back(c);
    DWORD length = static_cast<DWORD>(wide.size());
    DWORD copied = length < size ? length : size - 1;
    wide.copy(fileName, copied);
    fileName[copied] = 0;
    return length < size ? length : size;
}

namespace {

#define UTF8_FOLDER "\\Caf\xC3\xA9 \xD0\x98\xE6\xB8\xB8 \xE2\x80\x93"

struct FolderCase {
    std::string module;
    const char* folderW;   // programFolderW
    const char* pathW;     // programFolderPathW("install.dat")
    const char* folder;    // programFolder; nullptr: none
    const char* resolved;  // resolveInProgramFolder("a.dat"); nullptr: none
};

TEST(ProgramFolderFromModuleName, FollowsTheModuleName) {
    const FolderCase cases[] = {
        {"\\Game\\launcher.exe", "\\Game", "\\Game\\install.dat", "\\Game", "\\Game/a.dat"},
        {"launcher.exe", "launcher.exe", "launcher.exe\\install.dat", "", "/a.dat"},
        // A program in the root folder: its files lie there too.
        {"\\launcher", "", "\\install.dat", "", "/a.dat"},
        // The system's bytes of a UTF-8 name (e, Cyrillic, CJK, an en dash) pass unchanged.
        {UTF8_FOLDER "\\launcher", UTF8_FOLDER, UTF8_FOLDER "\\install.dat", UTF8_FOLDER,
         UTF8_FOLDER "/a.dat"},
        // No module name at all: no path is made up.
        {"", "", "", nullptr, nullptr},
        // A module name the 260-character buffer does not hold whole is refused, not cut.
        {"\\" + std::string(258, 'n') + "\\x", "", "", nullptr, nullptr},
    };
    for (const FolderCase& c : cases) {
        moduleName = c.module;
        SCOPED_TRACE(c.module);
        EXPECT_EQ(narrowed(programFolderW()), c.folderW);
        EXPECT_EQ(narrowed(programFolderPathW("install.dat")), c.pathW);
        char folder[kPathCapacity] = "untouched";
        char* result = programFolder(kPathCapacity, folder);
        if (c.folder == nullptr) {
            EXPECT_EQ(result, nullptr);
        } else {
            ASSERT_EQ(result, folder);
            EXPECT_STREQ(folder, c.folder);
        }
        const char* resolved = resolveInProgramFolder("a.dat");
        if (c.resolved == nullptr) {
            EXPECT_EQ(resolved, nullptr);
        } else {
            ASSERT_NE(resolved, nullptr);
            EXPECT_STREQ(resolved, c.resolved);
        }
    }
}

}  // namespace
