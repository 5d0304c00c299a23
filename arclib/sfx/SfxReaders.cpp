// The stub of every family: ZIP, CAB, LHA and tar.
#include "sfx/SfxFormats.h"

namespace sfx {

const char kFamiliesRead[] = "ZIP, CAB, LHA or tar";

bool UnpackKind(Kind kind, const Payload& archive, Unpacker& out) {
  switch (kind) {
    case Kind::Zip: UnpackZip(archive, out); return true;
    case Kind::Cab: UnpackCab(archive, out); return true;
    case Kind::Lha: UnpackLha(archive, out); return true;
    case Kind::Tar: UnpackTar(archive, out); return true;
    case Kind::None: break;
  }
  return false;
}

}  // namespace sfx
