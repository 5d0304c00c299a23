// The LHA stub (lhasfx.dat) reads LHA alone. Without zlib and bzip2 it
// stays under 64 KiB, the part of a self-extracting program in which LHA
// readers such as lhasa look for the archive.
#include "sfx/SfxFormats.h"

namespace sfx {

const char kFamiliesRead[] = "LHA";

bool UnpackKind(Kind kind, const Payload& archive, Unpacker& out) {
  if (kind != Kind::Lha) return false;
  UnpackLha(archive, out);
  return true;
}

}  // namespace sfx
