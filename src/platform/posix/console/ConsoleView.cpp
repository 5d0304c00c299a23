/*
 * Shows form windows on a terminal and drives them from typed commands. RunModal renders the form,
 * reads a line and passes it to the command handler for the form's class. The handler acts through
 * the form's User* calls as a user would, until VxEndModal marks the loop ended or input runs out.
 * A form shown without a modal loop becomes one status line on the progress stream, rewritten in
 * place. While that line is up, SIGINT is hooked, and ProcessMessages turns a noted Ctrl+C into a
 * close. EndStatusLine erases the line and restores the earlier handler. The view installs itself
 * as the backend on construction and restores the previous one on destruction.
 */
#include "platform/posix/console/ConsoleView.h"

#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <ostream>
#include <sstream>

#include "forms/Forms.h"

namespace vxconsole {

using vx::TControl;
using vx::TControlKind;
using vx::TForm;

namespace {

// Printed when the attachment dialog opens and again after any command it does not know.
const char kZipCommands[] =
    "Commands: add PATH... | drop PATH... | folder [PATH] | select N... | remove | key delete |\n"
    "  dblclick N | name TEXT | format lha|zip|cab|tgz|bz2 | sfx on|off | result on|off | attach | cancel\n";

// The form comes from the window's GWLP_USERDATA; callers check for null.
TForm* FormOf(HWND window) { return reinterpret_cast<TForm*>(GetWindowLongPtrA(window, GWLP_USERDATA)); }

std::string Text(const std::string& cp932) { return vxui::ToTerminal(cp932); }

// Text with CR LF (or a lone CR or LF) as terminal line ends, indented.
std::string Indented(const std::string& text, const char* indent) {
  // For example, "a\r\nb" with indent "  | " gives "  | a\n  | b\n", because CR LF counts as one
  // break.
  std::string out = indent;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      if (i + 1 < text.size() && text[i] == '\r' && text[i + 1] == '\n') ++i;
      out += std::string("\n") + indent;
    } else {
      out += text[i];
    }
  }
  return out + "\n";
}

template <typename T>
T* Control(TForm& form, const char* name, TControlKind kind) {
  TControl* c = form.FindControl(name);
  // Null when the name is absent or the control is of another kind, so the static_cast is only
  // applied to the matching kind.
  return c != nullptr && c->Kind == kind ? static_cast<T*>(c) : nullptr;
}

bool ParseIndex(const std::string& word, int& index) {
  char* end = nullptr;
  const long value = std::strtol(word.c_str(), &end, 10);
  // Typed numbers are 1-based, so "3" becomes index 2. Empty words, trailing characters, 0,
  // negative numbers and anything above 1000000 are refused.
  if (word.empty() || *end != '\0' || value < 1 || value > 1000000) return false;
  index = static_cast<int>(value) - 1;
  return true;
}

// The Windows path of a typed POSIX path that must exist (as a folder when
// Folder, else as a file; either when Any). A name code page 932 cannot
// hold reaches the dialog as the ANSI functions would hand it over. Empty
// after saying why not.
std::string ExistingPath(std::ostream& out, const std::string& typed, bool folder, bool any) {
  struct stat st;
  if (stat(typed.c_str(), &st) != 0) {
    out << "No such file or folder: " << typed << "\n";
    return std::string();
  }
  // Unless any is set, a folder where a file is wanted (or the reverse) is refused; drop passes
  // any, so it takes both.
  if (!any && S_ISDIR(st.st_mode) != folder) {
    out << (folder ? "Not a folder: " : "Not a file: ") << typed << "\n";
    return std::string();
  }
  const std::string win = vxui::WinPathOf(typed);
  if (win.empty()) out << "No drive holds " << typed << "\n";
  return win;
}

// Ctrl+C while a progress line is shown: noted here, acted on when the
// caller next lets the user act.
volatile sig_atomic_t interrupted = 0;
// Holds the handler that HookInterrupt replaced. interruptHooked records whether sigaction
// succeeded, so UnhookInterrupt restores only a handler it actually replaced.
struct sigaction previousInterrupt;
bool interruptHooked = false;

void NoteInterrupt(int) { interrupted = 1; }

void HookInterrupt() {
  // Repeated calls hook only once, so previousInterrupt keeps the original handler instead of
  // NoteInterrupt.
  if (interruptHooked) return;
  struct sigaction action {};
  action.sa_handler = &NoteInterrupt;
  sigemptyset(&action.sa_mask);
  // A Ctrl+C noted before this hook is forgotten.
  interrupted = 0;
  interruptHooked = sigaction(SIGINT, &action, &previousInterrupt) == 0;
}

void UnhookInterrupt() {
  if (!interruptHooked) return;
  sigaction(SIGINT, &previousInterrupt, nullptr);
  interruptHooked = false;
  interrupted = 0;
}

