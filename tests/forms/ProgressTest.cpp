// The progress window while an archive is made: the bar by bytes of the
// listed files, the member being packed, the window only past its delay,
// and a cancel that stops the library and brings the dialog back as the
// user left it, with nothing left in the temporary folder.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "FormFixture.h"
#include "forms/progressfm.h"

using namespace vx;
using arctest::ProgressStep;
using formtest::FormTest;
using vxtest::Sjis;

namespace {

using Strings = std::vector<std::string>;
// The value a progress record's 32-bit size fields carry for a member of 4 GiB or more; the form
// must then take that member's size from the list given to Start instead.
constexpr DWORD kClamped = 0xFFFFFFFFu;

// A clock the test moves.
struct TestClock {
  // Milliseconds, as the dialog tests' own comments count them; tests set it directly or add to
  // it.
  DWORD Now = 0;
  // The lambda captures this and reads Now at each call, so the form sees every later change; the
  // clock must outlive the form holding the function, which the fixtures ensure by declaring the
  // clock before the form.
  std::function<DWORD()> Fn() {
    return [this] { return Now; };
  }
};

// A member's first message: its name and size with nothing written yet.
ProgressStep Begin(const std::string& name, DWORD size) { return {ARCEXTRACT_BEGIN, name, size, 0}; }
ProgressStep Step(const std::string& name, DWORD size, DWORD written) {
  return {ARCEXTRACT_INPROCESS, name, size, written};
}
// The end message carries no name and no sizes; the bar is expected full after it.
ProgressStep End() { return {ARCEXTRACT_END, "", 0, 0}; }

// Sends one message to the form as the archive component relays it; the
// answer the library would get.
bool Send(TProgressForm& form, const ProgressStep& step) {
  // Zero-filled, so the unused record fields and the rest of the name buffer are zero.
  EXTRACTINGINFOEX info{};
  std::strncpy(info.exinfo.szSourceFileName, step.name.c_str(), FNAME_MAX32);
  info.exinfo.dwFileSize = step.fileSize;
  info.exinfo.dwWriteSize = step.writeSize;
  // Starts false, so a true result can only come from the form asking the library to stop.
  bool abort = false;
  // The sender is null: the form is called as a plain handler, with the state passed as an int.
  form.ArchiverProgress(nullptr, static_cast<std::int32_t>(step.state), &info, abort);
  return abort;
}

// Drives one TProgressForm with hand-made messages, while ui_ records and scripts what the form
// does with the message loop.
class ProgressWindow : public ::testing::Test {
 protected:
  // The form's clock is replaced before any test calls Start, so every delay below is measured on
  // the test clock.
  ProgressWindow() { form_.Clock = clock_.Fn(); }
  vxui::ScriptedBackend ui_;
  TestClock clock_;
  TProgressForm form_{nullptr};
};

// Each position is bytes done over the 4000 listed bytes on a scale of 1000: 500 gives 125, 2500
// gives 625. The open message names the temporary archive, yet the archive label keeps the name
// given to Start.
TEST_F(ProgressWindow, TheBarCountsBytesOfTheListedFiles) {
  form_.Start("report.zip", {{"a.txt", 1000}, {"b.txt", 3000}});
  const struct {
    ProgressStep step;
    std::uint64_t done;
    int position;
    const char* file;
  } cases[] = {
      {{ARCEXTRACT_OPEN, "C:\\temp\\report.zip", 0, 0}, 0, 0, ""},
      {Begin("a.txt", 1000), 0, 0, "a.txt"},
      {Step("a.txt", 1000, 500), 500, 125, "a.txt"},
      {Step("a.txt", 1000, 1000), 1000, 250, "a.txt"},
      {Begin("b.txt", 3000), 1000, 250, "b.txt"},
      {Step("b.txt", 3000, 1500), 2500, 625, "b.txt"},
      {End(), 4000, 1000, "b.txt"},
  };
  // Known at Start, before any message: 1000 + 3000 from the list.
  EXPECT_EQ(form_.BytesTotal(), 4000u);
  EXPECT_EQ(form_.ArchiveLabel->Caption, "report.zip");
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.step.state << " " << c.step.name << " " << c.step.writeSize);
    // Nothing here cancels, so every answer to the library stays false.
    EXPECT_FALSE(Send(form_, c.step));
    EXPECT_EQ(form_.BytesDone(), c.done);
    EXPECT_EQ(form_.ProgressBar->Position, c.position);
    // After End the file label still shows the last member.
    EXPECT_EQ(form_.FileLabel->Caption, c.file);
  }
}

