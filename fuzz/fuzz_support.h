// Shared pieces of the fuzz targets: a reader over the fuzzer's bytes, a failure
// that the fuzzer records as a crash, and per-target file names in the program folder.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/host_files.h"

// A broken promise of the code under test: abort, so that the fuzzer keeps the input.
[[noreturn]] inline void fuzzFailure(const char* what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

inline void fuzzCheck(bool holds, const char* what) {
    if (!holds) fuzzFailure(what);
}

// Removes name from the program folder. The host path: the library's own paths are in the
// backslash form, which only its file layer understands.
inline void removeProgramFile(const std::string& name) {
    std::remove((executableFolder() + "/" + name).c_str());
}

// A file name in the program folder that no other target, and no other run of this target,
// uses: parallel fuzzers must not write each other's files. The file goes when the run ends.
inline std::string uniqueFileName(const char* target, const char* suffix) {
    static std::vector<std::string> made;
    std::string name = std::string("fuzz_") + target + "_" + std::to_string(getpid()) + suffix;
    if (made.empty()) {
        std::atexit([] {
            for (const std::string& file : made) removeProgramFile(file);
        });
    }
    made.push_back(name);
    return name;
}

// Takes bytes, numbers and texts from the front of the fuzzer's input; past its end every read
// gives zeros and empty texts.
class FuzzInput {
  public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool empty() const { return at_ >= size_; }
    std::size_t remaining() const { return size_ - at_; }
    const std::uint8_t* here() const { return data_ + at_; }

    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }

    // A number in low..high from the next bytes (as few as the range needs).
    int number(int low, int high) {
        std::uint32_t range = static_cast<std::uint32_t>(high) - static_cast<std::uint32_t>(low);
        std::uint32_t value = 0;
        for (std::uint32_t seen = range; seen != 0; seen >>= 8) value = value << 8 | byte();
        std::uint32_t offset = range == UINT32_MAX ? value : value % (range + 1);
        return static_cast<int>(static_cast<std::uint32_t>(low) + offset);
    }

    // The bytes up to the next zero byte (taken too) or the end, at most limit of them.
    std::string text(std::size_t limit) {
        std::string result;
        while (at_ < size_ && data_[at_] != 0 && result.size() < limit) {
            result.push_back(static_cast<char>(data_[at_++]));
        }
        if (at_ < size_ && data_[at_] == 0) ++at_;
        return result;
    }

    // The next count bytes, or what is left.
    std::string bytes(std::size_t count) {
        std::size_t taken = count < remaining() ? count : remaining();
        std::string result(reinterpret_cast<const char*>(here()), taken);
        at_ += taken;
        return result;
    }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};
