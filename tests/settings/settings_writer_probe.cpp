// settings_writer_probe FILE SECTION ROUNDS [TRIES]: saves FILE once a round, in round r the key
// "key<r mod 50>" of SECTION set to r, so that a run of up to 50 rounds leaves one key a round.
// A save refused while other writers keep the lock is tried again, as a caller would, up to TRIES
// times (5 unless given). Ends with 0 when every round's save was acknowledged, 1 when one never
// was; the kill tests stop it at random moments of a long run.
#include <cstdlib>
#include <string>

#include "support/settings/settings_writer.h"

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5) return 2;
    long rounds = std::strtol(argv[3], nullptr, 10);
    long allowedTries = argc == 5 ? std::strtol(argv[4], nullptr, 10) : 5;
    for (long round = 0; round < rounds; ++round) {
        std::string key = "key" + std::to_string(round % 50);
        int tries = 0;
        while (setSettingInt(argv[1], argv[2], key.c_str(), static_cast<int>(round)) == 0) {
            if (++tries == allowedTries) return 1;
        }
    }
    return 0;
}
