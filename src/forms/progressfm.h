// The progress window "圧縮しています...": the archive being made, the file
// being packed, a bar by bytes read of bytes to read, and キャンセル. It is
// fed by the archiver library's progress messages (through the archive
// component's handler) and appears only once the work has lasted longer
// than ShowDelay, so that a small job does not flash a window. While it is
// shown, every progress message lets the user act on it; a cancel is the
// answer the library gets to its next message.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "archives/ArchiverDll.h"
#include "forms/Forms.h"

namespace vx {

class TProgressForm : public TForm {
 public:
  explicit TProgressForm(TComponent* Owner);

  std::string ClassName() const override { return "TProgressForm"; }

  TLabel* ArchiveLabel;
  TLabel* FileLabel;
  TProgressBar* ProgressBar;
  TButton* CancelButton;

  // Milliseconds since some start (GetTickCount unless a test gives its own).
  std::function<DWORD()> Clock;
  // The window appears once the job has run this long.
  DWORD ShowDelay = 500;
  // The view is brought up to date at most this often while shown.
  DWORD RefreshInterval = 50;

  struct TFileSize {
    std::string Name;  // as the library is given it
    std::uint64_t Size = 0;
  };
  // A job packs these files into the archive: its clock starts now.
  void Start(const std::string& ArchiveName, const std::vector<TFileSize>& Files);
  // The archive component's progress handler.
  void ArchiverProgress(TObject* Sender, std::int32_t State, LPEXTRACTINGINFOEX lpEis, bool& Abort);
  // A step of the job that sends no progress (the self-extracting program):
  // its name is shown, the bar stays full.
  void Stage(const std::string& Text);
  // Shows the window once past the delay, brings the view up to date and
  // lets the user act on it. Also called between the library's calls, so
  // that a Cancel pressed while a library sent nothing takes effect.
  void Poll();

  bool Cancelled() const { return FCancelled; }
  std::uint64_t BytesTotal() const { return FTotal; }
  std::uint64_t BytesDone() const { return FFinished + FWritten; }

  // The close box cancels, as キャンセル does.
  void UserClose() override;

 private:
  void CancelButtonClick(TObject* Sender);
  void ShowBar();
  // Size of a member the record shows as 0xFFFFFFFF (4 GiB or more).
  std::uint64_t FullSize(const char* Name, DWORD Size) const;

  std::unordered_map<std::string, std::uint64_t> FSizes;
  std::uint64_t FTotal = 0;
  std::uint64_t FFinished = 0;  // members done
  std::uint64_t FCurrent = 0;   // the member being packed
  std::uint64_t FWritten = 0;   // of it
  DWORD FStarted = 0;
  DWORD FRefreshed = 0;
  bool FCancelled = false;
};

}  // namespace vx
