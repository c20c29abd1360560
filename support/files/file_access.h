// A thin layer over C streams. Names that do not begin with a backslash lie in the program
// folder. Every operation accepts a null handle and then does nothing.
#pragma once

#include <cstdio>

namespace pocketlaunch {

// Open modes: 1 reads an existing file, 2 creates or empties one for writing, any other value
// reads and writes an existing file.
constexpr int kOpenRead = 1;
constexpr int kOpenWrite = 2;
constexpr int kOpenReadWrite = 3;

std::FILE* openFile(const char* name, int mode);
// 1 when a handle was closed, 0 for none.
int closeFile(std::FILE* file);
// Size in bytes, leaving the position where it was; 0 for none.
long fileSize(std::FILE* file);
// Moves to offset from the start.
void seekFile(std::FILE* file, long offset);
// Bytes read or written; 0 when the handle, buffer or count is none or 0.
int readFromFile(std::FILE* file, void* buffer, int count);
int writeToFile(std::FILE* file, const void* buffer, int count);

// Reads the whole file into a new malloc buffer, exactly as large as the file and not
// terminated, stored through buffer (even when the allocation failed); the caller frees it.
// Returns the bytes read: 0 for a missing, unreadable or empty file, and then buffer is left
// as it was.
int readWholeFile(const char* name, unsigned char** buffer);

// Creates or empties the file and writes count bytes. Returns count, or 0 when the data did
// not all reach the file. A null buffer with a count above 0, or a negative count, is refused:
// 0, and the file is left as it was.
int writeWholeFile(const char* name, const void* buffer, int count);

}  // namespace pocketlaunch

#ifndef POCKETLAUNCH_NO_GLOBAL_NAMES
using pocketlaunch::closeFile;
using pocketlaunch::fileSize;
using pocketlaunch::kOpenRead;
using pocketlaunch::kOpenReadWrite;
using pocketlaunch::kOpenWrite;
using pocketlaunch::openFile;
using pocketlaunch::readFromFile;
using pocketlaunch::readWholeFile;
using pocketlaunch::seekFile;
using pocketlaunch::writeToFile;
using pocketlaunch::writeWholeFile;
#endif
