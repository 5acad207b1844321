#pragma once

// clampctl's exit status, documented in its --help and the README.
namespace ExitCode {
constexpr int Ok = 0;
constexpr int DriveFailed = 1; // no answer, a refused request, a garbled reply, a link that cannot open
constexpr int Differs = 1; // check / restore --dry-run --exit-code: the drive differs from the file
constexpr int Usage = 2; // the command line is wrong
constexpr int Refused = 3; // refused before anything was written: a value, or a file of another model
constexpr int FileError = 4; // a file (or the output) cannot be read, parsed or written
constexpr int VerifyFailed = 5; // written, but the read-back differs
constexpr int NotVerified = 6; // written, but the read-back failed: nothing is known of what the drive took
// With --units, some units done and others failed: PartlyDone plus the highest
// status of the failed ones (11 = some done, some did not answer).
constexpr int PartlyDone = 10;
constexpr int Interrupted = 130; // SIGINT (128 + signal number for SIGTERM and SIGHUP)
} // namespace ExitCode
