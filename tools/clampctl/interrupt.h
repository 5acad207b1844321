#pragma once

// Ctrl-C and kill during a run over drives: the request in flight is finished
// (a half-written setting is worse than one not written), then the run stops
// at the next safe point, reports what was done and exits 128 + the signal.
namespace Interrupt {

// Catches SIGINT, SIGTERM and SIGHUP from now on, unless ignored already;
// blocking requests go on.
void install();
// The signal that asked to stop, 0 while none did.
int requested();

} // namespace Interrupt
