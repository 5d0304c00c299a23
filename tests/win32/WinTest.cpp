/*
 * Keeps a registry of named test cases and runs them. Without --case, main starts this same
 * program once for each case as a child process and turns its exit code into a verdict; with
 * --case, RunHere runs that one case in the current process. Fail counts failures and prints them,
 * and that count decides a case's exit code: 0 passed, 77 skipped, 1 failed, 2 no such case, 3
 * time-out, 4 not started. RunProcess gives each child a time limit and, where the system allows
 * it, a job that ends everything the child started.
 */
#include "WinTest.h"

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <exception>
#include <mutex>
#include <vector>

namespace wintest {

namespace {

struct TCase {
  const char* Name;
  void (*Body)();
};

// A function-local static, built on first use, so Register works from other files' static
// initializers whatever order they run in.
std::vector<TCase>& Cases() {
  static std::vector<TCase> cases;
  return cases;
}

// Atomic because the driver's thread fails checks too.
std::atomic<int> failures{0};
std::mutex printing;

// A case may take this long, message loops and Wine's start-up included.
constexpr DWORD kCaseTimeoutMs = 120000;
// The exit code of a skipped case.
constexpr DWORD kSkipped = 77;

// Runs the first case with the name; TAbort ends it quietly because Fail has already reported it.
// A skip in a case that had already failed counts as a failure.
int RunHere(const std::string& Name) {
  for (const TCase& c : Cases()) {
    if (Name != c.Name) continue;
    try {
      c.Body();
    } catch (const TAbort&) {
    } catch (const TSkip& e) {
      std::printf("skipped: %s\n", e.what());
      std::fflush(stdout);
      return failures == 0 ? static_cast<int>(kSkipped) : 1;
    } catch (const std::exception& e) {
      Fail(__FILE__, __LINE__, std::string("unexpected exception: ") + e.what());
    }
    std::fflush(stdout);
    return failures == 0 ? 0 : 1;
  }
  std::printf("no case named %s\n", Name.c_str());
  return 2;
}

// Runs one case in a child process; its exit code (or 3 on a time-out).
DWORD RunChild(const std::string& Name) {
  char self[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  const TProcessResult result =
      RunProcess("\"" + std::string(self) + "\" --case " + Name, kCaseTimeoutMs, "the end of case " + Name);
  return result.Started ? (result.Finished ? result.ExitCode : 3) : 4;
}

}  // namespace

// Returns the number of cases after adding this one.
int Register(const char* Name, void (*Body)()) {
  Cases().push_back({Name, Body});
  return static_cast<int>(Cases().size());
}

// Only the part after the last '/' of File is printed; a path that has only backslashes is printed
// whole.
void Fail(const char* File, int Line, const std::string& What) {
  ++failures;
  std::lock_guard<std::mutex> lock(printing);
  const char* base = std::strrchr(File, '/');
  std::printf("%s:%d: check failed: %s\n", base != nullptr ? base + 1 : File, Line, What.c_str());
  std::fflush(stdout);
}

// Keeps printable ASCII except the backslash, which is escaped like everything else: é in UTF-8
// becomes \xC3\xA9, and a backslash becomes \x5C.
std::string Printable(const std::string& Text) {
  std::string out;
  for (unsigned char c : Text) {
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out;
}

TProcessResult RunProcess(const std::string& Command, DWORD TimeoutMs, const std::string& What) {
  TProcessResult result;
  // A writable copy, because CreateProcessA may change the command line it is given.
  std::string command = Command;
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  // Started suspended so the child is in the job before it can start anything of its own; handles
  // are inherited.
  if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED, nullptr, nullptr, &si, &pi)) {
    std::printf("cannot start %s (error %lu)\n", Command.c_str(), GetLastError());
    return result;
  }
  result.Started = true;
  // In a job of its own, where the system allows one, so that whatever the
  // child starts ends with it; a child of a case already belongs to the
  // case's job, which the runner ends.
  HANDLE job = CreateJobObjectA(nullptr, nullptr);
  if (job != nullptr) {
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits) ||
        !AssignProcessToJobObject(job, pi.hProcess)) {
      CloseHandle(job);
      job = nullptr;
    }
  }
  ResumeThread(pi.hThread);
  if (WaitForSingleObject(pi.hProcess, TimeoutMs) == WAIT_OBJECT_0) {
    result.Finished = true;
    GetExitCodeProcess(pi.hProcess, &result.ExitCode);
  } else {
    std::printf("time-out after %lu ms waiting for %s: ended\n", TimeoutMs, What.c_str());
    // Exit code 3 for the ended child either way; when the job cannot be ended, only the child
    // itself is.
    if (job == nullptr || !TerminateJobObject(job, 3)) TerminateProcess(pi.hProcess, 3);
    if (WaitForSingleObject(pi.hProcess, 10000) != WAIT_OBJECT_0)
      std::printf("the child of %s does not end\n", What.c_str());
  }
  if (job != nullptr) CloseHandle(job);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return result;
}

std::string ProgramFolder() {
  char self[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  std::string folder = self;
  // Keeps the trailing backslash; a name without one gives npos + 1 = 0 and an empty folder.
  return folder.substr(0, folder.find_last_of('\\') + 1);
}

}  // namespace wintest

// Without arguments: every case, each in a child process. "--case NAME":
// that case here. "--filter TEXT": the cases whose name holds TEXT.
int main(int argc, char** argv) {
  using namespace wintest;
  // Unbuffered, so the runner's lines and the children's output appear in the order they were
  // written.
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  std::string filter;
  // Options are read as pairs with their value, so a last argument without one is ignored; --case
  // wins as soon as it is met.
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--case") == 0) return RunHere(argv[i + 1]);
    if (std::strcmp(argv[i], "--filter") == 0) filter = argv[i + 1];
  }
  int run = 0, skipped = 0;
  std::vector<std::string> failed;
  for (const TCase& c : Cases()) {
    // Case-sensitive substring match on the name.
    if (!filter.empty() && std::strstr(c.Name, filter.c_str()) == nullptr) continue;
    ++run;
    std::printf("[ RUN      ] %s\n", c.Name);
    const DWORD started = GetTickCount();
    const DWORD code = RunChild(c.Name);
    // Any code other than 0 and 77 is a failure, including 3 for a time-out and 4 for a child that
    // did not start.
    const char* verdict = code == 0 ? "      OK" : code == kSkipped ? " SKIPPED" : " FAILED ";
    std::printf("[ %s ] %s (%lu ms)\n", verdict, c.Name, GetTickCount() - started);
    if (code == kSkipped) ++skipped;
    else if (code != 0) failed.push_back(c.Name);
  }
  std::printf("[==========] %d cases, %d passed, %d failed, %d skipped\n", run,
              run - skipped - static_cast<int>(failed.size()), static_cast<int>(failed.size()), skipped);
  for (const std::string& name : failed) std::printf("[  FAILED  ] %s\n", name.c_str());
  // Succeeds only when at least one case ran and none failed; a run in which every case was
  // skipped still succeeds.
  return failed.empty() && run > 0 ? 0 : 1;
}
