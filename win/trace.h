// A timing trace for the benchmarks in bench/: off unless the environment
// variable TREVALEX_TRACE names a file, to which every module of the
// process (the copier, the scanner library, a scanner source) appends one
// line per event: "<name> <milliseconds since the process started>
// <duration in milliseconds>". Header only, so that any module can use it
// without linking anything.
#pragma once
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <cstdlib>

namespace trace {

// The trace file's name, or nullptr when tracing is off; read once.
inline const char* File() {
  static char path[MAX_PATH] = {};
  static const bool on = [] {
    const DWORD length = GetEnvironmentVariableA("TREVALEX_TRACE", path, MAX_PATH);
    return length > 0 && length < MAX_PATH;
  }();
  return on ? path : nullptr;
}

inline bool On() { return File() != nullptr; }

// Milliseconds since the process was created, or since the moment that
// TREVALEX_TRACE_ORIGIN gives (a system time in 100 ns units, set by a
// launcher just before it starts the process).
inline double Now() {
  static const ULONGLONG created = [] {
    char origin[32] = {};
    const DWORD length = GetEnvironmentVariableA("TREVALEX_TRACE_ORIGIN", origin, sizeof origin);
    if (length > 0 && length < sizeof origin) return std::strtoull(origin, nullptr, 10);
    FILETIME creation, exit, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &creation, &exit, &kernel, &user);
    return (static_cast<ULONGLONG>(creation.dwHighDateTime) << 32) | creation.dwLowDateTime;
  }();
  FILETIME now;
  GetSystemTimePreciseAsFileTime(&now);
  const ULONGLONG ticks = (static_cast<ULONGLONG>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
  return static_cast<double>(static_cast<LONGLONG>(ticks - created)) / 10000.0;
}

// Appends one line; the file stays open for the rest of the process, as
// opening it costs more than the events it times.
inline void Write(const char* name, double at, double duration) {
  const char* path = File();
  if (!path) return;
  static const HANDLE file = CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                         OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  char line[160];
  const int length = std::snprintf(line, sizeof line, "%s %.3f %.3f\r\n", name, at, duration);
  if (length <= 0 || length >= static_cast<int>(sizeof line)) return;
  DWORD written = 0;
  WriteFile(file, line, static_cast<DWORD>(length), &written, nullptr);
}

// A point in time: the event's duration is the time since the process
// started.
inline void Mark(const char* name) {
  if (!On()) return;
  const double now = Now();
  Write(name, now, now);
}

// A figure that is no time (a memory size, a count).
inline void Value(const char* name, double value) {
  if (On()) Write(name, Now(), value);
}

// The most memory the process has held, in KiB.
inline double PeakMemoryKb() {
  PROCESS_MEMORY_COUNTERS counters = {};
  counters.cb = sizeof counters;
  if (!K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0;
  return static_cast<double>(counters.PeakWorkingSetSize) / 1024.0;
}

// The time one scope takes.
class Span {
 public:
  explicit Span(const char* name) : name_(name), start_(On() ? Now() : 0) {}
  ~Span() {
    if (On()) Write(name_, start_, Now() - start_);
  }
  Span(const Span&) = delete;
  Span& operator=(const Span&) = delete;

 private:
  const char* name_;
  double start_;
};

}  // namespace trace
