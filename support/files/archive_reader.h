// Reads an archive from its start through a buffer of its own, so that a walk over its record
// headers costs one read call per buffer rather than one per byte, and passing over a record's
// data costs no seek where the data lies inside the buffer.
#pragma once

#include <cstdio>

namespace pocketlaunch::detail {

class ArchiveReader {
  public:
    explicit ArchiveReader(std::FILE* archive) : archive_(archive) {}
    ArchiveReader(const ArchiveReader&) = delete;
    ArchiveReader& operator=(const ArchiveReader&) = delete;

    // False at the end of the file or on a read error.
    bool readByte(unsigned char* byte) {
        if (at_ == filled_ && !refill()) return false;
        *byte = buffer_[at_++];
        return true;
    }
    // Moves the read position, reading nothing yet.
    void skipTo(long long position);
    long long position() const { return start_ + at_; }
    std::FILE* file() const { return archive_; }
    // Puts the stream where the reading stands, as reading it directly would have left it.
    void leaveStreamHere();

  private:
    bool refill();
    // The one seek of the walk: puts the stream at position unless it stands there already.
    bool moveStreamTo(long long position);

    static constexpr int kCapacity = 16384;
    std::FILE* archive_;
    long long start_ = 0;  // the file position of buffer_[0]
    int filled_ = 0;
    int at_ = 0;
    long long streamAt_ = -1;  // where the stream stands, -1 when not known
    unsigned char buffer_[kCapacity];
};

}  // namespace pocketlaunch::detail
