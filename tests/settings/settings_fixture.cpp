#include "tests/settings/settings_fixture.h"

#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/settings/settings_writer.h"
#ifndef _WIN32
#include "tests/support/programs.h"
#endif

namespace fs = std::filesystem;

bool hostFileExists(const std::string& path) {
    std::error_code ignored;
    return fs::exists(fs::symlink_status(path, ignored));
}

std::string numberedFile(const char* prefix, int number) {
    std::string file(prefix);
    file += std::to_string(number);
    file += ".ini";
    return file;
}

SettingsFailure refusalOf(const char* file, const char* section, const char* key,
                          const char* value) {
    int written = 0;
    return pocketlaunch::detail::changeSetting(file, section, key, value, &written);
}

std::string cachedText(const char* file) {
    const SettingsSlot* slot = findSettingsSlot(file);
    if (slot == nullptr) return "<not cached>";
    return std::string(reinterpret_cast<const char*>(slot->text),
                       static_cast<std::size_t>(slot->size));
}

void SettingsTest::SetUp() {
    releaseSettingsCache();
    fs::path programFolder = executableFolder();
    std::string prefix = std::string("settings_") +
                         ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_";
    std::replace(prefix.begin(), prefix.end(), '/', '_');
    std::string created = makeUniqueFolder(programFolder.string(), prefix);
    ASSERT_FALSE(created.empty());
    folder_ = created;
    relative_ = fs::path(created).filename().string();
}

void SettingsTest::TearDown() {
    releaseSettingsCache();
    if (folder_.empty()) return;
    std::error_code ignored;
#ifndef _WIN32
    // Tests take rights away; give them back so that everything can go.
    fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::add, ignored);
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder_, ignored)) {
        fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
#endif
    fs::remove_all(folder_, ignored);
}

std::string SettingsTest::fileWith(const std::string& file, const std::string& content) const {
    writeHostFile(path(file), content);
    return name(file);
}

std::vector<std::string> SettingsTest::folderEntries() const {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder_)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

#ifndef _WIN32
int setSettingWithFileLimit(const std::string& file, std::size_t limit, const char* section,
                            const char* key, const std::string& value) {
    return waitForExit(startChild([&] {
        struct rlimit noCore = {0, 0};
        struct rlimit small = {limit, limit};
        setrlimit(RLIMIT_CORE, &noCore);
        setrlimit(RLIMIT_FSIZE, &small);
        releaseSettingsCache();
        return setSetting(file.c_str(), section, key, value.c_str()) > 0 ? 0 : 1;
    }));
}
#endif  // _WIN32
