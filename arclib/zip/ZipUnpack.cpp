/*
 * Extracts or tests ZIP archives, reading the central directory itself before handing the members
 * to libarchive. Both paths read the directory first, so a file that is no ZIP archive fails with
 * a clear error. They also refuse members stored in methods that cannot be read before anything is
 * written. Deflate64Members is served to the reader before any member is read. During extraction,
 * CentralMatch pairs each libarchive entry with its central record to restore the Windows
 * attributes.
 */
#include "archives/ArchiverDll.h"
#include "archive/ArchiveReader.h"
#include "text/Cp932.h"
#include "archive/Extractor.h"
#include "command/Failure.h"
#include "command/Progress.h"
#include "command/Switches.h"
#include "os/WinNames.h"
#include "zip/CentralMatch.h"
#include "zip/Deflate64Members.h"
#include "zip/UnZipGrammar.h"
#include "zip/ZipCommands.h"
#include "zip/ZipDirectory.h"

namespace zip {

using arc::Failure;

void RunUnZipCommand(const std::string& text, arc::Report& report) {
  const arc::ParsedLine line = arc::ParseLine(text, UnZipGrammar());
  if (line.archive.empty()) throw Failure(ARCERR_NOT_FIND_ARC_FILE, "no archive name given");
  const std::string posix = arc::PosixPathOrFail(line.archive, ARCERR_NOT_FIND_ARC_FILE);
  arc::ExtractRules rules;
  rules.destination = line.directory.empty() ? std::string(".") : arc::PosixPathOrFail(line.directory, ARCERR_MAKEDIRECTORY);
  // The command -E, in either case, drops stored paths just as the j switch does.
  rules.junkPaths = line.switches.Has("j") || arc::UpperAscii(line.command) == "-E";
  // The n switch wins over o: with both given, existing files are kept.
  rules.overwrite = line.switches.Has("o") && !line.switches.Has("n");
  rules.patterns = line.files;
  rules.patternClasses = true;
  const CentralDirectory dir = ReadCentralDirectory(posix);  // a clear error for what is no ZIP archive
  arc::Progress progress(arc::Owner());
  arc::Extractor extractor(rules, progress, report);
  // Only members the patterns select are checked, so an unreadable method elsewhere in the archive
  // does not stop extraction.
  RefuseUnreadableMethods(dir, [&](const std::string& name) { return extractor.Selected(name); });
  progress.Open(line.archive);
  arc::ArchiveReader reader(posix, arc::ReadFormat::Zip);
  Deflate64Members deflate64(posix, dir);
  deflate64.Serve(reader);
  // libarchive's entry has read-only at most: hidden and system come from
  // the central directory.
  CentralMatch central(dir);
  arc::ExtractMembers(reader, extractor, {}, [&central](archive_entry* entry, arc::MemberToExtract& m) {
    const CentralEntry* record = central.Next(entry);
    if (record != nullptr) m.dosAttributes = static_cast<uint8_t>(WindowsAttributesOf(*record));
  });
  progress.End();
}

bool CheckZip(const std::string& posixPath, int) {
  const CentralDirectory dir = ReadCentralDirectory(posixPath);
  RefuseUnreadableMethods(dir, [](const std::string&) { return true; });
  arc::ArchiveReader reader(posixPath, arc::ReadFormat::Zip);
  Deflate64Members deflate64(posixPath, dir);
  deflate64.Serve(reader);
  return arc::CheckMembers(reader);
}

}  // namespace zip