TEST_F(ProgressWindow, AMemberOf4GiBOrMoreCountsWithItsListedSize) {
  // The record's 32-bit fields show such a member as 0xFFFFFFFF.
  form_.Start("big.zip", {{"video.mp4", 5000000000ull}, {"notes.txt", 1000000000ull}});
  // The clamped size must not be used as the member's size; the written count 3000000000 still
  // fits in 32 bits and counts as it stands.
  Send(form_, Begin("video.mp4", kClamped));
  Send(form_, Step("video.mp4", kClamped, 3000000000u));
  EXPECT_EQ(form_.BytesDone(), 3000000000ull);
  // The next member's start counts video.mp4 as its full listed 5000000000 bytes, not 4294967295.
  Send(form_, Begin("notes.txt", 1000000000u));
  EXPECT_EQ(form_.BytesDone(), 5000000000ull);
  // 5000000000 * 1000 / 6000000000 is 833.3, truncated to 833; the product needs 64 bits.
  EXPECT_EQ(form_.ProgressBar->Position, 833);
  Send(form_, End());
  EXPECT_EQ(form_.ProgressBar->Position, 1000);
}

TEST_F(ProgressWindow, TheBarNeverGoesBackNorPastItsEnd) {
  form_.Start("x.zip", {{"a.txt", 1000}});
  Send(form_, Begin("a.txt", 1000));
  Send(form_, Step("a.txt", 1000, 800));
  // 800 of 1000 listed bytes gives 800.
  EXPECT_EQ(form_.ProgressBar->Position, 800);
  // A library that goes over a member twice, or counts past its size.
  Send(form_, Begin("a.txt", 1000));
  // A second start of the same member takes the bar to 1000 and no further.
  EXPECT_EQ(form_.ProgressBar->Position, 1000);
  // Neither 5000 written for a 1000-byte member nor a member missing from the list moves the bar
  // past 1000.
  Send(form_, Step("a.txt", 1000, 5000));
  Send(form_, Begin("unlisted.txt", 9000));
  EXPECT_EQ(form_.ProgressBar->Position, 1000);
  // Nothing to read: the bar stays empty until the end.
  form_.Start("empty.zip", {{"empty.txt", 0}});
  Send(form_, Begin("empty.txt", 0));
  // The total is zero here, so the position stays 0 rather than coming from a division by it.
  EXPECT_EQ(form_.ProgressBar->Position, 0);
}

// The window appears once 500 ms have passed since Start: at 10500 but not at 10499. From then on
// the user gets the message loop at most once every 50 ms from the last time: 10520 is 20 ms after
// 10500, 10550 is 50 ms after, and 10551 only 1 ms after.
TEST_F(ProgressWindow, AppearsOnlyOnceTheJobHasLastedLongerThanTheDelay) {
  // Set before Start, since the delay counts from there.
  clock_.Now = 10000;
  form_.Start("x.zip", {{"a.txt", 100}});
  const struct {
    DWORD now;
    bool visible;
    int processed;  // times the user could act on it so far
  } cases[] = {
      {10000, false, 0}, {10499, false, 0}, {10500, true, 1},
      {10520, true, 1},  // within the refresh interval
      {10550, true, 2},  {10551, true, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.now);
    clock_.Now = c.now;
    // The same message each time; only the time differs.
    Send(form_, Step("a.txt", 100, 50));
    EXPECT_EQ(form_.Visible(), c.visible);
    // No message loop at all while the window is hidden.
    EXPECT_EQ(ui_.ProcessMessagesCalls(), c.processed);
  }
}

TEST_F(ProgressWindow, ACancelIsTheAnswerToTheNextMessage) {
  // Once through the cancel button and once through the window's close box, on the same form.
  for (const bool closeBox : {false, true}) {
    SCOPED_TRACE(closeBox ? "close box" : "キャンセル");
    // Start must clear the previous pass's cancel and re-enable the button, or the second pass's
    // first answer would be true.
    form_.Start("x.zip", {{"a.txt", 100}, {"b.txt", 100}});
    // 1000 ms past Start, beyond the delay, so the window shows on the first message.
    clock_.Now += 1000;
    EXPECT_FALSE(Send(form_, Begin("a.txt", 100)));
    // A hidden window takes no click, so the rest would test nothing.
    ASSERT_TRUE(form_.Visible());
    if (closeBox)
      form_.UserClose();
    else
      EXPECT_TRUE(form_.UserClick(form_.CancelButton));
    EXPECT_TRUE(form_.Cancelled());
    // The first cancel disables the button, so a second click cannot be taken.
    EXPECT_FALSE(form_.CancelButton->Enabled) << "the click was taken";
    // The cancel is not answered at the click but to the library's next message.
    EXPECT_TRUE(Send(form_, Step("a.txt", 100, 100)));
    form_.Hide();
  }
}