int TerminalWidth(int fd) {
  struct winsize size {};
  // Falls back to 80 columns when the query fails or reports zero.
  if (ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 80;
}

// At most columns columns of code page 932 text, cut between characters.
std::string CutToColumns(const std::string& cp932, int columns) {
  std::size_t i = 0;
  while (i < cp932.size()) {
    const auto lead = static_cast<unsigned char>(cp932[i]);
    // Lead bytes 0x81–0x9F and 0xE0–0xFC take two bytes and two columns. With 3 columns, "ab" plus
    // a double-byte character stops at 2, because the character would reach 4, so no character is
    // split; a negative count gives empty text.
    const std::size_t n = (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC) ? 2 : 1;
    if (i + n > static_cast<std::size_t>(columns > 0 ? columns : 0)) break;
    i += n;
  }
  // A lead byte at the very end counts as two bytes and would push i past the size; min keeps
  // substr within the text.
  return cp932.substr(0, std::min(i, cp932.size()));
}

void RenderControl(std::ostringstream& s, const TControl& c) {
  // Only this control's own Visible is checked; Render passes each child here separately.
  if (!c.Visible) return;
  const char* disabled = c.Enabled ? "" : "  (disabled)";
  const char* indent = c.Parent != nullptr ? "    " : "";
  switch (c.Kind) {
    case TControlKind::Label:
      // A caption of more than one line keeps its line breaks.
      s << Indented(Text(c.Caption) + (static_cast<const vx::TLabel&>(c).FocusControl != nullptr ? ":" : ""), indent);
      break;
    case TControlKind::ListBox: {
      const auto& list = static_cast<const vx::TListBox&>(c);
      if (list.Count() == 0) s << indent << "    (no items)\n";
      for (int i = 0; i < list.Count(); ++i)
        s << indent << (list.Selected(i) ? "  * " : "    ") << i + 1 << "  " << Text(list.Item(i)) << "\n";
      break;
    }
    case TControlKind::Edit:
      s << indent << "    [" << Text(static_cast<const vx::TEdit&>(c).Text) << "]" << disabled << "\n";
      break;
    case TControlKind::CheckBox:
      s << indent << (static_cast<const vx::TCheckBox&>(c).Checked() ? "[x] " : "[ ] ") << Text(c.Caption) << disabled
        << "\n";
      break;
    case TControlKind::RadioButton:
      s << indent << (static_cast<const vx::TRadioButton&>(c).Checked() ? "(*) " : "( ) ") << Text(c.Caption)
        << disabled << "\n";
      break;
    case TControlKind::GroupBox:
      s << indent << Text(c.Caption) << ":" << disabled << "\n";
      break;
    case TControlKind::Memo:
      s << Indented(Text(static_cast<const vx::TMemo&>(c).Text), "  | ");
      break;
    case TControlKind::ProgressBar: {
      const auto& bar = static_cast<const vx::TProgressBar&>(c);
      const int range = bar.Max - bar.Min;
      // The percentage is relative to Min: with Min 0, Max 200 and Position 50 it is 25. A range
      // of zero or less shows 0.
      s << indent << "    " << (range > 0 ? (bar.Position - bar.Min) * 100 / range : 0) << "%\n";
      break;
    }
    case TControlKind::Button:
      break;  // the commands stand for the buttons
  }
}

}  // namespace

ConsoleView::ConsoleView(std::istream& in, std::ostream& out)
    : ConsoleBackend(in, out),
      previous_(vxui::SetBackend(this)),
      progress_(&std::cerr),
      terminal_(isatty(STDERR_FILENO) != 0),
      width_(terminal_ ? TerminalWidth(STDERR_FILENO) : 80) {}

ConsoleView::~ConsoleView() {
  // The status line is erased and SIGINT restored before the previous backend returns.
  EndStatusLine();
  vxui::SetBackend(previous_);
}

void ConsoleView::SetProgressOutput(std::ostream* progress, bool terminal, int width) {
  // The line is erased on the old stream before switching streams.
  EndStatusLine();
  progress_ = progress;
  terminal_ = terminal;
  width_ = width;
}

std::string ConsoleView::StatusLine(const TForm& form, int width) {
  std::string line = form.Caption;
  std::string tail;
  bool first = true;
  for (const TControl* c : form.Controls()) {
    if (!c->Visible) continue;
    // The progress bar and the first label join the line, and later labels go to the tail. With
    // labels "Compressing" and "a.txt" and a bar at 40%, the line reads "Caption 40% Compressing
    // (Ctrl+C: …) a.txt".
    if (c->Kind == TControlKind::ProgressBar) {
      const auto& bar = static_cast<const vx::TProgressBar&>(*c);
      const int range = bar.Max - bar.Min;
      line += " " + std::to_string(range > 0 ? (bar.Position - bar.Min) * 100 / range : 0) + "%";
    } else if (c->Kind == TControlKind::Label && !c->Caption.empty()) {
      // The first label names the job, the later ones change as it goes
      // and come last, where a narrow terminal cuts them.
      (first ? line : tail) += " " + c->Caption;
      first = false;
    }
  }
  line += " (Ctrl+C: \x83\x4C\x83\x83\x83\x93\x83\x5A\x83\x8B)" + tail;  // キャンセル in code page 932
  // The cut keeps the line one column short of the width.
  return CutToColumns(line, width - 1);
}

