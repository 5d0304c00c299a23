// The compose menu item and the information record.
#include <cstring>
#include <memory>

#include "PluginTestKit.h"
#include "support/Scratch.h"

namespace plugintest {
namespace {

// Tests what the loaded VxArc module does when the host sets up a menu, and what it writes into
// the plug-in information record. SetUp gives each test a fresh copy of the module, loaded from
// the fixture's own scratch plug-in folder. TearDown unloads it, which also drops the commands it
// registered, so each test starts with an empty host command list. Shape and Text read the menu
// back through the Win32 menu calls. The tests compare whole-menu shapes before and after a call,
// so an edit outside the expected pop-up shows up.
class PluginShell : public ::testing::Test {
 protected:
  void SetUp() override {
    plugin_ = std::make_unique<LoadedPlugin>(CopyModule(plugins_.Path()));
    // A failed ASSERT here stops the test before its body runs, so no test touches plugin_ while
    // it is unloaded.
    ASSERT_TRUE(plugin_->Loaded());
  }
  // Unloads the module explicitly, while libraries_ and the scratch folder that holds the copy
  // still exist.
  void TearDown() override { plugin_.reset(); }

  // Item counts of the menu bar and of each pop-up.
  static std::vector<int> Shape(HMENU menu) {
    // Brace initialisation gives a one-element vector holding the bar's item count, not that many
    // zeros. Index 0 is the bar, and pop-up i sits at index i + 1.
    std::vector<int> shape{GetMenuItemCount(menu)};
    for (int i = 0; i < GetMenuItemCount(menu); ++i) shape.push_back(GetMenuItemCount(GetSubMenu(menu, i)));
    return shape;
  }

  static std::string Text(HMENU menu, int position) {
    char text[256] = "";
    // If the call fails or the item has no text, the zero-initialised buffer yields an empty
    // string. Longer text is cut to fit the 256-byte buffer.
    GetMenuStringA(menu, static_cast<UINT>(position), text, sizeof text, MF_BYPOSITION);
    return text;
  }

