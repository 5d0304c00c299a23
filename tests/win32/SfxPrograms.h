// Self-extracting programs for the tests of the Windows stubs, made the way
// the module and our libraries make them: a ZIP joined with sfx32gui.dat
// (offsets repaired by ZIP32J.DLL -A), UNLHA32.DLL s, CAB32.DLL -f, and a
// tgz joined with kmtarsef.exe. Trees of files to pack and to compare.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "ChildProgram.h"
#include "TestEnv.h"

namespace sfxtest {

using TTree = wintest::TFileTree;  // code page 932 name ('\\') -> content

// Bytes that do not compress.
std::string Noise(size_t Size, unsigned Seed);
// Text and noise over several deflate and CAB blocks, the two 0x5C trail
// bytes of 表 and 十, Japanese folders two deep, an empty file.
TTree SampleTree();

void WriteTree(wintest::TScratch& Scratch, const std::string& Root, const TTree& Tree);
// A stub from the build's bin folder.
std::string Stub(const std::string& Name);

enum class TFamily { Zip, Lha, Cab, Tgz, Tbz };
const char* NameOf(TFamily Family);
// The stub the family's programs begin with.
const char* StubOf(TFamily Family);
// One of each stub's programs (a tar.bz2 one is a kmtarsef.exe program too).
inline constexpr TFamily kFamilies[] = {TFamily::Zip, TFamily::Lha, TFamily::Cab, TFamily::Tgz};

// The self-extracting program of Tree (packed from the scratch's folder
// "src"), alone in the scratch's folder "sfx" as a.exe; its path.
std::string MakeProgram(wintest::TScratch& Scratch, TFamily Family, const TTree& Tree);

}  // namespace sfxtest
