/*
 * A recorder shared by the test archiver libraries: each entry body appends a Call to one
 * process-wide State and answers from values the test scripted earlier. A test calls Reset,
 * scripts results, reports, progress and a probe path, lets the code under test run, then reads
 * Calls or CallsOf. Command does the most work. It records the call, notes whether the probe path
 * exists, and sends progress messages to the window that SetOwner registered. It then copies any
 * scripted report into the caller's buffer and returns ARCERR_USER_CANCEL or the scripted result.
 * Progress only reaches a window after SetOwner has run for that library and before KillOwner.
 */
#include "ArcRecorder.h"

#include <cstring>
#include <map>
#include <utility>

namespace arctest {

namespace {

// One instance holds all scripted answers and the call log. results and reports are keyed by
// (library, entry). progressCount is used only while steps is empty.
struct State {
  std::vector<Call> calls;
  std::map<std::pair<std::string, std::string>, intptr_t> results;
  std::map<std::pair<std::string, std::string>, std::string> reports;
  std::map<std::string, HWND> owners;  // per library
  int progressCount = 3;
  std::vector<ProgressStep> steps;
  std::function<void(int)> stepHook;
  std::string probePath;
};

// A function-local static, built on first use and never destroyed before exit. Reset replaces its
// contents rather than the object.
State& S() {
  static State state;
  return state;
}

// Unscripted pairs get the fallback each entry passes in, such as -1 for FindFirst and FindNext,
// or 1 for the owner calls.
intptr_t ResultOf(const char* library, const char* entry, intptr_t fallback) {
  auto it = S().results.find({library, entry});
  return it == S().results.end() ? fallback : it->second;
}

// The returned reference points into the calls vector. Each caller fills in its fields before
// recording anything else, since a later push_back can move the elements.
Call& Record(const char* library, const char* entry) {
  Call call;
  call.library = library;
  call.entry = entry;
  S().calls.push_back(call);
  return S().calls.back();
}

// Sends the scripted progress messages; false when the window asked to stop.
bool SendProgress(const char* library, Call& call) {
  auto owner = S().owners.find(library);
  // ZIP32J.DLL reports to the window lent to UNZIP32.DLL, as the real one does.
  if (owner == S().owners.end() && std::string(library) == "ZIP32J.DLL") owner = S().owners.find("UNZIP32.DLL");
  // With no window to tell, there is nothing to stop the run, so the command counts as finished.
  if (owner == S().owners.end() || owner->second == nullptr) return true;
  // Registering the same name again in the process returns the same message ID the receiving
  // window registered.
  const UINT message = RegisterWindowMessageA("wm_arcextract");
  EXTRACTINGINFOEX info{};
  if (!S().steps.empty()) {
    // A copy: the hook may script the next call.
    const std::vector<ProgressStep> steps = S().steps;
    const std::function<void(int)> hook = S().stepHook;
    for (std::size_t i = 0; i < steps.size(); ++i) {
      if (hook) hook(static_cast<int>(i));
      const ProgressStep& step = steps[i];
      // Cleared for each step, so fields from an earlier step never carry into the next message.
      info = EXTRACTINGINFOEX{};
      std::strncpy(info.exinfo.szSourceFileName, step.name.c_str(), FNAME_MAX32);
      info.exinfo.dwFileSize = step.fileSize;
      info.exinfo.dwWriteSize = step.writeSize;
      const LRESULT answer = SendMessageA(owner->second, message, step.state, reinterpret_cast<LPARAM>(&info));
      call.progressAnswers.push_back(answer);
      // The stopping answer is recorded before returning. progressAnswers then ends with the
      // non-zero value, and the remaining steps are not sent.
      if (answer != 0) return false;
    }
    return true;
  }
  std::strcpy(info.exinfo.szSourceFileName, "member.txt");
  for (int i = 0; i < S().progressCount; ++i) {
    // The first message is BEGIN, the last is END and the rest are INPROCESS. For a count of 3
    // that gives BEGIN, INPROCESS, END. A count of 2 gives BEGIN, END. A count of 1 sends only
    // BEGIN, because i == 0 is tested first. A count of 0 sends nothing and returns true.
    const WPARAM state = i == 0 ? ARCEXTRACT_BEGIN
                         : i == S().progressCount - 1 ? ARCEXTRACT_END
                                                      : ARCEXTRACT_INPROCESS;
    const LRESULT answer =
        SendMessageA(owner->second, message, state, reinterpret_cast<LPARAM>(&info));
    call.progressAnswers.push_back(answer);
    if (answer != 0) return false;
  }
  return true;
}

}  // namespace

// Assigning a fresh State clears the log and scripts, restores the count of 3 and drops the hook.
void Reset() { S() = State(); }

// Returns a copy, so later calls do not change a list a test is holding.
std::vector<Call> Calls() { return S().calls; }

// An empty library matches every library, so CallsOf("Unlha") collects that entry from all of
// them.
std::vector<Call> CallsOf(const std::string& entry, const std::string& library) {
  std::vector<Call> out;
  for (const Call& c : S().calls)
    if (c.entry == entry && (library.empty() || c.library == library)) out.push_back(c);
  return out;
}

void ScriptResult(const std::string& library, const std::string& entry, intptr_t result) {
  // A later script for the same pair replaces the earlier one.
  S().results[{library, entry}] = result;
}

void ScriptReport(const std::string& library, const std::string& entry, const std::string& report) {
  S().reports[{library, entry}] = report;
}

void ScriptProgressCount(int count) { S().progressCount = count; }

void ScriptProgress(std::vector<ProgressStep> steps, std::function<void(int)> hook) {
  S().steps = std::move(steps);
  S().stepHook = std::move(hook);
}

void SetProbePath(const std::string& windowsPath) { S().probePath = windowsPath; }

int Command(const char* library, const char* entry, HWND hWnd, LPCSTR cmdLine, LPSTR output,
            DWORD size) {
  Call& call = Record(library, entry);
  call.window = hWnd;
  call.text = cmdLine ? cmdLine : "";
  call.bufferNull = output == nullptr;
  call.bufferSize = size;
  // Checked before progress is sent, so the flag reflects the file's state when the command began.
  if (!S().probePath.empty())
    call.probeExisted = GetFileAttributesA(S().probePath.c_str()) != INVALID_FILE_ATTRIBUTES;
  const bool finished = SendProgress(library, call);
  // The report is written even when the window stopped the run. It is cut to size - 1 bytes plus a
  // NUL: a 10-byte report into a 4-byte buffer leaves 3 bytes and the terminator.
  if (output != nullptr && size > 0) {
    auto report = S().reports.find({library, entry});
    const std::string text = report == S().reports.end() ? std::string() : report->second;
    const std::size_t n = std::min<std::size_t>(text.size(), size - 1);
    std::memcpy(output, text.data(), n);
    output[n] = '\0';
  }
  // A stop from the owner window wins over any scripted result.
  if (!finished) return ARCERR_USER_CANCEL;
  return static_cast<int>(ResultOf(library, entry, 0));
}

HARC Open(const char* library, const char* entry, HWND hWnd, LPCSTR name, DWORD mode) {
  Call& call = Record(library, entry);
  call.window = hWnd;
  call.text = name ? name : "";
  call.mode = mode;
  // An unscripted Open returns a null handle, which callers see as a failure to open.
  call.handle = reinterpret_cast<HARC>(ResultOf(library, entry, 0));
  return call.handle;
}

int Close(const char* library, const char* entry, HARC hArc) {
  Record(library, entry).handle = hArc;
  return static_cast<int>(ResultOf(library, entry, 0));
}

int FindFirst(const char* library, const char* entry, HARC hArc, LPCSTR wild, LPINDIVIDUALINFO info) {
  Call& call = Record(library, entry);
  call.handle = hArc;
  call.text = wild ? wild : "";
  call.record = info;
  return static_cast<int>(ResultOf(library, entry, -1));
}

int FindNext(const char* library, const char* entry, HARC hArc, LPINDIVIDUALINFO info) {
  Call& call = Record(library, entry);
  call.handle = hArc;
  call.record = info;
  return static_cast<int>(ResultOf(library, entry, -1));
}

BOOL Check(const char* library, const char* entry, LPCSTR name, int mode) {
  Call& call = Record(library, entry);
  call.text = name ? name : "";
  call.mode = static_cast<DWORD>(mode);
  return static_cast<BOOL>(ResultOf(library, entry, 0));
}

BOOL SetOwner(const char* library, const char* entry, HWND hWnd, void* proc) {
  Call& call = Record(library, entry);
  call.window = hWnd;
  call.record = proc;
  // Stored per library, so later Command calls for this library send progress to this window.
  S().owners[library] = hWnd;
  return static_cast<BOOL>(ResultOf(library, entry, 1));
}

BOOL KillOwner(const char* library, const char* entry, HWND hWnd) {
  Record(library, entry).window = hWnd;
  // Kept as a nullptr entry rather than erased, which turns progress off for this library and also
  // blocks the ZIP32J.DLL fallback.
  S().owners[library] = nullptr;
  return static_cast<BOOL>(ResultOf(library, entry, 1));
}

int GetType(const char* library, const char* entry, LPCSTR name) {
  Record(library, entry).text = name ? name : "";
  return static_cast<int>(ResultOf(library, entry, 0));
}

}  // namespace arctest
