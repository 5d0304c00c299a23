// The console view of the progress window: one line rewritten in place on
// a terminal's standard error, nothing on a log or a pipe, and Ctrl+C as
// the window's close box.
#include <gtest/gtest.h>

#include <signal.h>

#include <sstream>
#include <string>

#include "forms/progressfm.h"
#include "platform/posix/console/ConsoleView.h"

using vx::TProgressForm;

namespace {

// Literals written with u8 are of type char8_t, so they are converted here to std::string before
// being compared with the bytes the view writes.
std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

class ConsoleProgress : public ::testing::Test {
 protected:
  // The clock is pinned to now_, so the line depends only on the form's state. The job has one
  // file of size 1000, and position 250 shows as 25%.
  ConsoleProgress() {
    form_.Clock = [this] { return now_; };
    form_.Start("report.zip", {{"a.txt", 1000}});
    form_.FileLabel->Caption = "d\\a.txt";
    form_.ProgressBar->Position = 250;
  }
  std::istringstream in_;
  std::ostringstream out_;
  vxconsole::ConsoleView view_{in_, out_};
  DWORD now_ = 0;
  TProgressForm form_{nullptr};
};

// The cases show that the line keeps at most width minus one columns. A width one more than the
// full line keeps it whole, and an equal width drops its last character. A width of 3 leaves two
// columns, exactly the two-column 圧, and a width of 2 leaves one column, so nothing fits.
TEST_F(ConsoleProgress, TheLineNamesTheJobItsShareAndTheFileWithinTheWidth) {
  const std::string full = "圧縮しています... report.zip 25% (Ctrl+C: キャンセル) d\\a.txt";
  const struct {
    int width;
    std::string line;
  } cases[] = {
      {200, full},
      {static_cast<int>(full.size()) + 1, full},
      {static_cast<int>(full.size()), full.substr(0, full.size() - 1)},
      // 圧 takes two columns: a width of two leaves room for nothing.
      {3, full.substr(0, 2)},
      {2, ""},
      {0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    EXPECT_EQ(vxconsole::ConsoleView::StatusLine(form_, c.width), c.line);
  }
}

// Each update returns to the line start with \r and erases the rest of the line with ESC [K.
// Hiding writes only those two, which leaves the line empty.
TEST_F(ConsoleProgress, OnATerminalOneLineIsRewrittenAndClearedAtTheEnd) {
  std::ostringstream progress;
  // The flag marks the progress stream as a terminal. The form writes its line there and never to
  // out_.
  view_.SetProgressOutput(&progress, true, 80);
  form_.Show();
  const std::string first = Utf8(u8"圧縮しています... report.zip 25% (Ctrl+C: キャンセル) d\\a.txt");
  EXPECT_EQ(progress.str(), "\r" + first + "\x1b[K");
  form_.Show();  // nothing changed: nothing written
  EXPECT_EQ(progress.str(), "\r" + first + "\x1b[K");
  form_.ProgressBar->Position = 500;
  // After the position moves to 500 of 1000, this redraw writes a second line showing 50%.
  VxShowFormState(form_.Handle());
  const std::string second = Utf8(u8"圧縮しています... report.zip 50% (Ctrl+C: キャンセル) d\\a.txt");
  EXPECT_EQ(progress.str(), "\r" + first + "\x1b[K\r" + second + "\x1b[K");
  form_.Hide();
  EXPECT_EQ(progress.str(), "\r" + first + "\x1b[K\r" + second + "\x1b[K\r\x1b[K");
  EXPECT_TRUE(out_.str().empty()) << "the dialog's output is left alone";
}

// With the terminal flag off, neither showing, updating nor hiding writes a single byte.
TEST_F(ConsoleProgress, NothingExtraWhenStandardErrorIsNoTerminal) {
  std::ostringstream progress;
  view_.SetProgressOutput(&progress, false, 80);
  form_.Show();
  form_.ProgressBar->Position = 900;
  VxShowFormState(form_.Handle());
  form_.Hide();
  EXPECT_EQ(progress.str(), "");
}

TEST_F(ConsoleProgress, CtrlCWhileShownCancelsAndTheOldHandlerComesBack) {
  // A lambda with no captures can only reach static storage. A handler should only write a
  // volatile sig_atomic_t.
  static volatile sig_atomic_t before = 0;
  struct sigaction own {}, old {};
  own.sa_handler = [](int) { before = 1; };
  sigemptyset(&own.sa_mask);
  // The test installs its own handler first. This shows that the form replaces it while it is
  // shown and restores it when it is hidden.
  ASSERT_EQ(sigaction(SIGINT, &own, &old), 0);
  std::ostringstream progress;
  view_.SetProgressOutput(&progress, false, 80);
  form_.Show();
  // The signal only marks the request. The form reads it when messages are processed.
  raise(SIGINT);
  EXPECT_FALSE(form_.Cancelled()) << "acted on only when the caller lets the user act";
  VxProcessMessages(form_.Handle());
  EXPECT_TRUE(form_.Cancelled());
  EXPECT_EQ(before, 0);
  form_.Hide();
  raise(SIGINT);
  EXPECT_EQ(before, 1) << "the program's own handler is back once the window is gone";
  // The handler that was there before the test is restored, so later tests see SIGINT as before.
  sigaction(SIGINT, &old, nullptr);
}

}  // namespace
