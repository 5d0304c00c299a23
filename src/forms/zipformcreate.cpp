// The attachment dialog's end: the archive is built in the temporary
// folder, made self-extracting when asked, its output shown when asked, and
// the dialog closed.
#include <cstdint>
#include <memory>
#include <vector>

#include "archives/ArchiveFile.h"
#include "archives/ArchiverDll.h"
#include "archives/Exceptions.h"
#include "archives/FileIdentity.h"
#include "archives/MbcsText.h"
#include "archives/Paths.h"
#include "forms/ArchiveName.h"
#include "forms/PackFailure.h"
#include "forms/progressfm.h"
#include "forms/AttachSize.h"
#include "forms/resultfm.h"
#include "forms/zipform.h"

namespace vx {

namespace {

const char kNoFilesMessage[] =
    "添付するファイルが選択されていません。\r\n"
    "追加またはエクスプローラからのDrag&Dropでファイルを追加してください。";
const char kNoNameMessage[] = "添付ファイル名を入力してください。";
const char kPlainQuestion[] = "自己解凍ではない圧縮ファイルを添付しますか？";
const char kStaleMessage[] = "一時フォルダにある同じ名前のファイルを削除できません。";
const char kBadNameMessage[] = "この添付ファイル名は使えません: ";
const char kListedFileMessage[] =
    "次のファイルは添付するファイルの一つなので、圧縮ファイルで上書きできません。";
const char kOtherNameAdvice[] = "添付ファイル名を変えてください。";
const char kArchiveSizeLead[] = "圧縮ファイルの大きさ: ";
const char kPartSizeLead[] = "メールでの大きさ: 約 ";
const char kSfxWriteFailed[] =
    "自己解凍ファイルを作れません。一時フォルダのあるディスクの空きと、自己解凍用のファイル (スタブ) を確かめてください。";
const char kNoArchiveMade[] = "圧縮ライブラリは成功を返しましたが、圧縮ファイルがありません。";
const char kSizeQuestion[] =
    "大きなメールは相手のメールサーバーで受け取りを拒否されることがあります。このまま添付しますか？";

// The system's temporary folder, ending in a backslash.
std::string TempFolder() {
  std::string buffer(VxGetTempPath(0, nullptr), '\0');
  if (buffer.empty()) return std::string();
  const DWORD n = VxGetTempPath(static_cast<DWORD>(buffer.size()), buffer.data());
  return n > 0 && n < buffer.size() ? buffer.substr(0, n) : std::string();
}

// The name without any folder part, so that the archive stays in the
// temporary folder.
std::string NamePart(const std::string& Name) {
  const std::string::size_type cut = LastDelimiter("\\/:", Name);
  return cut == std::string::npos ? Name : Name.substr(cut + 1);
}

// Ends the dialog on every way out of the creation, unless kept open.
class TCloseDialog {
 public:
  explicit TCloseDialog(TForm* Form) : Form(Form) {}
  ~TCloseDialog() {
    if (Form != nullptr) Form->Close();
  }
  void KeepOpen() { Form = nullptr; }
  TCloseDialog(const TCloseDialog&) = delete;
  TCloseDialog& operator=(const TCloseDialog&) = delete;