// The hook runs inside Send while the form hands over the message loop; a click made there is
// answered to that same message.
TEST_F(ProgressWindow, TheUserActsOnItWhileTheLibraryWorks) {
  // What the view hands over while the caller lets the user act.
  ui_.OnProcessMessages([this](HWND window) {
    // The loop is run for the progress window's own handle.
    EXPECT_EQ(window, form_.Handle());
    if (form_.FileLabel->Caption == "b.txt") form_.UserClick(form_.CancelButton);
  });
  form_.Start("x.zip", {{"a.txt", 100}, {"b.txt", 100}});
  clock_.Now = 1000;
  // At 1000 ms the delay has passed and the loop runs, but with a.txt on the label nothing is
  // clicked.
  EXPECT_FALSE(Send(form_, Begin("a.txt", 100)));
  clock_.Now = 2000;
  // The label already reads b.txt when the loop runs, so the form updates it before handing over
  // the loop, and the click made there makes this very message answer true.
  EXPECT_TRUE(Send(form_, Begin("b.txt", 100)));
}

// The dialog with a library that sends progress as it packs.
class DialogProgress : public FormTest {
 protected:
  // C:\d\a.txt (1000 bytes), b.txt (3000) and c.txt (2000) as report.zip
  // (or report.lzh).
  TZipListForm& Ready(const std::string& library = "forms-files/ZIP32J.DLL") {
    // An LHA library gets a dialog without UNZIP32; any other gets UNZIP32 beside it.
    const bool lha = library.find("UNLHA32") != std::string::npos;
    TZipListForm& f = lha ? Dialog({library}) : Dialog({library, "forms-files/UNZIP32.DLL"});
    // Replaced before Attach, so the progress window the dialog makes uses the test clock.
    f.ProgressClock = clock_.Fn();
    File("d/a.txt", std::string(1000, 'a'));
    File("d/b.txt", std::string(3000, 'b'));
    File("d/c.txt", std::string(2000, 'c'));
    // The open dialog's answer; Add appends the three in this order.
    ui_.AnswerOpen({C("d/a.txt"), C("d/b.txt"), C("d/c.txt")});
    f.UserClick(f.AddButton);
    f.UserClick(lha ? f.LhaRadioButton : f.ZipRadioButton);
    // Typed after the format click, so the name is exactly this text.
    f.UserEnterText(f.FileNameEdit, lha ? "report.lzh" : "report.zip");
    return f;
  }
  // What the library sends for the three files.
  std::vector<ProgressStep> Steps() const {
    // Nine messages: the open, a start and writes for each file, and the end; the archive name is
    // in Shift_JIS, as the library sends it.
    return {{ARCEXTRACT_OPEN, Sjis("C:\\temp\\report.zip"), 0, 0},
            Begin(C("d/a.txt"), 1000), Step(C("d/a.txt"), 1000, 1000),
            Begin(C("d/b.txt"), 3000), Step(C("d/b.txt"), 3000, 1500), Step(C("d/b.txt"), 3000, 3000),
            Begin(C("d/c.txt"), 2000), Step(C("d/c.txt"), 2000, 2000), End()};
  }
  // True when the click on Attach ended the dialog; Shown records whether the dialog was still
  // visible once the click returned.
  bool Press(TZipListForm& f, bool* Shown = nullptr) {
    return EndsDialog([&] {
      f.UserClick(f.AttachBitBtn);
      if (Shown != nullptr) *Shown = f.Visible();
    });
  }
  // The temporary folder must exist under Root() for this to be asked.
  bool TempIsEmpty() const { return std::filesystem::is_empty(Root() + "/temp"); }
  // Cancels once the window shows this member.
  void CancelAt(TZipListForm& f, const std::string& member) {
    // The hook stays on ui_ until replaced, so later presses in the same test are cancelled too
    // unless it is cleared; f.ProgressForm() is null before the window exists.
    ui_.OnProcessMessages([&f, member](HWND) {
      TProgressForm* p = f.ProgressForm();
      if (p != nullptr && p->FileLabel->Caption == member) p->UserClick(p->CancelButton);
    });
  }
  // The dialog is as the user left it in Ready.
  void ExpectAsLeft(TZipListForm& f) {
    // An empty archive name means no archive was handed on.
    EXPECT_TRUE(f.ZipFileName().empty());
    EXPECT_FALSE(f.Packed());
    EXPECT_EQ(Items(), (Strings{C("d/a.txt"), C("d/b.txt"), C("d/c.txt")}));
    // Type 0 is LHA, which Ready chose through UNLHA32.
    EXPECT_EQ(f.FileNameEdit->Text, f.ArchiveType() == 0 ? "report.lzh" : "report.zip");
    EXPECT_FALSE(f.ShowResultCheckBox->Checked());
  }

