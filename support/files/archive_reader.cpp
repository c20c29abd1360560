/*
 * skipTo stays inside the buffer when it can. refill and leaveStreamHere go through moveStreamTo,
 * which remembers in streamAt_ where the stream stands, so a seek happens only when the stream is
 * not already there.
 */
#include "support/files/archive_reader.h"

#include "platform/files.h"
#include "support/files/file_access.h"

namespace pocketlaunch::detail {

void ArchiveReader::skipTo(long long position) {
    // The buffer's end counts as inside, so a skip to just past the data keeps the buffer and the
    // next readByte refills from there.
    if (position >= start_ && position <= start_ + filled_) {
        at_ = static_cast<int>(position - start_);
    } else {
        start_ = position;
        filled_ = at_ = 0;
    }
}

bool ArchiveReader::moveStreamTo(long long position) {
    if (streamAt_ == position) return true;
    streamAt_ = seekPlatformFile(archive_, position) ? position : -1;
    return streamAt_ == position;
}

bool ArchiveReader::refill() {
    long long wanted = position();
    if (!moveStreamTo(wanted)) return false;
    start_ = wanted;
    at_ = 0;
    filled_ = readFromFile(archive_, buffer_, kCapacity);
    streamAt_ = wanted + filled_;
    return filled_ > 0;
}

void ArchiveReader::leaveStreamHere() {
    moveStreamTo(position());
}

}  // namespace pocketlaunch::detail