  vxtest::ScratchDir plugins_;
  // Built with the fixture, so this library set is in place before SetUp loads the module.
  vxtest::TestLibraries libraries_{{"full/UNLHA32.DLL"}};
  std::unique_ptr<LoadedPlugin> plugin_;
};

TEST_F(PluginShell, MenusOfOtherTypesStayAsTheyAre) {
  vxhost::ComposeWindow compose(0, 0, 640, 480);
  const std::vector<int> before = Shape(compose.Menu());
  // A spread of menu types other than the compose one, including a negative and a large value. For
  // each, the call must return 0, leave every pop-up's item count as it was and register no
  // command.
  for (LONG type : {0, 1, 9, 11, -10, 0x10A}) {
    SCOPED_TRACE(type);
    EXPECT_EQ(plugin_->OnMenuInit(compose.Handle(), compose.Menu(), type), 0);
    EXPECT_EQ(Shape(compose.Menu()), before);
  }
  EXPECT_TRUE(vxhost::Host::Instance().Commands().empty());
}

TEST_F(PluginShell, EveryComposeMenuGetsASeparatorAndTheItemOfAFreshCommand) {
  vxhost::ComposeWindow compose(0, 0, 640, 480);
  HMENU tools = GetSubMenu(compose.Menu(), 3);
  const int original = GetMenuItemCount(tools);
  const std::vector<int> others = Shape(compose.Menu());

  // The host passes the same menu twice: each call adds its own pair.
  for (int call = 1; call <= 2; ++call) {
    SCOPED_TRACE(call);
    EXPECT_EQ(plugin_->OnMenuInit(compose.Handle(), compose.Menu(), VX_MENU_COMPOSE), 0);
    const auto& commands = vxhost::Host::Instance().Commands();
    // Commands are not deduplicated, so the list grows by one per call: 1 after the first pass, 2
    // after the second.
    ASSERT_EQ(commands.size(), static_cast<std::size_t>(call));
    const vxhost::Command& command = commands.back();
    EXPECT_EQ(command.Text, "ファイルを圧縮して添付する");
    EXPECT_EQ(command.MenuType, VX_MENU_COMPOSE);
    EXPECT_NE(command.Callback, nullptr);

    ASSERT_EQ(GetMenuItemCount(tools), original + 2 * call);
    // Each call appends its pair at the end. If the pop-up starts with 5 items, call 1 puts the
    // separator at 5 and the item at 6, and call 2 puts them at 7 and 8.
    const int separator = original + 2 * (call - 1);
    EXPECT_EQ(GetMenuState(tools, static_cast<UINT>(separator), MF_BYPOSITION) & MF_SEPARATOR,
              static_cast<UINT>(MF_SEPARATOR));
    EXPECT_EQ(GetMenuItemID(tools, separator), 0u);
    EXPECT_EQ(Text(tools, separator + 1), "圧縮して添付...");
    // The item's ID must equal the registered command's Id, which is what ties the menu entry to
    // the command.
    EXPECT_EQ(GetMenuItemID(tools, separator + 1), static_cast<UINT>(command.Id));
  }
  EXPECT_NE(vxhost::Host::Instance().Commands()[0].Id, vxhost::Host::Instance().Commands()[1].Id);
  // Only the fourth pop-up changed.
  std::vector<int> expected = others;
  // Shape's index 0 is the bar, so pop-up 3 is at index 4. Two calls each add a separator and an
  // item, 2 × 2 = 4.
  expected[4] += 4;
  EXPECT_EQ(Shape(compose.Menu()), expected);
}

TEST_F(PluginShell, TheInformationRecordGetsFourTextsAndNothingElse) {
  // The whole buffer is filled with one marker byte, so any write outside the expected texts
  // changes a byte that the final comparison checks.
  std::vector<char> record(1024, '\x5A');
  std::vector<char> expected = record;
  const std::string name = "Vordex! 圧縮添付 plug-in";
  const std::string version = "0.30";
  const std::string description =
      "ファイルを簡単な操作で圧縮と同時に添付します。\r\n"
      "このプラグインの動作には統合アーカイバ API (";
  const std::string descriptionEnd = ") のDLLが必要です。詳しくはreadme.txtをご覧ください。";

  // The address from GetProcAddress is cast to a plain function pointer first and then to the
  // entry's own type.
  auto info = reinterpret_cast<TVxcOnPlugInInfo>(
      reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleA("VxArc.dll"), "VXC_OnPlugInInfo")));
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info(record.data()), 0);

  // Read as C strings, each text ends at its first NUL, and that NUL is also where the written
  // range is taken to end below.
  const std::string vendor = record.data() + VX_INFO_VENDOR;
  const std::string text = record.data() + VX_INFO_DESCRIPTION;
  EXPECT_STREQ(record.data() + VX_INFO_NAME, name.c_str());
  EXPECT_FALSE(vendor.empty());
  // The vendor text is not pinned; it only has to be non-empty and shorter than 80 bytes.
  EXPECT_LT(vendor.size(), 80u);
  EXPECT_STREQ(record.data() + VX_INFO_VERSION, version.c_str());
  EXPECT_EQ(text.compare(0, description.size(), description), 0);
  // Strictly greater, so there is at least one byte between the checked start and the checked end
  // of the description. The text in between is not compared.
  ASSERT_GT(text.size(), description.size() + descriptionEnd.size());
  EXPECT_EQ(text.substr(text.size() - descriptionEnd.size()), descriptionEnd);

  // Every byte outside the four texts and their terminators is untouched.
  const std::pair<std::size_t, std::size_t> written[] = {{VX_INFO_NAME, name.size() + 1},
                                                         {VX_INFO_VENDOR, vendor.size() + 1},
                                                         {VX_INFO_VERSION, version.size() + 1},
                                                         {VX_INFO_DESCRIPTION, text.size() + 1}};
  // Copies only the four written ranges, terminators included, from the result into the expected
  // buffer. The whole-buffer comparison then fails on any other changed byte.
  for (const auto& [offset, size] : written) std::memcpy(expected.data() + offset, record.data() + offset, size);
  EXPECT_EQ(record, expected);
}

}  // namespace
}  // namespace plugintest
