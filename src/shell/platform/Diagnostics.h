#pragma once

namespace kvq::platform {

// The variable a reader sets (to anything but 0) to see what a run would otherwise keep to itself.
inline constexpr char DebugVariable[] = "KVQ_DEBUG";

// Whether the reader asked for diagnostics.
bool diagnosticsRequested();

// Before the application object exists. A normal run prints nothing: the chatter of Qt, the web
// engine and the audio back end is switched off, and only the shell's own warnings (a damaged book,
// with the reason) remain. With the debug variable set, all of it stays on and the shell's own
// debug lines (kvq.*) are added. Variables and rules the reader set explicitly are kept either way.
void setUpDiagnostics();

} // namespace kvq::platform
