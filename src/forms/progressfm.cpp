/*
 * Drives the progress window from the archiver's progress callbacks. Start records each listed
 * file's size and the total, and ArchiverProgress moves a byte count from member to member.
 * ShowBar turns that count into a bar position out of kBarMax. Poll shows the window once
 * ShowDelay has passed and then handles messages at most every RefreshInterval. The cancel flag,
 * set by the button or the close box, is handed back as Abort on the next callback. Start must run
 * before the first callback, since it sets the clock and the totals.
 */
#include "forms/progressfm.h"

#include <algorithm>
#include <cstring>

#include "archives/Utf8Command.h"

namespace vx {

namespace {

// The bar counts in thousandths of the total bytes.
constexpr int kBarMax = 1000;
// The size a progress record holds for a member of 4 GiB or more; FullSize then takes the size
// from Start's list instead.
constexpr DWORD kClamped = 0xFFFFFFFFu;

}  // namespace

TProgressForm::TProgressForm(TComponent* Owner) : TForm(Owner), Clock([] { return GetTickCount(); }) {
  Caption = "圧縮しています...";
  BorderStyle = bsDialog;
  Position = poScreenCenter;
  ClientWidth = 337;
  ClientHeight = 113;
  Font = TFont{"ＭＳ Ｐゴシック", 12, SHIFTJIS_CHARSET};

  ArchiveLabel = Make<TLabel>(nullptr, "ArchiveLabel");
  ArchiveLabel->SetBounds(8, 8, 320, 16);

  FileLabel = Make<TLabel>(nullptr, "FileLabel");
  FileLabel->SetBounds(8, 30, 320, 16);

  ProgressBar = Make<TProgressBar>(nullptr, "ProgressBar");
  ProgressBar->SetBounds(8, 52, 320, 16);
  ProgressBar->Max = kBarMax;

  CancelButton = Make<TButton>(nullptr, "CancelButton");
  CancelButton->Caption = "キャンセル";
  CancelButton->SetBounds(131, 80, 75, 25);
  CancelButton->TabOrder = 0;
  CancelButton->Default = true;
  CancelButton->OnClick = [this](TObject* Sender) { CancelButtonClick(Sender); };
}

void TProgressForm::Start(const std::string& ArchiveName, const std::vector<TFileSize>& Files) {
  ArchiveLabel->Caption = ArchiveName;
  FileLabel->Caption.clear();
  FSizes.clear();
  FTotal = FFinished = FCurrent = FWritten = 0;
  for (const TFileSize& f : Files) {
    FSizes[f.Name] = f.Size;
    FTotal += f.Size;
  }
  ProgressBar->Position = 0;
  FCancelled = false;
  CancelButton->Enabled = true;
  // ShowDelay and RefreshInterval are both measured from here.
  FStarted = FRefreshed = Clock();
}

std::uint64_t TProgressForm::FullSize(const char* Name, DWORD Size) const {
  // A clamped size whose name is not in Start's list is returned unchanged.
  if (Size != kClamped) return Size;
  const auto found = FSizes.find(Name);
  return found != FSizes.end() ? found->second : Size;
}

void TProgressForm::ArchiverProgress(TObject*, std::int32_t State, LPEXTRACTINGINFOEX lpEis, bool& Abort) {
  if (lpEis != nullptr) {
    const EXTRACTINGINFO& info = lpEis->exinfo;
    switch (State) {
      case ARCEXTRACT_BEGIN: {
        // The previous member counts whole even if its END never came, so BytesDone only grows
        // from member to member.
        FFinished += FCurrent;
        const std::string name =
            ReportedName(std::string(info.szSourceFileName, strnlen(info.szSourceFileName, sizeof info.szSourceFileName)));
        FCurrent = FullSize(name.c_str(), info.dwFileSize);
        FWritten = 0;
        FileLabel->Caption = name;
        break;
      }
      case ARCEXTRACT_INPROCESS:
        // Clamped so that a library counting past the member's size cannot push BytesDone beyond
        // it.
        FWritten = std::min<std::uint64_t>(info.dwWriteSize, FCurrent);
        break;
      case ARCEXTRACT_END:
        FWritten = FCurrent;
        break;
      default:
        break;
    }
  }
  // This also runs for messages without a record, so every message gives the user a chance to
  // cancel.
  ShowBar();
  Poll();
  Abort = FCancelled;
}

void TProgressForm::Stage(const std::string& Text) {
  FileLabel->Caption = Text;
  ProgressBar->Position = kBarMax;
  Poll();
}

void TProgressForm::ShowBar() {
  // Libraries differ in what they count; the bar never goes back and never
  // passes its end.
  const std::uint64_t done = std::min(BytesDone(), FTotal);
  // For example, 1,500,000 of 3,000,000 bytes gives 500; an empty job stays at 0 instead of
  // dividing by zero.
  const int position = FTotal == 0 ? 0 : static_cast<int>(done * kBarMax / FTotal);
  ProgressBar->Position = std::max(ProgressBar->Position, position);
}

void TProgressForm::Poll() {
  const DWORD now = Clock();
  if (!Visible()) {
    // The unsigned difference stays correct when the tick count wraps around.
    if (now - FStarted < ShowDelay) return;
    Show();
  } else if (now - FRefreshed < RefreshInterval) {
    return;
  }
  FRefreshed = now;
  VxShowFormState(Handle());
  VxProcessMessages(Handle());
}

void TProgressForm::CancelButtonClick(TObject*) {
  FCancelled = true;
  CancelButton->Enabled = false;  // taken: the job stops at its next step
}

void TProgressForm::UserClose() {
  HandleEvent([this] { CancelButtonClick(this); });
}

}  // namespace vx
