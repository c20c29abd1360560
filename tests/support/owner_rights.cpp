/*
 * Test helpers that find out by trying which file rights this process holds. OwnerRightsOnly takes
 * the capabilities that bypass permission bits out of the effective set for its lifetime and
 * restores them from the permitted set, and it acts only when the effective user id is 0. Both
 * directions use one capget and capset read-modify-write. The two probes attempt an open or a
 * chown and, when the attempt does not come out as the test needs, return why the test cannot run.
 */
#include "tests/support/owner_rights.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

// Without these three, root is held to read, write, search and owner checks like any file owner.
constexpr unsigned kOverridingRights =
    1u << CAP_DAC_OVERRIDE | 1u << CAP_DAC_READ_SEARCH | 1u << CAP_FOWNER;

bool exchangeEffectiveRights(bool keep) {
    // Version 3 spreads 64 capabilities over two data words, hence the two-element array; pid 0
    // names the calling thread.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    if (syscall(SYS_capget, &header, data) != 0) return false;
    // The overriding rights all lie in the first word; the permitted set keeps them.
    data[0].effective = keep ? data[0].effective | (data[0].permitted & kOverridingRights)
                             : data[0].effective & ~kOverridingRights;
    // Only the effective set changes, so restoring works while the permitted set still holds these
    // bits; false when either call fails.
    return syscall(SYS_capset, &header, data) == 0;
}

}  // namespace

OwnerRightsOnly::OwnerRightsOnly() {
    if (geteuid() == 0) {
        // A failed drop is recorded as a test failure, but the test goes on with root's rights
        // intact.
        EXPECT_TRUE(exchangeEffectiveRights(false));
    }
}

OwnerRightsOnly::~OwnerRightsOnly() {
    if (geteuid() == 0) {
        EXPECT_TRUE(exchangeEffectiveRights(true));
    }
}

std::string refusalMissing(Access access, const std::string& path) {
    // Both tables follow the order of Access: Create, Read, Write.
    const int flags[] = {O_CREAT | O_EXCL | O_WRONLY, O_RDONLY, O_WRONLY};
    const char* what[] = {"creates files in a read-only folder", "reads a file without read right",
                          "writes a file without write right"};
    int index = static_cast<int>(access);
    int file = open(path.c_str(), flags[index] | O_CLOEXEC, 0600);
    // Any failure of open counts as the refusal a test wants.
    if (file < 0) return "";
    close(file);
    // Only Create made the file, so only then is it removed; Read and Write leave the existing
    // file as it was.
    if (access == Access::Create) std::remove(path.c_str());
    return std::string("this process still ") + what[index];
}

std::string givingFilesAwayMissing() {
    std::string probe =
        (std::filesystem::temp_directory_path() / "pocketlaunch-owner-XXXXXX").string();
    // mkstemp rewrites the trailing XXXXXX in place, which is why probe's own buffer is passed.
    int file = mkstemp(probe.data());
    if (file < 0) return "no file to give away could be made";
    close(file);
    int given = chown(probe.c_str(), 4321, 4321);
    // Saved before remove can change errno, so the message names chown's error.
    int error = errno;
    std::remove(probe.c_str());
    if (given == 0) return "";
    return std::string("this process cannot give a file to another user (") + std::strerror(error) +
           "); root can";
}
