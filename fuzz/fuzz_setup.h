// What both fuzz targets need around the program's code: the platform on
// Qt's offscreen platform, boxes answered without a screen, and a folder of
// their own for the files they hand to the readers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Once per process: platform, message queue, quiet boxes, the folder.
void FuzzSetUp();

// The folder for this process's files (on a memory file system if there is
// one), removed at exit.
const std::string& FuzzFolder();

// Replaces the file at path with the bytes; aborts when it cannot.
void FuzzWriteFile(const std::string& path, const uint8_t* data, size_t size);

// The whole content of the file at path ("" when there is none).
std::string FuzzReadFile(const std::string& path);

// Removes every file in the folder.
void FuzzClearFolder();