void ConsoleView::ShowFormState(HWND window) {
  TForm* form = FormOf(window);
  if (form == nullptr || progress_ == nullptr) return;
  // Hiding the form ends the status line and releases Ctrl+C.
  if (!form->Visible()) {
    EndStatusLine();
    return;
  }
  // The hook is set even when the output is not a terminal, so Ctrl+C can still close the form.
  HookInterrupt();
  if (!terminal_) return;  // a log or a pipe gets nothing extra
  const std::string line = Text(StatusLine(*form, width_));
  if (lineShown_ && line == lastLine_) return;
  *progress_ << "\r" << line << "\x1b[K" << std::flush;
  lineShown_ = true;
  lastLine_ = line;
}

void ConsoleView::ProcessMessages(HWND window) {
  if (!interrupted) return;
  // The flag is cleared first, so one Ctrl+C closes the form only once.
  interrupted = 0;
  if (TForm* form = FormOf(window)) form->UserClose();
}

void ConsoleView::EndStatusLine() {
  UnhookInterrupt();
  // The terminal is only written to when a line was actually shown.
  if (lineShown_ && progress_ != nullptr) *progress_ << "\r\x1b[K" << std::flush;
  lineShown_ = false;
  lastLine_.clear();
}

std::string ConsoleView::Render(const TForm& form) {
  std::ostringstream s;
  s << "=== " << Text(form.Caption) << " ===\n";
  // Controls of a group follow the group.
  for (const TControl* c : form.Controls()) {
    // Top-level controls come in form order, each followed by its children.
    if (c->Parent != nullptr) continue;
    RenderControl(s, *c);
    for (const TControl* child : form.Controls())
      if (child->Parent == c) RenderControl(s, *child);
  }
  return s.str();
}

INT_PTR ConsoleView::RunModal(HWND window) {
  TForm* form = FormOf(window);
  // A window without a form gets the plain console report and is given up.
  if (form == nullptr) return ConsoleBackend::RunModal(window);
  const std::string kind = form->ClassName();
  if (kind == "TZipListForm") Out() << "\n" << kZipCommands;
  INT_PTR result = IDCANCEL;
  // VxEndModal, called by the form's handlers in response to commands, ends this loop, and result
  // then holds its value.
  while (!vxui::ModalEnded(window, &result)) {
    Out() << "\n" << Render(*form);
    if (kind == "TResultForm") Out() << "[" << Text("Ok") << "]\n";
    Out() << (kind == "TResultForm" ? "ok> " : "> ");
    std::string line;
    if (!ReadLine(line)) {
      // The end of input closes the window as its close box would.
      form->UserClose();
      // If closing did not end the loop, it is given up with IDCANCEL and no closed message is
      // printed.
      if (!vxui::ModalEnded(window, &result)) return IDCANCEL;
      break;
    }
    if (kind == "TZipListForm")
      ZipListCommand(*form, line);
    else if (kind == "TResultForm")
      ResultCommand(*form, line);
    else
      OtherCommand(*form, line);
  }
  Out() << "(" << Text(form->Caption) << " closed)\n";
  return result;
}

