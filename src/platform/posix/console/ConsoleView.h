// The console view of the dialogs: a console backend that also shows form
// windows as text and runs their modal loops from commands typed one a
// line. Program-independent: any program that shows the attachment dialog
// or the result window on a terminal installs it as its backend.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "platform/posix/vxui.h"

namespace vx {
class TForm;
}

namespace vxconsole {

class ConsoleView : public vxui::ConsoleBackend {
 public:
  ConsoleView(std::istream& in, std::ostream& out);
  ~ConsoleView() override;
  ConsoleView(const ConsoleView&) = delete;
  ConsoleView& operator=(const ConsoleView&) = delete;

  INT_PTR RunModal(HWND form) override;
  // A form shown without a modal loop (the progress window) is one line,
  // rewritten in place on the progress stream, when that is a terminal;
  // Ctrl+C while it is shown is its close box.
  void ShowFormState(HWND form) override;
  void ProcessMessages(HWND form) override;
  // Where that line goes (standard error unless set), whether it is a
  // terminal, and its width in columns.
  void SetProgressOutput(std::ostream* progress, bool terminal, int width);

  // The form as text.
  static std::string Render(const vx::TForm& form);
  // A form shown without a modal loop as one line of at most width columns
  // (code page 932, whose double-byte characters take two columns).
  static std::string StatusLine(const vx::TForm& form, int width);

 private:
  // One typed command for the attachment dialog or the result window;
  // what to tell the user when it does not fit.
  void ZipListCommand(vx::TForm& form, const std::string& line);
  void ResultCommand(vx::TForm& form, const std::string& line);
  void OtherCommand(vx::TForm& form, const std::string& line);

  void EndStatusLine();

  vxui::Backend* previous_;
  std::ostream* progress_;
  bool terminal_;
  int width_;
  bool lineShown_ = false;
  std::string lastLine_;
};

}  // namespace vxconsole
