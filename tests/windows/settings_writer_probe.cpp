// Saves one settings file over and over until it is killed: the writer that the kill tests stop
// at random moments. Its argument is the file's name.
#include <string>

#include "support/settings/settings_writer.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    for (int round = 0;; ++round) {
        std::string key = "key" + std::to_string(round % 50);
        setSettingInt(argv[1], "s", key.c_str(), round);
    }
}