  TestClock clock_;
};

// Nine messages 40 ms apart reach at most 360 ms, inside the 500 ms delay, so the window never
// shows and the user never gets the message loop.
TEST_F(DialogProgress, ASmallJobShowsNoWindow) {
  TZipListForm& f = Ready();
  std::vector<bool> shown;
  arctest::ScriptProgress(Steps(), [&](int) {
    clock_.Now += 40;  // all of it well within the delay
    // The progress form may not exist at all, so null counts as not shown.
    shown.push_back(f.ProgressForm() != nullptr && f.ProgressForm()->Visible());
  });
  EXPECT_TRUE(Press(f));
  EXPECT_THAT(shown, ::testing::Each(false));
  EXPECT_EQ(shown.size(), Steps().size());
  EXPECT_EQ(ui_.ProcessMessagesCalls(), 0);
  // The progress form is gone once the job ends.
  EXPECT_EQ(f.ProgressForm(), nullptr);
  EXPECT_EQ(f.ZipFileName(), C("temp/report.zip"));
  EXPECT_TRUE(ui_.Boxes().empty());
}

// A message every 200 ms: the window stays hidden at 200 and 400 ms and shows at 600, more than
// 500 ms after Attach. With 6000 listed bytes, 1000 done gives 166, 2500 gives 416, 4000 gives
// 666, and the end gives 1000.
TEST_F(DialogProgress, TheWindowShowsTheArchiveTheMemberAndTheBarPastTheDelay) {
  TZipListForm& f = Ready();
  struct Seen {
    bool visible;
    std::string archive, file;
    int position;
  };
  std::vector<Seen> seen;  // after each message but the last
  arctest::ScriptProgress(Steps(), [&](int index) {
    // The callback runs before each message, so at index i it sees the window as message i - 1
    // left it; index 0 comes before any message.
    if (index > 0) {
      const TProgressForm& p = *f.ProgressForm();
      seen.push_back({p.Visible(), p.ArchiveLabel->Caption, p.FileLabel->Caption, p.ProgressBar->Position});
    }
    clock_.Now += 200;
  });
  EXPECT_TRUE(Press(f));
  ASSERT_EQ(seen.size(), Steps().size() - 1);
  const Seen expected[] = {
      {false, "report.zip", "", 0},                 // open, at 200 ms
      {false, "report.zip", C("d/a.txt"), 0},       // 400 ms
      {true, "report.zip", C("d/a.txt"), 166},      // 600 ms: shown
      {true, "report.zip", C("d/b.txt"), 166},
      {true, "report.zip", C("d/b.txt"), 416},
      {true, "report.zip", C("d/b.txt"), 666},
      {true, "report.zip", C("d/c.txt"), 666},
      {true, "report.zip", C("d/c.txt"), 1000},
  };
  for (std::size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_EQ(seen[i].visible, expected[i].visible);
    EXPECT_EQ(seen[i].archive, expected[i].archive);
    EXPECT_EQ(seen[i].file, expected[i].file);
    EXPECT_EQ(seen[i].position, expected[i].position);
  }
  // Once visible, the window hands over the message loop.
  EXPECT_GT(ui_.ProcessMessagesCalls(), 0);
  EXPECT_EQ(f.ProgressForm(), nullptr) << "gone with the job";
  EXPECT_EQ(f.ZipFileName(), C("temp/report.zip"));
}