void ConsoleView::ZipListCommand(TForm& form, const std::string& line) {
  const std::vector<std::string> words = vxui::SplitWords(line);
  if (words.empty()) return;
  const std::string& command = words[0];
  const std::vector<std::string> args(words.begin() + 1, words.end());
  auto* list = Control<vx::TListBox>(form, "FilesListBox", TControlKind::ListBox);
  // A missing control and a refused click are both reported as disabled, under the caption if one
  // exists, otherwise the name.
  auto click = [&](const char* name) {
    TControl* c = form.FindControl(name);
    if (c == nullptr || !form.UserClick(c)) Out() << Text(c != nullptr ? c->Caption : name) << " is disabled.\n";
  };

  if (command == "add" || command == "drop") {
    if (args.empty()) {
      Out() << command << " needs one or more paths.\n";
      return;
    }
    std::vector<std::string> paths;
    for (const std::string& typed : args) {
      // Add wants files and drop takes files or folders. The first bad path aborts the whole
      // command, so nothing is added or dropped.
      const std::string win = ExistingPath(Out(), typed, false, command == "drop");
      if (win.empty()) return;
      paths.push_back(win);
    }
    if (command == "add") {
      // The preset answers the file-open dialog that the Add button's handler opens. Clearing
      // afterwards keeps an unused preset from answering a later dialog.
      PresetOpenFiles(paths);
      click("AddButton");
      ClearPresets();
    } else if (!vxui::AcceptsDrops(form.Handle())) {
      Out() << "This window does not accept dropped files.\n";
    } else {
      // The drop is handed over as WM_DROPFILES, whose receiver frees it with DragFinish.
      SendMessageA(form.Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(vxui::CreateDrop(paths)), 0);
    }
  } else if (command == "folder") {
    if (args.size() > 1) {
      Out() << "folder takes one path (or none to cancel the folder browser).\n";
      return;
    }
    std::string win;
    // With no argument, a cancel is preset, so the browser the button opens reports cancelled.
    if (!args.empty() && (win = ExistingPath(Out(), args[0], true, false)).empty()) return;
    PresetFolder(args.empty() ? std::nullopt : std::optional<std::string>(win));
    click("FolderAttachButton");
    ClearPresets();
  } else if (command == "select") {
    std::vector<int> indices;
    for (const std::string& a : args) {
      int index = 0;
      // Every index is checked before anything is selected; one bad index aborts the command.
      if (!ParseIndex(a, index) || list == nullptr || index >= list->Count()) {
        Out() << "No item " << a << " in the list.\n";
        return;
      }
      indices.push_back(index);
    }
    if (!form.UserSelect(list, indices)) Out() << "The list is disabled.\n";
  } else if (command == "remove" && args.empty()) {
    click("RemoveButton");
  } else if (command == "key" && args.size() == 1 && args[0] == "delete") {
    if (!form.UserKeyDown(list, VK_DELETE, 0)) Out() << "The list is disabled.\n";
  } else if (command == "dblclick" && args.size() == 1) {
    int index = 0;
    if (!ParseIndex(args[0], index) || list == nullptr || !form.UserDblClick(list, index))
      Out() << "No item " << args[0] << " in the list.\n";
  } else if (command == "name") {
    // The rest of the line as typed, blanks included.
    const std::size_t start = line.find("name") + 4;
    // For example, "name my file.zip" gives "my file.zip", skipping the one separator after the
    // command, while a bare "name" gives empty text.
    std::string text = start < line.size() ? line.substr(start + 1) : std::string();
    auto* edit = Control<vx::TEdit>(form, "FileNameEdit", TControlKind::Edit);
    // TextOf keeps the exact text, with marks for characters code page 932 lacks.
    if (!form.UserEnterText(edit, vxui::TextOf(text))) Out() << "The name field is disabled.\n";
  } else if (command == "format" && args.size() == 1) {
    static const struct {
      const char* word;
      const char* button;
    } kFormats[] = {{"lha", "LhaRadioButton"},
                    {"zip", "ZipRadioButton"},
                    {"cab", "CabRadioButton"},
                    {"tgz", "TgzRadioButton"},
                    {"bz2", "Bz2RadioButton"}};
    for (const auto& f : kFormats)
      if (args[0] == f.word) return click(f.button);
    Out() << "format takes lha, zip, cab, tgz or bz2.\n";
  } else if ((command == "sfx" || command == "result") && args.size() == 1 && (args[0] == "on" || args[0] == "off")) {
    auto* box = Control<vx::TCheckBox>(form, command == "sfx" ? "SfxCheckBox" : "ShowResultCheckBox",
                                       TControlKind::CheckBox);
    if (box == nullptr) return;
    // A click toggles the box, so it is clicked only when its state differs from the one asked
    // for.
    if (box->Checked() == (args[0] == "on"))
      Out() << Text(box->Caption) << " is already " << args[0] << ".\n";
    else
      click(box->Name.c_str());
  } else if (command == "attach" && args.empty()) {
    click("AttachBitBtn");
  } else if (command == "cancel" && args.empty()) {
    click("CancelButton");
  } else {
    Out() << "\"" << line << "\" is not a command of the dialog " << Text(form.Caption) << ".\n" << kZipCommands;
  }
}

void ConsoleView::ResultCommand(TForm& form, const std::string& line) {
  const std::vector<std::string> words = vxui::SplitWords(line);
  if (words.size() == 1 && words[0] == "ok") {
    // "ok" clicks OkButton, whose handler is what ends the loop.
    form.UserClick(form.FindControl("OkButton"));
    return;
  }
  Out() << "The result window " << Text(form.Caption) << " takes only: ok\n";
}

void ConsoleView::OtherCommand(TForm& form, const std::string& line) {
  const std::vector<std::string> words = vxui::SplitWords(line);
  if (words.size() == 1 && words[0] == "cancel") {
    // "cancel" closes the window as its close box would.
    form.UserClose();
    return;
  }
  Out() << "This window takes only: cancel\n";
}

}  // namespace vxconsole
