/*
 * A small file stream over a Win32 handle. It opens an existing file for reading or creates one
 * for reading and writing, writes whole buffers, and copies another stream's full contents. Every
 * failure raises one of the framework's stream exceptions, carrying the file name.
 */
#include "archives/FileStream.h"

#include <vector>

#include "archives/Exceptions.h"

namespace vx {

TFileStream::TFileStream(const std::string& fileName, Mode mode) : FileName(fileName) {
  if (mode == Mode::Create) {
    // CREATE_ALWAYS empties an existing file; share mode 0 locks others out while the stream is
    // open.
    Handle = VxCreateFile(FileName.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
    if (Handle == INVALID_HANDLE_VALUE)
      throw EFCreateError("Cannot create file \"" + FileName + "\"");
  } else {
    // Read mode opens read-only and lets others read as well.
    Handle = VxCreateFile(FileName.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
    if (Handle == INVALID_HANDLE_VALUE) throw EFOpenError("Cannot open file \"" + FileName + "\"");
  }
}

TFileStream::~TFileStream() {
  if (Handle != INVALID_HANDLE_VALUE) CloseHandle(Handle);
}

void TFileStream::WriteBuffer(const void* Buffer, std::size_t Count) {
  const char* p = static_cast<const char*>(Buffer);
  while (Count > 0) {
    // WriteFile takes a DWORD count, so each call is capped at 1 GiB; a buffer of 5 GiB takes five
    // calls.
    const DWORD chunk = Count > 0x40000000u ? 0x40000000u : static_cast<DWORD>(Count);
    DWORD written = 0;
    // A call that reports success but writes zero bytes would loop forever, so it counts as
    // failure. A partial write continues from the first unwritten byte.
    if (!WriteFile(Handle, p, chunk, &written, nullptr) || written == 0)
      throw EWriteError("Stream write error: \"" + FileName + "\"");
    p += written;
    Count -= written;
  }
}

void TFileStream::CopyFrom(TFileStream& Source) {
  // The copy always starts at the beginning of Source, wherever its position was.
  if (SetFilePointer(Source.Handle, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER)
    throw EReadError("Stream read error: \"" + Source.FileName + "\"");
  std::vector<char> buffer(1 << 16);
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(Source.Handle, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr))
      throw EReadError("Stream read error: \"" + Source.FileName + "\"");
    // A successful read of zero bytes marks end of file.
    if (got == 0) break;
    WriteBuffer(buffer.data(), got);
  }
}

}  // namespace vx
