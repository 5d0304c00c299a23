// The module's exports: start-up and shut-down through DllMain, the menu
// item of the compose window, the information record, and callbacks that
// do nothing.
#include "plugin/VxArc.h"

#include <cstring>
#include <exception>

#include "forms/Dialogs.h"
#include "forms/zipform.h"
#include "plugin/VxPlugin.h"

namespace vx {

// Created in InitPlugin and released by DonePlugin, so it is null before start-up and after
// shut-down; VXC_OnMenuInit checks for that before use.
std::unique_ptr<TVordexAPI> HostAPI;
// Sized for SetIniFileName's worst case: with no dot it keeps up to MAX_PATH - 1 (259) characters
// and appends ".ini", which needs 259 + 4 + 1 = 264.
char IniFileName[264];

namespace {

const char kInitFailed[] = "VxArc の初期化に失敗しました。";
const char kNoLibrary[] = "圧縮に必要なDLLが見つかりません。";

const char kPluginName[] = "Vordex! 圧縮添付 plug-in";
const char kVendor[] = "VxArc Project";
const char kVersion[] = "0.30";
const char kDescription[] =
    "ファイルを簡単な操作で圧縮と同時に添付します。\r\n"
    "このプラグインの動作には統合アーカイバ API (同梱の archivers フォルダ、readme.txt「同梱の圧縮ライブラリ」) "
    "のDLLが必要です。詳しくはreadme.txtをご覧ください。";

const char kCommandText[] = "ファイルを圧縮して添付する";
const char kMenuItemText[] = "圧縮して添付...";

}  // namespace

// Replaces everything from the last dot with ".ini", so "C:\x\VxArc.dll" becomes "C:\x\VxArc.ini";
// with no dot the extension is appended at the end.
void SetIniFileName(const char* ModulePath) {
  std::strncpy(IniFileName, ModulePath, MAX_PATH - 1);
  IniFileName[MAX_PATH - 1] = '\0';
  // "." is never the trail byte of a double-byte character.
  char* dot = std::strrchr(IniFileName, '.');
  std::strcpy(dot != nullptr ? dot : IniFileName + std::strlen(IniFileName), ".ini");
}

// Binds the host first, then names the settings file, then checks the archivers; it returns false
// at the first step that fails.
bool InitPlugin(HINSTANCE Module) {
  try {
    HostAPI = std::make_unique<TVordexAPI>();
    // Not inside the host: refuse silently.
    if (!HostAPI->Bind()) return false;
    char path[MAX_PATH];
    const DWORD n = GetModuleFileNameA(Module, path, MAX_PATH);
    // A path cut to the buffer would put the settings somewhere else.
    if (n == 0 || n >= MAX_PATH) throw Exception("module path unavailable");
    SetIniFileName(path);
  } catch (...) {
    MessageDlg(nullptr, kInitFailed, mtError, {mbOK});
    return false;
  }
  // A count of zero is taken as no archiver library being usable, so the load is refused.
  if (CheckArchiverDlls() == 0) {
    MessageDlg(nullptr, kNoLibrary, mtError, {mbOK});
    return false;
  }
  return true;
}

void DonePlugin() { HostAPI.reset(); }

}  // namespace vx

using namespace vx;

VXC_EXPORT BOOL WINAPI DllMain(HINSTANCE hinstDLL, DWORD fdwReason, LPVOID) {
  if (fdwReason == DLL_PROCESS_ATTACH) {
    // On a refused load, DonePlugin still runs to release HostAPI before FALSE makes the loader
    // refuse the module.
    if (InitPlugin(hinstDLL)) return TRUE;
    // A refused load still runs the shut-down.
    DonePlugin();
    return FALSE;
  }
  if (fdwReason == DLL_PROCESS_DETACH) DonePlugin();
  return TRUE;
}

VXC_EXPORT int WINAPI VXC_OnStart() { return 0; }
VXC_EXPORT int WINAPI VXC_OnExit() { return 0; }

VXC_EXPORT int WINAPI VXC_OnMenuInit(HWND, HMENU hMenu, LONG nType) {
  if (nType != VX_MENU_COMPOSE || HostAPI == nullptr) return 0;
  // The item goes into the fourth popup of the compose menu, after a separator.
  HMENU popup = GetSubMenu(hMenu, 3);
  AppendMenuA(popup, MF_SEPARATOR, 0, "-");
  const int id = HostAPI->RegisterCommand(kCommandText, VX_MENU_COMPOSE, &OnCompressAttach);
  // The id goes through UINT so that a negative int is not sign-extended into the wider UINT_PTR.
  AppendMenuA(popup, MF_STRING, static_cast<UINT_PTR>(static_cast<UINT>(id)), kMenuItemText);
  return 0;
}

VXC_EXPORT int WINAPI VXC_OnOpenFolder(LONG) { return 0; }
VXC_EXPORT int WINAPI VXC_OnOpenMail(LONG) { return 0; }
VXC_EXPORT int WINAPI VXC_OnEveryMinute() { return 0; }
VXC_EXPORT int WINAPI VXC_OnOpenCompose(LONG, LONG) { return 0; }
VXC_EXPORT int WINAPI VXC_OnOutgoing(LONG, LONG) { return 0; }
VXC_EXPORT int WINAPI VXC_OnKeyDispatch(LONG, LONG, LONG) { return 0; }
VXC_EXPORT int WINAPI VXC_OnRetrieve(LONG, LONG) { return 0; }
VXC_EXPORT int WINAPI VXC_OnSend(LONG) { return 0; }
VXC_EXPORT int WINAPI VXC_OnFinishRetrieve(LONG) { return 0; }
VXC_EXPORT int WINAPI VXC_OnPlugInSetup(LONG) { return 0; }

VXC_EXPORT int WINAPI VXC_OnPlugInInfo(LPSTR lpInfo) {
  if (lpInfo == nullptr) return 0;
  // Each string is copied at its fixed offset into the caller's record; a null record is ignored.
  std::strcpy(lpInfo + VX_INFO_NAME, kPluginName);
  std::strcpy(lpInfo + VX_INFO_VENDOR, kVendor);
  std::strcpy(lpInfo + VX_INFO_VERSION, kVersion);
  std::strcpy(lpInfo + VX_INFO_DESCRIPTION, kDescription);
  return 0;
}