TEST_F(DialogProgress, ACancelStopsTheLibraryAndBringsTheDialogBackWithNothingLeft) {
  const struct {
    const char* name;
    std::string member;
    std::size_t answers;  // messages the library sent, the last answered 1
  } cases[] = {
      {"first member", C("d/a.txt"), 2},
      {"middle member", C("d/b.txt"), 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the library calls recorded by the previous pass, so the counts below are this pass's
    // own.
    arctest::Reset();
    TZipListForm& f = Ready();
    // Each pass starts its time from zero, so both see the window show on the first message.
    clock_.Now = 0;
    arctest::ScriptProgress(Steps(), [&](int) { clock_.Now += 600; });
    CancelAt(f, c.member);
    bool shown = false;
    // The dialog stays open and stays visible after the cancel.
    EXPECT_FALSE(Press(f, &shown));
    EXPECT_TRUE(shown);
    // One call: the cancelled job does not restart the library.
    const auto calls = arctest::CallsOf("Zip");
    ASSERT_EQ(calls.size(), 1u);
    ASSERT_EQ(calls[0].progressAnswers.size(), c.answers);
    // The last answer, 1, is the cancel.
    EXPECT_EQ(calls[0].progressAnswers.back(), 1);
    EXPECT_EQ(f.CompressResult(), ARCERR_USER_CANCEL);
    EXPECT_TRUE(TempIsEmpty()) << "the library's partial archive is removed";
    ExpectAsLeft(f);
    // The format the user chose is kept too.
    EXPECT_TRUE(f.ZipRadioButton->Checked());
    EXPECT_TRUE(ui_.Boxes().empty()) << "no error box: the user asked for it";
    // And it can be tried again.
    ui_.OnProcessMessages(nullptr);
    EXPECT_TRUE(Press(f));
    EXPECT_EQ(f.ZipFileName(), C("temp/report.zip"));
    EXPECT_EQ(f.CompressResult(), 0);
    // Removed so the next pass's empty-folder check holds.
    std::filesystem::remove(Root() + "/temp/report.zip");
  }
}

// LHA with self-extracting on, cancelled at the second member.
TEST_F(DialogProgress, ACancelBeforeTheSelfExtractingStepSkipsIt) {
  TZipListForm& f = Ready("forms-files/UNLHA32.DLL");
  // Checking the box renames the archive to report.exe, which the end of this test expects to be
  // kept.
  f.UserClick(f.SfxCheckBox);
  arctest::ScriptProgress(Steps(), [&](int) { clock_.Now += 600; });
  CancelAt(f, C("d/b.txt"));
  EXPECT_FALSE(Press(f));
  // One command line: the packing; nothing more is run after the cancel.
  EXPECT_EQ(CommandLines("Unlha").size(), 1u) << "no self-extracting program made";
  EXPECT_TRUE(TempIsEmpty());
  EXPECT_TRUE(f.SfxCheckBox->Checked());
  EXPECT_EQ(f.FileNameEdit->Text, "report.exe");
  EXPECT_TRUE(f.ZipFileName().empty());
}

// The library sends no messages, so the click can only be seen once it returns.
TEST_F(DialogProgress, ALibraryWithoutProgressIsCancelledWhenItReturns) {
  TZipListForm& f = Ready();
  arctest::ScriptProgressCount(0);
  // The clock moves on while the library works unseen.
  f.ProgressClock = [this] { return clock_.Now += 600; };
  // No member message arrives, so the label stays empty; that is the label the hook waits for.
  CancelAt(f, "");
  EXPECT_FALSE(Press(f));
  EXPECT_EQ(f.CompressResult(), 0) << "the library finished before the click was seen";
  EXPECT_TRUE(TempIsEmpty()) << "the finished archive is not sent, and removed";
  ExpectAsLeft(f);
}

// A whole folder dropped and answered Yes replaces the list with names relative to the folder; a
// cancel at its second member must put back the list and name Ready left.
TEST_F(DialogProgress, ACancelledWholeFolderPutsBackTheListAndTheName) {
  TZipListForm& f = Ready();
  File("Docs/x.txt", "x");
  File("Docs/sub/y.txt", "y");
  ui_.AnswerBox(IDYES);  // pack the folder whole
  // Relative names, as the library reports members of a folder packed whole.
  arctest::ScriptProgress({Begin("x.txt", 1), Begin("sub\\y.txt", 1), End()}, [&](int) { clock_.Now += 600; });
  CancelAt(f, "sub\\y.txt");
  bool shown = false;
  // The drop sits inside EndsDialog because a Yes starts the attach at once.
  const bool ended = EndsDialog([&] {
    Drop({C("Docs")});
    shown = f.Visible();
  });
  EXPECT_FALSE(ended);
  EXPECT_TRUE(shown);
  EXPECT_TRUE(TempIsEmpty());
  ExpectAsLeft(f);
  // Every scripted answer was used, the box's and the open dialog's alike.
  EXPECT_EQ(ui_.Unused(), 0u);
}

}  // namespace
