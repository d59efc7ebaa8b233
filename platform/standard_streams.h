// The program's standard input as a whole text, for the forms that read the
// source from it (the result goes out through WriteAll, descriptor_io.h).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace quorlin {

// One read of standard input into buffer, waiting while it has nothing yet:
// `count` gets the bytes read, 0 at its end. False, with errno in error,
// when the read fails.
bool ReadStandardInputOnce(char* buffer, size_t size, size_t& count, int& error);

// Copies the rest of standard input to descriptor `to`, as it comes. False,
// with errno in error, when a read or a write fails.
bool CopyStandardInput(int to, int& error);

// What one wait for standard input brought: bytes, its end, nothing within
// the time, or a failure (errno in error).
enum class InputWait : uint8_t { Bytes, End, Quiet, Failed };
// Reads what standard input has, waiting up to timeoutMs for it (-1: as
// long as it takes); `count` gets the bytes read.
InputWait ReadStandardInputFor(int timeoutMs, char* buffer, size_t size, size_t& count, int& error);

}  // namespace quorlin
