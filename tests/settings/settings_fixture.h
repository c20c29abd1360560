// The fixture of the settings tests: a fresh folder beside the test program (its program
// folder) for each test, named so that tests running side by side never meet, an empty cache,
// and host-side helpers to look at the files.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#ifndef _WIN32
#include <sys/types.h>
#endif
#include <string>
#include <vector>

#include "support/settings/settings_cache.h"
#include "support/settings/settings_store.h"
#include "tests/support/host_files.h"

bool hostFileExists(const std::string& path);

// prefix, number and ".ini": a file name for each row of a table. (Built by appending, which
// keeps clear of a false -Wrestrict alarm of GCC 12 on "literal" + std::string.)
std::string numberedFile(const char* prefix, int number);

using pocketlaunch::detail::SettingsFailure;

// Why setSetting with these arguments wrote nothing (SettingsFailure::None when it wrote).
SettingsFailure refusalOf(const char* file, const char* section, const char* key,
                          const char* value);

// The cached text of file, or "<not cached>".
std::string cachedText(const char* file);

class SettingsTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // The library name of a file in the test's folder (relative to the program folder).
    std::string name(const std::string& file) const { return relative_ + "/" + file; }
    // Its path on the host.
    std::string path(const std::string& file) const { return folder_ + "/" + file; }
    // Writes content to a new file in the folder and returns its library name.
    std::string fileWith(const std::string& file, const std::string& content) const;
    // The names in the folder, sorted.
    std::vector<std::string> folderEntries() const;
    // Those of them that start with prefix.
    std::vector<std::string> folderEntriesStartingWith(const std::string& prefix) const;
    const std::string& folder() const { return folder_; }

  private:
    std::string relative_;
    std::string folder_;
};

#ifndef _WIN32
// The user id of "nobody", or of any user other than root.
uid_t unprivilegedUser();

// What setSettingCutShort gives where the system cannot stop a save there.
inline constexpr int kCuttingUnavailable = 3;
// setSetting in a child with an empty cache that is killed (SIGSYS, no core) as its save is
// about to cut the file to its new length: a rewrite in place stops with the new text written
// over the old one and its backup beside the file. The child's exit code as waitForExit gives
// it.
int setSettingCutShort(const std::string& file, const char* section, const char* key,
                       const std::string& value);
#endif  // _WIN32
