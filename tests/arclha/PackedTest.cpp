// Members compressed ahead on other threads (MemberPacker) and written with
// AddPacked: byte for byte the archive AddMember writes of the same data,
// whatever the method, for data that shrinks, that does not (stored at its
// end, or given up early), empty files and sizes at the chunk edges.
#include <gtest/gtest.h>

#include <thread>

#include "LhaTestSupport.h"

namespace lhatest {
namespace {

struct Member {
  const char* name;
  Bytes data;
};

std::vector<Member> Members() {
  return {
      {"empty.txt", {}},
      {"one.txt", {'x'}},
      {"text.txt", TextBytes(100000, 1)},
      {"chunk.txt", TextBytes(65536, 2)},
      {"chunk1.txt", TextBytes(65537, 3)},
      {"small-random.bin", RandomBytes(10000, 4)},    // stored: no smaller at its end
      {"large-random.bin", RandomBytes(600000, 5)},  // stored: given up while read
      {"dir\\mixed.dat", MixedBytes(1 << 20, 6)},
      {"runs.bin", Bytes(300000, 0)},
  };
}

lha::MemberInfo InfoOf(const Member& m, uint32_t time) {
  lha::MemberInfo info;
  info.name = m.name;
  info.unixTime = time;
  info.expectedSize = m.data.size();
  return info;
}

TEST(PackedMembers, WriteTheBytesAddMemberWrites) {
  const std::vector<Member> members = Members();
  const struct {
    const char* name;
    lha::WriterOptions options;
  } cases[] = {
      {"-lh5-", {}},
      {"-lh6-", {lha::Method::Lh6}},
      {"-lh7-", {lha::Method::Lh7}},
      {"stored only", {lha::Method::Lh5, true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes streamed, ahead;
    {
      lha::VectorSink sink(streamed);
      lha::LhaWriter writer(sink, c.options);
      for (const Member& m : members)
        ASSERT_EQ(writer.AddMember(InfoOf(m, 1700000000), m.data), lha::Result::Ok) << m.name;
      ASSERT_EQ(writer.Finish(), lha::Result::Ok);
    }
    // Packed on two threads, each with its own packer used for many members,
    // the later members first.
    std::vector<lha::PackedMember> packed(members.size());
    std::vector<lha::Result> results(members.size(), lha::Result::BadState);
    auto pack = [&](size_t parity) {
      lha::MemberPacker packer(c.options);
      for (size_t i = members.size(); i-- > 0;)
        if (i % 2 == parity) results[i] = packer.Pack(InfoOf(members[i], 1700000000), members[i].data, &packed[i]);
    };
    std::thread a(pack, 0), b(pack, 1);
    a.join();
    b.join();
    {
      lha::VectorSink sink(ahead);
      lha::LhaWriter writer(sink, c.options);
      for (size_t i = 0; i < members.size(); ++i) {
        ASSERT_EQ(results[i], lha::Result::Ok) << members[i].name;
        lha::AddResult result;
        ASSERT_EQ(writer.AddPacked(packed[i], &result), lha::Result::Ok) << members[i].name;
        EXPECT_EQ(result.originalSize, members[i].data.size());
      }
      ASSERT_EQ(writer.Finish(), lha::Result::Ok);
    }
    EXPECT_EQ(ahead.size(), streamed.size());
    EXPECT_TRUE(ahead == streamed) << "the archives differ";
  }
}

TEST(PackedMembers, TheRandomMembersAreStoredAndTheRestCompressed) {
  lha::MemberPacker packer;
  for (const Member& m : Members()) {
    SCOPED_TRACE(m.name);
    lha::PackedMember p;
    ASSERT_EQ(packer.Pack(InfoOf(m, 0), m.data, &p), lha::Result::Ok);
    const bool random = std::string(m.name).find("random") != std::string::npos;
    EXPECT_EQ(p.stored, random || m.data.size() <= 1);
    EXPECT_EQ(p.originalSize, m.data.size());
    if (!p.stored) {
      EXPECT_LT(p.data.size(), m.data.size());
    }
  }
}

TEST(PackedMembers, ADirectoryOrABadNameIsRefusedAndTheWriterGoesOn) {
  Bytes out;
  lha::VectorSink sink(out);
  lha::LhaWriter writer(sink);
  lha::PackedMember directory;
  directory.info.name = "dir";
  directory.info.directory = true;
  EXPECT_EQ(writer.AddPacked(directory), lha::Result::BadState);
  lha::PackedMember unnamed;
  unnamed.info.name = "";
  EXPECT_EQ(writer.AddPacked(unnamed), lha::Result::BadName);
  EXPECT_EQ(out.size(), 0u);
  lha::MemberPacker packer;
  lha::PackedMember ok;
  const Bytes data = TextBytes(5000, 9);
  lha::MemberInfo info;
  info.name = "a.txt";
  ASSERT_EQ(packer.Pack(info, data, &ok), lha::Result::Ok);
  EXPECT_EQ(writer.AddPacked(ok), lha::Result::Ok);
  EXPECT_EQ(writer.Finish(), lha::Result::Ok);
}

}  // namespace
}  // namespace lhatest
