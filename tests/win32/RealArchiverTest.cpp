// VxArc.dll in the substitute host with our real archiver libraries beside
// it (not the recording stand-ins): files with Japanese names in
// sub-folders attached through the real dialog in every format, one by one
// and as a whole folder. Each attachment is saved into <build>\wine-attachments
// with a list of the members it must hold; scripts/check-wine-attachments.py
// has the reference readers of Linux read them back after the Wine run.
#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <algorithm>

#include "ChildProgram.h"
#include "PluginSession.h"
#include "RealAttach.h"
#include "TestEnv.h"
#include "UiDriver.h"
#include "WinTest.h"

using namespace wintest;

WT_TEST(RealLhaDroppedFiles) { AttachWithRealLibrary("RealLhaDroppedFiles", kLha, TMode::DroppedFiles); }
WT_TEST(RealZipDroppedFiles) { AttachWithRealLibrary("RealZipDroppedFiles", kZip, TMode::DroppedFiles); }
WT_TEST(RealCabDroppedFiles) { AttachWithRealLibrary("RealCabDroppedFiles", kCab, TMode::DroppedFiles); }
WT_TEST(RealTgzDroppedFiles) { AttachWithRealLibrary("RealTgzDroppedFiles", kTgz, TMode::DroppedFiles); }
WT_TEST(RealBz2DroppedFiles) { AttachWithRealLibrary("RealBz2DroppedFiles", kBz2, TMode::DroppedFiles); }
WT_TEST(RealLhaWholeFolder) { AttachWithRealLibrary("RealLhaWholeFolder", kLha, TMode::WholeFolder); }
WT_TEST(RealZipWholeFolder) { AttachWithRealLibrary("RealZipWholeFolder", kZip, TMode::WholeFolder); }
WT_TEST(RealCabWholeFolder) { AttachWithRealLibrary("RealCabWholeFolder", kCab, TMode::WholeFolder); }
WT_TEST(RealTgzWholeFolder) { AttachWithRealLibrary("RealTgzWholeFolder", kTgz, TMode::WholeFolder); }
WT_TEST(RealBz2WholeFolder) { AttachWithRealLibrary("RealBz2WholeFolder", kBz2, TMode::WholeFolder); }

// Self-extracting programs with our stubs for Windows beside the libraries
// (the LHA library's own lhasfx.dat; sfx32gui.dat, which the module looks
// for on the search path, for ZIP), built with this test program. The
// attached program is then run with -y into a folder and must give back
// every file.
static void AttachSelfExtracting(const char* Case, const TFormat& Format, const char* Stub) {
  const std::string built = BinFolder() + "\\" + Stub;
  if (!FileExists(built)) return Fail(__FILE__, __LINE__, built + " is missing: the stubs are built with this program");
  AttachWithRealLibrary(Case, Format, TMode::DroppedFiles, true);
}

WT_TEST(RealLhaSelfExtracting) { AttachSelfExtracting("RealLhaSelfExtracting", kLha, "lhasfx.dat"); }
WT_TEST(RealZipSelfExtracting) { AttachSelfExtracting("RealZipSelfExtracting", kZip, "sfx32gui.dat"); }

// Text that packs, but not to nothing: words drawn at random.
static std::string Prose(std::size_t Size) {
  static const char* const words[] = {"圧縮", "添付", "表計算", "ソース", "能力", "資料", "archive ", "mail ", "\r\n"};
  std::string text;
  text.reserve(Size + 16);
  std::uint32_t state = 88172645u;
  while (text.size() < Size) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    text += words[state % (sizeof words / sizeof words[0])];
  }
  return text;
}

// A large job with the real LHA library: the progress window comes, its
// bar moves with the library's messages; キャンセル stops the library and
// brings the dialog back with its list, nothing attached and nothing left
// in the temporary folder (neither the archive nor the library's own
// temporary file beside it).
WT_TEST(RealProgressWindowAndCancel) {
  TScratch scratch;
  UseRealArchivers(scratch);
  const std::string file = scratch.MakeFile("大きな表.txt", Prose(96u << 20));
  const std::string module = CopyPlugin(scratch);
  WritePrivateProfileStringA("Options", "ArchiveType", "0", IniOf(module).c_str());
  const std::vector<std::string> tempBefore = TempNames();
  TSession session(module);
  session.Choose([&] {
    const HWND dialog = WaitWindow(kZipCaption);
    AttachAndCancelHalfWay(dialog, file, "大きな表.txt", "大きな表.lzh", 100, [](HWND progress) {
      WT_CHECK(Screenshot(progress, ScreenshotFolder() + "\\progress-real-lha.png"));
    });
    WT_EQ(TempNames(), tempBefore);
    Click(FindChild(dialog, "キャンセル (&C)", "Button"));
    WT_CHECK(WaitGone(dialog));
  });
  WT_CHECK(session.Compose.Attachments().empty());
}
