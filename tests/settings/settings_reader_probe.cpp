// settings_reader_probe FILE ROUNDS: loads FILE ROUNDS times as the settings store does, under the
// readers' lock. Ends with 1 as soon as a load found the lock held past its bound (it would have
// read the file as it was), 0 when every load got its turn.
#include <cstdlib>

#include "support/files/file_saving.h"
#include "support/settings/settings_store.h"

int main(int argc, char** argv) {
    using namespace pocketlaunch::detail;
    if (argc != 3) return 2;
    long rounds = std::strtol(argv[2], nullptr, 10);
    for (long round = 0; round < rounds; ++round) {
        FileLock lock(argv[1], PlatformLockKind::Readers, platformLockDeadline());
        if (lock.busy()) return 1;
        std::free(readSettingsFileText(argv[1]).text);
    }
    return 0;
}