 private:
  TForm* Form;
};

}  // namespace

std::string TZipListForm::ListedFileAt(const std::string& Path, const std::string& BaseDir) const {
  // Only a file that exists can be one of the list's.
  if (VxGetFileAttributes(Path.c_str()) == INVALID_FILE_ATTRIBUTES) return std::string();
  const TSameFile target(Path);
  for (const std::string& item : FilesListBox->Items()) {
    const std::string file = BaseDir.empty() ? item : JoinPath(BaseDir, item);
    if (target.NamedBy(file)) return file;
  }
  return std::string();
}

void TZipListForm::SetWarnSizeMB(int Value) { FWarnSizeMB = Value < 0 ? kDefaultWarnSizeMB : Value; }

bool TZipListForm::SizeAccepted() {
  std::uint64_t size = 0;
  // No file: the command reports the failure.
  if (!FileSizeOf(FZipFileName, size)) return true;
  const std::uint64_t part = MessagePartSize(size);
  if (!PartTooLarge(part, FWarnSizeMB)) return true;
  const std::string text = kArchiveSizeLead + MegabyteText(size) + "\r\n" + kPartSizeLead + MegabyteText(part) +
                           "\r\n" + kSizeQuestion;
  return MessageDlg(Handle(), text, mtConfirmation, {mbYes, mbNo}) == mrYes;
}

void TZipListForm::RememberListAndName() { FBeforeFolder = TListAndName{FilesListBox->Items(), FileNameEdit->Text}; }

void TZipListForm::RestoreListAndName() {
  if (!FBeforeFolder) return;
  FilesListBox->Clear();
  for (const std::string& item : FBeforeFolder->Items) FilesListBox->Add(item);
  FileNameEdit->Text = FBeforeFolder->Name;
  FBeforeFolder.reset();
}

bool TZipListForm::RemoveStaleArchive(const std::string& FileName) {
  if (VxGetFileAttributes(FileName.c_str()) == INVALID_FILE_ATTRIBUTES) return true;
  return VxDeleteFile(FileName.c_str()) != FALSE;
}

void TZipListForm::CreateArchive(const std::string& BaseDir) {
  FKeptOpen = false;
  if (FilesListBox->Count() == 0) {
    MessageDlg(Handle(), kNoFilesMessage, mtWarning, {mbOK});
    return StayOpen(BaseDir);
  }
  if (FileNameEdit->Text.empty()) {
    MessageDlg(Handle(), kNoNameMessage, mtWarning, {mbOK});
    return StayOpen(BaseDir);
  }
  const std::string fault = ArchiveNameFault(NamePart(FileNameEdit->Text));
  if (!fault.empty()) {
    MessageDlg(Handle(), kBadNameMessage + NamePart(FileNameEdit->Text) + "\r\n" + fault, mtWarning, {mbOK});
    return StayOpen(BaseDir);
  }
  if (!NameFitsFormat()) return StayOpen(BaseDir);
  const std::string name = NamePart(FileNameEdit->Text);
  if (TrueNamesRefused(name, BaseDir)) return;
  if (!MemberNamesUnique(BaseDir) || !ListedFilesReadable(BaseDir)) return StayOpen(BaseDir);
  const std::string tempFolder = TempFolder();
  const bool sfx = SfxCheckBox->Checked();
  std::string archiveName = tempFolder + name;
  // A self-extracting archive is first built under its format's extension.
  if (sfx) archiveName = ChangeFileExt(archiveName, ArchiveExt());
  std::vector<std::string> targets{archiveName};
  if (sfx) targets.push_back(ChangeFileExt(archiveName, ".exe"));
  // Packing or converting would overwrite or remove a file the user sends.
  for (const std::string& target : targets) {
    const std::string listed = ListedFileAt(target, BaseDir);
    if (listed.empty()) continue;
    MessageDlg(Handle(), std::string(kListedFileMessage) + "\r\n" + listed + "\r\n" + kOtherNameAdvice,
               mtWarning, {mbOK});
    return StayOpen(BaseDir);
  }
  FZipFileName = archiveName;

  Hide();
  TCloseDialog closeDialog(this);
  // The progress window goes after the archive component that reports to it.
  std::unique_ptr<TProgressForm> progress(new TProgressForm(this));
  if (ProgressClock) progress->Clock = ProgressClock;
  FProgress = progress.get();
  struct TForgetProgress {
    TProgressForm*& Progress;
    ~TForgetProgress() { Progress = nullptr; }
  } forgetProgress{FProgress};
  std::unique_ptr<TArchiveFile> archive(new TArchiveFile(this));
  archive->SetFileName(FZipFileName);
  // A name without a format's extension is not looked into: an old file of
  // that name is nobody's archive to add to.
  archive->CheckArchiver();
  // An old file of the same name would be packed into or sent instead; it
  // goes only once the name has chosen a format.
  for (const std::string& file : targets) {
    if (!RemoveStaleArchive(file)) {
      MessageDlg(Handle(), std::string(kStaleMessage) + "\r\n" + file, mtError, {mbOK});
      FZipFileName.clear();
      return;
    }
  }
  archive->Options().gw = 3;
  archive->SetOutputSize(8192);
  archive->Options().x = BaseDir.empty() ? 0 : 1;
  TProgressForm* shown = progress.get();
  archive->OnProgress = [shown](TObject* Sender, std::int32_t State, LPEXTRACTINGINFOEX lpEis, bool& Abort) {
    shown->ArchiverProgress(Sender, State, lpEis, Abort);
  };
  progress->Start(name, ListedSizes(BaseDir));

  std::string result;
  // Set when the archive cannot be sent, with what the user is told.
  std::string failure;
  FPacked = true;
  FCompressResult = archive->Pack(Handle(), nullptr, BaseDir, &FilesListBox->Items());
  // A Cancel pressed while the library sent no progress counts now.
  progress->Poll();
  if (sfx && FCompressResult == 0 && !progress->Cancelled()) {
    result = archive->GetOutput();
    progress->Stage(NamePart(ChangeFileExt(FZipFileName, ".exe")));
    try {
      FCompressResult = archive->MakeSfx(Handle(), nullptr, tempFolder);
      VxDeleteFile(FZipFileName.c_str());
      FZipFileName = ChangeFileExt(FZipFileName, ".exe");
      progress->Poll();
    } catch (const EArchiver& e) {
      progress->Hide();
      MessageDlg(Handle(), e.what(), mtError, {mbOK});
      if (MessageDlg(Handle(), kPlainQuestion, mtWarning, {mbYes, mbNo}) != mrYes) {
        // Nothing is sent; the list comes back, to be sent otherwise.
        VxDeleteFile(FZipFileName.c_str());
        ComeBack(BaseDir);
        closeDialog.KeepOpen();
        return;
      }
      result.clear();
    } catch (const EStreamError&) {
      // The module's own copy of stub and archive failed part-way (a full
      // disk, a stub that cannot be read): what was written goes with the
      // archive.
      failure = PackFailureMessage(kSfxWriteFailed);
    }
  }
  progress->Hide();
  // The library's own Cancel (a window of its own) is the user's as well.
  if (progress->Cancelled() || FCompressResult == ARCERR_USER_CANCEL) {
    // The user asked for it: no box, nothing sent, nothing left behind.
    for (const std::string& file : targets) VxDeleteFile(file.c_str());
    ComeBack(BaseDir);
    closeDialog.KeepOpen();
    return;
  }
  if (failure.empty() && FCompressResult != 0)
    failure = PackFailureMessage(FCompressResult, archive->GetOutput(),
                                 [&](const std::string& Name) { return ListedFileNamed(Name, BaseDir); });
  if (failure.empty() && VxGetFileAttributes(FZipFileName.c_str()) == INVALID_FILE_ATTRIBUTES)
    failure = PackFailureMessage(kNoArchiveMade);
  // The box says what failed in Japanese; the library's own report stays
  // in the result window.
  if (!failure.empty()) MessageDlg(Handle(), failure, mtError, {mbOK});
  if (ShowResultCheckBox->Checked()) {
    std::unique_ptr<TResultForm> resultForm(new TResultForm(this));
    resultForm->ResultMemo->Text = AdjustLineBreaks(result + archive->GetOutput());
    resultForm->ShowModal();
  }
  if (!failure.empty()) {
    // Whatever a failed library left is no archive to send; the list comes
    // back so that the user can mend it and attach again.
    for (const std::string& file : targets) VxDeleteFile(file.c_str());
    ComeBack(BaseDir);
    closeDialog.KeepOpen();
    return;
  }
  if (!SizeAccepted()) {
    // Nothing is sent, and the dialog comes back as the user left it, so
    // that a large file can be taken out and the attach tried again.
    VxDeleteFile(FZipFileName.c_str());
    ComeBack(BaseDir);
    closeDialog.KeepOpen();
  }
}

void TZipListForm::ComeBack(const std::string& BaseDir) {
  FZipFileName.clear();
  FPacked = false;
  if (!BaseDir.empty()) RestoreListAndName();
  FKeptOpen = true;
  Show();
}

std::vector<TProgressForm::TFileSize> TZipListForm::ListedSizes(const std::string& BaseDir) const {
  std::vector<TProgressForm::TFileSize> files;
  files.reserve(FilesListBox->Items().size());
  for (const std::string& item : FilesListBox->Items()) {
    std::uint64_t size = 0;
    FileSizeOf(BaseDir.empty() ? item : JoinPath(BaseDir, item), size);
    files.push_back({item, size});
  }
  return files;
}

}  // namespace vx
