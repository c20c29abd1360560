// Rights over files that tests take away or need. Each is found by trying, not read from the
// user id: a test skips only where a right really is there (or missing), and says why.
#pragma once

#include <string>

// While it lives, this process is held to the permission bits of files like their owner, even
// when it runs as root: the capabilities that override them are dropped from the effective set
// (and come back from the permitted set afterwards). Does nothing for an unprivileged process.
class OwnerRightsOnly {
  public:
    OwnerRightsOnly();
    ~OwnerRightsOnly();
    OwnerRightsOnly(const OwnerRightsOnly&) = delete;
    OwnerRightsOnly& operator=(const OwnerRightsOnly&) = delete;
};

// What a test wants this process refused: making a new file, reading or writing one.
enum class Access { Create, Read, Write };

// "" when this process is refused that access to the file at path (for Create, a file made
// there; removed again when it is made); else why a test of the refusal cannot run here.
std::string refusalMissing(Access access, const std::string& path);

// "" when this process can give a file to another user, as root can; else why a test that
// needs that cannot run here.
std::string givingFilesAwayMissing();
