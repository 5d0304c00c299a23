// The self-extractor as a Windows program (GUI subsystem, so that a
// double-click opens no console). It unpacks the archive appended to
// itself into the folder given, or the folder that holds it.
//
// Where the user is told things: the console it was started from (a
// command prompt, or the standard handles its starter gave it, as a test
// or a script does), else its window (SfxWindow.h). With -y and no console
// it says nothing: the exit status tells a script the outcome. Without -y
// an existing file is replaced only when the user says so in the window's
// question, console or not (on a console the question would race the
// command prompt for the keys: cmd does not wait for a GUI program).
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

#include "os/Files.h"
#include "os/win32/Wide.h"
#include "sfx/SfxRun.h"
#include "sfx/win32/SfxWindow.h"
#include "sfx/win32/SfxWindowParts.h"

namespace {

std::vector<std::string> Arguments() {
  std::vector<std::string> out;
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return out;
  for (int i = 0; i < count; ++i) {
    std::string utf8;
    out.push_back(arc::win32::WideToUtf8(wide[i], utf8) ? utf8 : std::string("?"));
  }
  LocalFree(wide);
  return out;
}

bool IsUsable(HANDLE h) { return h != nullptr && h != INVALID_HANDLE_VALUE && GetFileType(h) != FILE_TYPE_UNKNOWN; }

// True when what the program prints reaches someone: handles its starter
// gave it, or the console of the program that started it.
bool ConnectConsole() {
  if (IsUsable(GetStdHandle(STD_OUTPUT_HANDLE))) return true;
  if (!AttachConsole(ATTACH_PARENT_PROCESS)) return false;
  return std::freopen("CONOUT$", "w", stdout) != nullptr && std::freopen("CONOUT$", "w", stderr) != nullptr;
}

void ShowBox(const std::string& text, const std::string& title, UINT icon) {
  std::wstring wideText, wideTitle;
  arc::win32::Utf8ToWide(text, wideText);
  arc::win32::Utf8ToWide(title, wideTitle);
  MessageBoxW(nullptr, wideText.c_str(), wideTitle.c_str(), MB_OK | icon | MB_SETFOREGROUND);
}

// A folder typed as "D:\out\" reaches us as D:\out" (the system reads \" as a
// quote in the name); no folder name ends in a quote, so it is the slash.
std::string FolderArgument(std::string folder) {
  if (!folder.empty() && folder.back() == '"') folder.back() = '\\';
  return folder;
}

std::string FileNamePart(const std::string& path) {
  const size_t at = path.find_last_of("/\\");
  return at == std::string::npos ? path : path.substr(at + 1);
}

std::string FolderPart(const std::string& path) {
  const size_t at = path.find_last_of("/\\");
  return at == std::string::npos ? "." : path.substr(0, at);
}

// On a console, nothing of the window but its replace question.
class AskInTheWindow final : public sfx::Progress {
 public:
  void FileStarted(const std::string&, uint64_t) override {}
  bool FileProgress(uint64_t) override { return true; }
  Answer AskReplace(const std::string& name) override { return sfx::window::AskReplace(nullptr, name.c_str()); }
};

}  // namespace

int main() {
  const std::string self = arc::ProgramPath();
  const std::string name = self.empty() ? "sfx" : FileNamePart(self);
  const std::vector<std::string> all = Arguments();
  const sfx::Options o =
      sfx::ParseArguments(std::vector<std::string>(all.begin() + (all.empty() ? 0 : 1), all.end()), true);
  const bool console = ConnectConsole();
  if (o.help || !o.error.empty()) {
    const std::string text = (o.error.empty() ? "" : o.error + "\n") + sfx::UsageText(name, true);
    if (console) std::fputs(text.c_str(), o.error.empty() ? stdout : stderr);
    else ShowBox(text, name, o.error.empty() ? MB_ICONINFORMATION : MB_ICONERROR);
    return o.error.empty() ? 0 : 2;
  }
  const std::string folder = o.destination.empty() ? std::string() : FolderArgument(o.destination);
  if (!console && !o.yes) return sfx::RunWindow(self, folder);
  const std::string destination = !folder.empty() ? folder : FolderPart(self);
  AskInTheWindow ask;
  const sfx::Outcome outcome = sfx::UnpackProgram(self, destination, o.yes, false, &ask);
  std::fflush(stdout);
  std::fflush(stderr);
  return outcome.status;
}
