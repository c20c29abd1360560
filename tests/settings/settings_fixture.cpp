/*
 * Gives each settings test its own folder beside the test program and an empty cache, and supplies
 * host-side helpers for it. SetUp empties the cache before it makes the folder, so no slot left by
 * an earlier test is found. TearDown empties the cache again, gives back the rights that tests
 * took away, and then removes the folder. refusalOf and cachedText look past the public calls: one
 * at why a change was refused, the other at the bytes a slot holds.
 */
#include "tests/settings/settings_fixture.h"

#ifndef _WIN32
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>

#include <cstddef>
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
    // symlink_status counts a dangling link as present, and the error_code turns a path that
    // cannot be checked into false rather than an exception.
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
    // The count of bytes written is thrown away; only the failure is returned.
    int written = 0;
    return pocketlaunch::detail::changeSetting(file, section, key, value, &written);
}

std::string cachedText(const char* file) {
    const SettingsSlot* slot = findSettingsSlot(file);
    if (slot == nullptr) return "<not cached>";
    // All size bytes are copied, so text holding zero bytes comes back whole.
    return std::string(reinterpret_cast<const char*>(slot->text),
                       static_cast<std::size_t>(slot->size));
}

void SettingsTest::SetUp() {
    releaseSettingsCache();
    fs::path programFolder = executableFolder();
    std::string prefix = std::string("settings_") +
                         ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_";
    // Names of parameterized tests contain '/', which would otherwise make the prefix a path.
    std::replace(prefix.begin(), prefix.end(), '/', '_');
    std::string created = makeUniqueFolder(programFolder.string(), prefix);
    ASSERT_FALSE(created.empty());
    folder_ = created;
    // Only the last component is kept, because library names are relative to the program folder.
    relative_ = fs::path(created).filename().string();
}

void SettingsTest::TearDown() {
    releaseSettingsCache();
    // An empty folder_ means SetUp failed before making one, so there is nothing to remove.
    if (folder_.empty()) return;
    std::error_code ignored;
#ifndef _WIN32
    // Tests take rights away; give them back so that everything can go.
    fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::add, ignored);
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder_, ignored)) {
        // A folder without write or search rights would stop remove_all from deleting what it
        // holds.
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

std::vector<std::string> SettingsTest::folderEntriesStartingWith(const std::string& prefix) const {
    std::vector<std::string> names = folderEntries();
    std::erase_if(names, [&prefix](const std::string& name) { return !name.starts_with(prefix); });
    return names;
}

#ifndef _WIN32
uid_t unprivilegedUser() {
    const passwd* user = getpwnam("nobody");
    // 65534 is used when the user database has no "nobody" entry.
    return user != nullptr ? user->pw_uid : 65534;
}

int setSettingCutShort(const std::string& file, const char* section, const char* key,
                       const std::string& value) {
    return waitForExit(startChild([&] {
        struct rlimit noCore = {0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        // Killed at the first ftruncate, which only a rewrite in place makes.
        sock_filter filter[] = {
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_ftruncate, 0, 1),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
#ifdef __NR_ftruncate64
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_ftruncate64, 0, 1),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
#endif
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        };
        sock_fprog program = {static_cast<unsigned short>(std::size(filter)), filter};
        // Without no-new-privs, an unprivileged process may not install a seccomp filter.
        if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
            prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
            return kCuttingUnavailable;
        }
        // The child starts with an empty cache, so it loads the file itself before it saves.
        releaseSettingsCache();
        return setSetting(file.c_str(), section, key, value.c_str()) > 0 ? 0 : 1;
    }));
}
#endif  // _WIN32
