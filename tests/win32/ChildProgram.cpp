/*
 * Starts a child process with its standard output and error sent to a log file, waits for it on a
 * deadline and reads the log back. It also copies a folder tree into a map from relative name to
 * content. RunToEnd lets the caller act while the child runs, and stops the child on any exception
 * from that callback so no process outlives a failed case. FilesUnder fills its map through the
 * recursive AddFiles, and NamesOf returns the keys in the map's sorted order.
 */
#include "ChildProgram.h"

#include <cstdio>

#include "TestEnv.h"
#include "WinTest.h"

namespace wintest {

TChildRun RunToEnd(const std::string& CommandLine, const std::string& LogPath, DWORD DeadlineMs,
                   const std::function<void(DWORD ProcessId)>& WhileRunning) {
  TChildRun run;
  // The log handle is made inheritable and CreateProcessA is called with inheritance on; both are
  // needed for the child to write into it.
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE out = CreateFileA(LogPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                           CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  WT_ASSERT(out != INVALID_HANDLE_VALUE);
  STARTUPINFOA si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  si.hStdOutput = out;
  si.hStdError = out;
  PROCESS_INFORMATION pi{};
  // CreateProcessA may write into its command-line buffer, so it gets a writable copy instead of
  // the const argument.
  std::string command = CommandLine;
  const BOOL started = CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
  // The parent's copy is closed at once whether or not the start worked; the child keeps its own
  // inherited handle.
  CloseHandle(out);
  WT_ASSERT(started);
  if (WhileRunning) {
    try {
      WhileRunning(pi.dwProcessId);
    } catch (...) {
      // A throw from the callback, such as a failed assertion, kills the child, waits up to 10 s
      // for it to go, frees both handles and rethrows.
      TerminateProcess(pi.hProcess, 99);
      WaitForSingleObject(pi.hProcess, 10000);
      CloseHandle(pi.hProcess);
      CloseHandle(pi.hThread);
      throw;
    }
  }
  // On timeout Finished stays false and ExitCode stays 0, so the output printout below is skipped
  // for a stopped child.
  if (WaitForSingleObject(pi.hProcess, DeadlineMs) == WAIT_OBJECT_0) {
    run.Finished = true;
    GetExitCodeProcess(pi.hProcess, &run.ExitCode);
  } else {
    std::printf("%s did not end within %lu ms: stopped\n", CommandLine.c_str(), DeadlineMs);
    TerminateProcess(pi.hProcess, 99);
    WaitForSingleObject(pi.hProcess, 10000);
  }
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  run.Output = ReadFileBytes(LogPath);
  if (run.ExitCode != 0) std::printf("%s:\n%s\n", CommandLine.c_str(), run.Output.c_str());
  return run;
}

namespace {

void AddFiles(const std::string& Folder, const std::string& Prefix, TFileTree& Tree) {
  WIN32_FIND_DATAA data;
  HANDLE h = FindFirstFileA((Folder + "\\*").c_str(), &data);
  // A folder that cannot be listed adds nothing, so FilesUnder returns an empty map.
  if (h == INVALID_HANDLE_VALUE) return;
  do {
    const std::string name = data.cFileName;
    if (name == "." || name == "..") continue;
    // Subfolders recurse with a longer prefix: file b.txt in subfolder a is stored under the key
    // "a\b.txt".
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) AddFiles(Folder + "\\" + name, Prefix + name + "\\", Tree);
    else Tree[Prefix + name] = ReadFileBytes(Folder + "\\" + name);
  } while (FindNextFileA(h, &data));
  FindClose(h);
}

}  // namespace

TFileTree FilesUnder(const std::string& Folder) {
  TFileTree tree;
  AddFiles(Folder, "", tree);
  return tree;
}

std::vector<std::string> NamesOf(const TFileTree& Tree) {
  std::vector<std::string> names;
  for (const auto& entry : Tree) names.push_back(entry.first);
  return names;
}

}  // namespace wintest
