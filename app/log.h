// The debug log: timestamped text appended to a file.
#pragma once

#include <cstdio>

extern FILE* logFile;

void LogOpen(const char* path);
void LogPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogClose();
