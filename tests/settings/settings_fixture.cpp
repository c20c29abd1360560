#include "tests/settings/settings_fixture.h"

#ifndef _WIN32
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/settings/settings_writer.h"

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
pid_t startChild(const std::function<int()>& body) {
    pid_t child = fork();
    if (child == 0) _exit(body());
    return child;
}

int exitStatusOf(pid_t child) {
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int setSettingWithFileLimit(const std::string& file, std::size_t limit, const char* section,
                            const char* key, const std::string& value) {
    return exitStatusOf(startChild([&] {
        struct rlimit noCore = {0, 0};
        struct rlimit small = {limit, limit};
        setrlimit(RLIMIT_CORE, &noCore);
        setrlimit(RLIMIT_FSIZE, &small);
        releaseSettingsCache();
        return setSetting(file.c_str(), section, key, value.c_str()) > 0 ? 0 : 1;
    }));
}

namespace {

constexpr unsigned kOverridingRights =
    1u << CAP_DAC_OVERRIDE | 1u << CAP_DAC_READ_SEARCH | 1u << CAP_FOWNER;

bool exchangeEffectiveRights(bool keep) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    if (syscall(SYS_capget, &header, data) != 0) return false;
    // The overriding rights all lie in the first word; the permitted set keeps them.
    data[0].effective = keep ? data[0].effective | (data[0].permitted & kOverridingRights)
                             : data[0].effective & ~kOverridingRights;
    return syscall(SYS_capset, &header, data) == 0;
}

}  // namespace

OwnerRightsOnly::OwnerRightsOnly() {
    if (geteuid() == 0) {
        EXPECT_TRUE(exchangeEffectiveRights(false));
    }
}

OwnerRightsOnly::~OwnerRightsOnly() {
    if (geteuid() == 0) {
        EXPECT_TRUE(exchangeEffectiveRights(true));
    }
}
#endif  // _WIN32
