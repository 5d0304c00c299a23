/*
 * Wraps the platform's message box, input box and open-file dialog for forms. MessageDlg turns a
 * dialog type and a set of buttons into one message-box style and a caption. InputQuery and
 * TOpenDialog::Execute copy the caller's current value into a zero-filled buffer that the dialog
 * edits, and read it back only when the dialog reports success, so a cancelled dialog leaves Value
 * and FileName as they were.
 */
#include "forms/Dialogs.h"

#include <vector>

#include "archives/MbcsText.h"
#include "archives/Paths.h"

namespace vx {

namespace {

UINT TypeFlags(TMsgDlgType DlgType) {
  switch (DlgType) {
    case mtWarning: return MB_ICONWARNING;
    case mtError: return MB_ICONERROR;
    case mtInformation: return MB_ICONINFORMATION;
    // mtConfirmation and any other type not listed get the question icon.
    default: return MB_ICONQUESTION;
  }
}

const char* CaptionOf(TMsgDlgType DlgType) {
  switch (DlgType) {
    case mtWarning: return "警告";
    case mtError: return "エラー";
    case mtInformation: return "情報";
    default: return "確認";
  }
}

// Only three button sets come out: Yes and No (with Cancel if asked), OK and Cancel, or OK alone.
// For example {mbYes, mbNo, mbCancel} gives MB_YESNOCANCEL, while {mbYes} or {mbCancel} alone
// falls back to MB_OK.
UINT ButtonFlags(std::initializer_list<TMsgDlgBtn> Buttons) {
  bool yes = false, no = false, ok = false, cancel = false;
  for (TMsgDlgBtn b : Buttons) {
    yes |= b == mbYes;
    no |= b == mbNo;
    ok |= b == mbOK;
    cancel |= b == mbCancel;
  }
  if (yes && no) return cancel ? MB_YESNOCANCEL : MB_YESNO;
  if (ok && cancel) return MB_OKCANCEL;
  return MB_OK;
}

// A name from the dialog stands for itself when it is a full path.
bool IsFullPath(const std::string& Name) {
  // For example a name starting with a backslash, or one like C:\x.txt, is full, while x.txt or
  // C:x.txt is not.
  return (!Name.empty() && Name[0] == '\\') ||
         (Name.size() > 2 && Name[1] == ':' && Name[2] == '\\');
}

}  // namespace

int MessageDlg(HWND Owner, const std::string& Msg, TMsgDlgType DlgType,
               std::initializer_list<TMsgDlgBtn> Buttons) {
  return VxMessageBox(Owner, Msg.c_str(), CaptionOf(DlgType), ButtonFlags(Buttons) | TypeFlags(DlgType));
}

bool InputQuery(HWND Owner, const std::string& Caption, const std::string& Prompt, std::string& Value) {
  std::vector<char> buffer(1024, '\0');
  // The copy stops at 1023 bytes so that the last byte stays a terminator, and a longer Value is
  // cut.
  Value.copy(buffer.data(), buffer.size() - 1);
  if (!VxInputQuery(Owner, Caption.c_str(), Prompt.c_str(), buffer.data(), static_cast<DWORD>(buffer.size())))
    return false;
  Value = buffer.data();
  return true;
}

bool TOpenDialog::Execute(HWND Owner) {
  // Room for a large selection of files.
  std::vector<char> buffer(0xFFFF, '\0');
  FileName.copy(buffer.data(), buffer.size() - 1);
  std::string filter = Filter;
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = Owner;
  ofn.lpstrFilter = filter.empty() ? nullptr : filter.c_str();
  ofn.lpstrFile = buffer.data();
  ofn.nMaxFile = static_cast<DWORD>(buffer.size());
  ofn.lpstrTitle = Title.empty() ? nullptr : Title.c_str();
  ofn.Flags = Flags | OFN_EXPLORER;
  if (!VxGetOpenFileName(&ofn)) return false;

  // With several files selected, the buffer holds the folder and then each name, each ending in a
  // zero byte, with one more zero after the last. With one file it holds only the full path, so a
  // zero right after the first string means a single file.
  Files.clear();
  const char* p = buffer.data();
  const std::string first = p;
  p += first.size() + 1;
  if (*p == '\0') {
    Files.push_back(first);
  } else {
    const std::string dir = EndsWithPathDelimiter(first) ? first : first + "\\";
    while (*p != '\0') {
      const std::string name = p;
      p += name.size() + 1;
      Files.push_back(IsFullPath(name) ? name : dir + name);
    }
  }
  // Files is not empty here: either the single path was pushed, or the loop ran at least once
  // because *p was not zero.
  FileName = Files.front();
  return true;
}

}  // namespace vx
