// What the cases of VxArc.dll in the substitute host share: a copy of the
// module in a folder of its own, and the module loaded with a compose
// window whose menu it has extended.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <string>
#include <utility>

#include "ComposeWindow.h"
#include "Host.h"
#include "PluginModule.h"
#include "TestEnv.h"
#include "UiDriver.h"
#include "WinTest.h"

namespace wintest {

inline const char kZipCaption[] = "圧縮して添付";

// A copy of the module in a folder of its own: its settings file lands
// beside it.
inline std::string CopyPlugin(TScratch& Scratch) {
  const std::string folder = Scratch.MakeFolder("plugin");
  const std::string module = folder + "\\VxArc.dll";
  WT_ASSERT(CopyFileA((BinFolder() + "\\VxArc.dll").c_str(), module.c_str(), FALSE));
  return module;
}

inline std::string IniOf(const std::string& Module) { return Module.substr(0, Module.size() - 4) + ".ini"; }

inline std::string TempFolder() {
  char temp[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, temp);
  return temp;
}

// The module loaded into the host with a compose window whose menu it has
// extended; the compose window is shown where the client would put it.
struct TSession {
  explicit TSession(const std::string& Module) : Plugin(Module) {
    ShowWindow(Compose.Handle(), SW_SHOWNORMAL);
    WT_ASSERT(Plugin.Loaded());
    Plugin.OnMenuInit(Compose.Handle(), Compose.Menu(), VX_MENU_COMPOSE);
  }
  // The menu item the module appended to the fourth pop-up.
  int CommandId() const {
    const HMENU tools = GetSubMenu(Compose.Menu(), 3);
    return static_cast<int>(GetMenuItemID(tools, GetMenuItemCount(tools) - 1));
  }
  // Chooses the module's menu item while Script drives what it shows.
  void Choose(std::function<void()> Script) {
    TDriver driver(std::move(Script));
    WT_CHECK(vxhost::Host::Instance().Choose(Compose, CommandId()));
  }

  vxhost::ComposeWindow Compose{120, 80, 640, 480};
  vxhost::PluginModule Plugin;
};

// Drops File (whose name is Name) on the dialog and attaches it as Archive
// (a name in the temporary folder); once the progress window's bar has
// reached Reached (of 1000) with both names shown, Shown looks at the window, then the
// cancel button stops the packing half-way. The dialog comes back with its
// list and name as they were, and no archive was left.
inline void AttachAndCancelHalfWay(HWND Dialog, const std::string& File, const std::string& Name, const std::string& Archive, LRESULT Reached,
                                   const std::function<void(HWND)>& Shown) {
  DeleteFileA((TempFolder() + Archive).c_str());
  DropFiles(Dialog, {File});
  TDriver::Settle();
  PostClick(FindChild(Dialog, "添付(&T)", "Button"));
  const HWND progress = WaitWindow("圧縮しています...");
  const HWND bar = FindChildOfClass(progress, "msctls_progress32");
  WT_ASSERT(bar != nullptr);
  WT_CHECK(WaitFor([&] { return SendMessageA(bar, PBM_GETPOS, 0, 0) >= Reached; }, 60000));
  WT_CHECK(SendMessageA(bar, PBM_GETPOS, 0, 0) < 1000);  // still packing when cancelled
  WT_CHECK(FindChild(progress, Archive, "Static") != nullptr);
  WT_CHECK(FindChild(progress, Name, "Static") != nullptr);
  Shown(progress);
  PostClick(FindChild(progress, "キャンセル", "Button"));
  WT_CHECK(WaitFor([&] { return IsWindowVisible(Dialog) != FALSE; }, 30000));
  TDriver::Settle();
  WT_CHECK(!IsWindowVisible(progress) || !IsWindow(progress));
  WT_EQ(SendMessageA(FindChildOfClass(Dialog, "ListBox"), LB_GETCOUNT, 0, 0), static_cast<LRESULT>(1));
  WT_EQ(Text(FindChildOfClass(Dialog, "Edit")), Archive);
  WT_CHECK(!FileExists(TempFolder() + Archive));
}

}  // namespace wintest
