#pragma once

// clampctl's exit status, documented in its --help and the README.
namespace ExitCode {
constexpr int Ok = 0;
constexpr int DriveFailed = 1; // no answer, a refused request, a garbled reply, a link that cannot open
constexpr int Usage = 2; // the command line is wrong
constexpr int Refused = 3; // a value refused by the parameter table; nothing was written
constexpr int FileError = 4; // a file cannot be read, parsed or written
constexpr int VerifyFailed = 5; // written, but the read-back differs
} // namespace ExitCode
