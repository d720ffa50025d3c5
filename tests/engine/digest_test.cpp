// The digest library: known vectors, split updates against one-shot, one-pass
// sets, and agreement with the reference tools on generated files.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "test_support.h"
#include "zelvo/ascii_case.h"
#include "zelvo/crc32.h"
#include "zelvo/digest.h"
#include "zelvo/file_digests.h"
#include "zelvo/work_pool.h"

namespace zelvo {
namespace {

using A = DigestAlgorithm;

struct Vector {
  A algorithm;
  std::string_view input;
  std::string_view hex;
};

// MD5: RFC 1321 appendix A.5 ("", "abc"). SHA-1 and SHA-2: the "abc"
// examples of FIPS 180 and the zero-length messages of NIST's byte-oriented
// test vectors. BLAKE2b-512 ("abc"): RFC 7693 appendix A. Every other value
// (all of xxHash, "123456789", BLAKE2b of "") is what the reference tools of
// Debian 12 print: md5sum, sha*sum, b2sum, xxhsum 0.8.1 -H0..-H3.
constexpr Vector kVectors[] = {
    {A::kMd5, "", "d41d8cd98f00b204e9800998ecf8427e"},
    {A::kMd5, "abc", "900150983cd24fb0d6963f7d28e17f72"},
    {A::kMd5, "123456789", "25f9e794323b453885f5181f1b624d0b"},
    {A::kSha1, "", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
    {A::kSha1, "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
    {A::kSha1, "123456789", "f7c3bc1d808e04732adf679965ccc34ca7ae3441"},
    {A::kSha224, "", "d14a028c2a3a2bc9476102bb288234c415a2b01f828ea62ac5b3e42f"},
    {A::kSha224, "abc", "23097d223405d8228642a477bda255b32aadbce4bda0b3f7e36c9da7"},
    {A::kSha224, "123456789", "9b3e61bf29f17c75572fae2e86e17809a4513d07c8a18152acf34521"},
    {A::kSha256, "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    {A::kSha256, "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    {A::kSha256, "123456789", "15e2b0d3c33891ebb0f1ef609ec419420c20e320ce94c65fbc8c3312448eb225"},
    {A::kSha384, "",
     "38b060a751ac96384cd9327eb1b1e36a21fdb71114be07434c0cc7bf63f6e1da274edebfe76f65fbd51ad2f14898b"
     "95b"},
    {A::kSha384, "abc",
     "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c82"
     "5a7"},
    {A::kSha384, "123456789",
     "eb455d56d2c1a69de64e832011f3393d45f3fa31d6842f21af92d2fe469c499da5e3179847334a18479c8d1dedea1"
     "be3"},
    {A::kSha512, "",
     "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce"
     "47d0d13c5d85f2b0ff8318d2877eec2f63b931bd47417a81a538327af927da3e"},
    {A::kSha512, "abc",
     "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
     "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f"},
    {A::kSha512, "123456789",
     "d9e6762dd1c8eaf6d61b3c6192fc408d4d6d5f1176d0c29169bc24e71c3f274a"
     "d27fcd5811b313d681f7e55ec02d73d499c95455b6b5bb503acf574fba8ffe85"},
    {A::kBlake2b, "",
     "786a02f742015903c6c6fd852552d272912f4740e15847618a86e217f71f5419"
     "d25e1031afee585313896444934eb04b903a685b1448b755d56f701afe9be2ce"},
    {A::kBlake2b, "abc",
     "ba80a53f981c4d0d6a2797b69f12f6e94c212f14685ac4b74b12bb6fdbffa2d1"
     "7d87c5392aab792dc252d5de4533cc9518d38aa8dbf1925ab92386edd4009923"},
    {A::kBlake2b, "123456789",
     "f5ab8bafa6f2f72b431188ac38ae2de7bb618fb3d38b6cbf639defcdd5e10a86"
     "b22fccff571da37e42b23b80b657ee4d936478f582280a87d6dbb1da73f5c47d"},
    {A::kXxh32, "", "02cc5d05"},
    {A::kXxh32, "abc", "32d153ff"},
    {A::kXxh32, "123456789", "937bad67"},
    {A::kXxh64, "", "ef46db3751d8e999"},
    {A::kXxh64, "abc", "44bc2cf5ad770999"},
    {A::kXxh64, "123456789", "8cb841db40e6ae83"},
    {A::kXxh3, "", "2d06800538d394c2"},
    {A::kXxh3, "abc", "78af5f94892f3950"},
    {A::kXxh3, "123456789", "72dcb18b67a17dff"},
    {A::kXxh128, "", "99aa06d3014798d86001c324468d497f"},
    {A::kXxh128, "abc", "06b05ab6733a618578af5f94892f3950"},
    {A::kXxh128, "123456789", "33119477ede5dcd5e9716427681d5860"},
};

std::string RandomBytes(std::size_t size, unsigned seed) {
  std::mt19937 rng(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(rng());
  return bytes;
}

TEST(Digest, KnownVectors) {
  for (const Vector& v : kVectors) {
    EXPECT_EQ(DigestOf(v.algorithm, v.input), v.hex)
        << DigestName(v.algorithm) << " of \"" << v.input << "\"";
    EXPECT_EQ(v.hex.size(), 2 * DigestSize(v.algorithm)) << DigestName(v.algorithm);
  }
}

// Every row's library gives digests of the row's length, and the right ones.
TEST(DigestRegistry, EveryBackendGivesItsLengthOnTheKnownVectors) {
  for (const DigestInfo& row : DigestRegistry()) {
    int count = 0;
    for (const Vector& v : kVectors) {
      if (v.algorithm != row.algorithm) continue;
      ++count;
      Digest digest(row.algorithm);
      digest.Update(v.input);
      const DigestBytes bytes = digest.Finish();
      EXPECT_EQ(bytes.size(), row.size) << row.name();
      EXPECT_EQ(DigestHex(bytes), v.hex) << row.name() << " of \"" << v.input << "\"";
    }
    EXPECT_EQ(count, 3) << row.name();
  }
}

// Row i is algorithm i; no name, tag or list name stands in two rows; every
// name and tag leads back to its row in any letter case.
TEST(DigestRegistry, RowsAreConsistent) {
  const auto rows = DigestRegistry();
  // Each row's names, tags and list names once (a row may write one name in
  // two cases: "md5", "MD5"), lower-cased, for the search across rows.
  std::vector<std::string> names, tags, lists;
  const auto add_once = [](std::vector<std::string>& all, const std::vector<std::string>& own) {
    std::vector<std::string> lower;
    for (const std::string& each : own) lower.push_back(AsciiLower(each));
    std::sort(lower.begin(), lower.end());
    lower.erase(std::unique(lower.begin(), lower.end()), lower.end());
    all.insert(all.end(), lower.begin(), lower.end());
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const DigestInfo& row = rows[i];
    EXPECT_EQ(static_cast<std::size_t>(row.algorithm), i) << row.name();
    EXPECT_EQ(&DigestInfoOf(row.algorithm), &row);
    ASSERT_FALSE(row.names.empty());
    ASSERT_FALSE(row.tags.empty());
    EXPECT_EQ(AsciiLower(row.name()), row.name());
    EXPECT_GT(row.size, 0u);
    EXPECT_FALSE(row.backend_name.empty()) << row.name();
    for (const std::string& name : row.names) {
      EXPECT_EQ(DigestFromName(AsciiUpper(name)), row.algorithm) << name;
    }
    for (const std::string& tag : row.tags) {
      EXPECT_EQ(DigestFromTag(AsciiLower(tag)), row.algorithm) << tag;
    }
    for (const std::string& extension : row.list_extensions) {
      EXPECT_TRUE(extension.starts_with('.')) << extension;
    }
    add_once(names, row.names);
    add_once(tags, row.tags);
    add_once(lists, row.list_extensions);
    add_once(lists, row.list_names);
  }
  for (std::vector<std::string>* seen : {&names, &tags, &lists}) {
    std::sort(seen->begin(), seen->end());
    const auto twice = std::adjacent_find(seen->begin(), seen->end());
    EXPECT_EQ(twice, seen->end()) << *twice << " stands in two rows";
  }
}

TEST(Digest, NamesTagsAndSizes) {
  struct Row {
    A algorithm;
    std::string_view name, tag;
    std::size_t size;
  };
  constexpr Row kRows[] = {
      {A::kMd5, "md5", "MD5", 16},
      {A::kSha1, "sha1", "SHA1", 20},
      {A::kSha224, "sha224", "SHA224", 28},
      {A::kSha256, "sha256", "SHA256", 32},
      {A::kSha384, "sha384", "SHA384", 48},
      {A::kSha512, "sha512", "SHA512", 64},
      {A::kBlake2b, "blake2b", "BLAKE2b", 64},
      {A::kXxh32, "xxh32", "XXH32", 4},
      {A::kXxh64, "xxh64", "XXH64", 8},
      {A::kXxh3, "xxh3", "XXH3", 8},
      {A::kXxh128, "xxh128", "XXH128", 16},
  };
  for (const Row& row : kRows) {
    EXPECT_EQ(DigestName(row.algorithm), row.name);
    EXPECT_EQ(DigestTag(row.algorithm), row.tag);
    EXPECT_EQ(DigestSize(row.algorithm), row.size);
    EXPECT_EQ(DigestFromName(row.name), row.algorithm);
    EXPECT_EQ(DigestFromName(row.tag), row.algorithm);  // any letter case
  }
  EXPECT_EQ(DigestFromName("blake3"), std::nullopt);
  EXPECT_EQ(DigestFromName(""), std::nullopt);
}

// Every split of one buffer into two updates, and a run of small pieces, give
// the one-shot digest. The length crosses every block and stripe size of the
// algorithms (64, 128, 256 bytes and XXH3's 1 KiB blocks).
TEST(Digest, SplitUpdatesMatchOneShot) {
  const std::string data = RandomBytes(1100, 7);
  for (const A algorithm : DigestAlgorithms()) {
    const std::string whole = DigestOf(algorithm, data);
    for (std::size_t split = 0; split <= data.size(); ++split) {
      Digest digest(algorithm);
      digest.Update(data.data(), split);
      digest.Update(data.data() + split, data.size() - split);
      ASSERT_EQ(digest.FinishHex(), whole) << DigestName(algorithm) << " split at " << split;
    }
    for (std::size_t piece = 1; piece <= 17; piece += 4) {
      Digest digest(algorithm);
      for (std::size_t at = 0; at < data.size(); at += piece) {
        digest.Update(data.data() + at, std::min(piece, data.size() - at));
      }
      EXPECT_EQ(digest.FinishHex(), whole) << DigestName(algorithm) << " pieces of " << piece;
    }
  }
}

TEST(Digest, FinishedDigestTakesNoMoreBytes) {
  Digest digest(A::kSha256);
  digest.Update("abc");
  EXPECT_EQ(digest.FinishHex(), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_THROW(digest.Update("x"), DigestError);
  EXPECT_THROW(digest.Finish(), DigestError);
}

TEST(Digest, MovedDigestKeepsItsState) {
  Digest first(A::kXxh128);
  first.Update("a");
  Digest second = std::move(first);
  second.Update("bc");
  EXPECT_EQ(second.FinishHex(), "06b05ab6733a618578af5f94892f3950");
}

TEST(DigestSet, OnePassGivesEveryDigestAndTheCrc) {
  const std::string data = RandomBytes(200000, 11);
  const std::vector<A> all = DigestAlgorithms();
  DigestSet set(all, true);
  for (std::size_t at = 0; at < data.size(); at += 65536) {
    set.Update(data.data() + at, std::min<std::size_t>(65536, data.size() - at));
  }
  set.Finish();
  EXPECT_EQ(set.size(), data.size());
  EXPECT_EQ(set.crc32(), ~Crc32Update(0xFFFFFFFFu, data.data(), data.size()));
  for (const A algorithm : all) {
    ASSERT_NE(set.Result(algorithm), nullptr);
    EXPECT_EQ(DigestHex(*set.Result(algorithm)), DigestOf(algorithm, data))
        << DigestName(algorithm);
  }
}

TEST(DigestSet, HoldsOnlyWhatWasAskedFor) {
  const A asked[] = {A::kMd5, A::kXxh128, A::kMd5};
  DigestSet set(asked);
  set.Update("123456789");
  set.Finish();
  EXPECT_EQ(DigestHex(*set.Result(A::kMd5)), "25f9e794323b453885f5181f1b624d0b");
  EXPECT_EQ(DigestHex(*set.Result(A::kXxh128)), "33119477ede5dcd5e9716427681d5860");
  EXPECT_EQ(set.Result(A::kSha1), nullptr);
  EXPECT_EQ(set.crc32(), 0u);
  EXPECT_THROW(set.Update("x"), DigestError);
}

TEST(DigestSet, CrcOfTheCheckString) {
  DigestSet set({}, true);
  set.Update("1234");
  set.Update("56789");
  set.Finish();
  EXPECT_EQ(set.crc32(), 0xCBF43926u);  // the CRC-32 check value
}

// The reference tools on generated files. A tool that is not installed is
// reported and skipped.
struct Tool {
  A algorithm;
  const char* command;  // prints the digest as the first word of its output
};
constexpr Tool kTools[] = {
    {A::kMd5, "md5sum"},        {A::kSha1, "sha1sum"},     {A::kSha224, "sha224sum"},
    {A::kSha256, "sha256sum"},  {A::kSha384, "sha384sum"}, {A::kSha512, "sha512sum"},
    {A::kBlake2b, "b2sum"},     {A::kXxh32, "xxhsum -H0"}, {A::kXxh64, "xxhsum -H1"},
    {A::kXxh128, "xxhsum -H2"},
};

std::string FirstWordOf(const std::string& command) {
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return {};
  std::string out;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe.get()) != nullptr) out += buffer;
  return out.substr(0, out.find_first_of(" \n"));
}

bool Installed(const char* command) {
  const std::string program = std::string(command).substr(0, std::string(command).find(' '));
  return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

class ReferenceTools : public ::testing::Test {
 protected:
  // Files of lengths around the algorithms' block sizes and one of several MiB.
  std::vector<std::pair<std::string, std::string>> MakeFiles() {
    std::vector<std::pair<std::string, std::string>> files;
    unsigned seed = 1;
    for (const std::size_t size : {0u, 1u, 63u, 240u, 1025u, 65537u, 3u * 1048576 + 5}) {
      const std::string path = folder_ / ("f" + std::to_string(size));
      std::string data = RandomBytes(size, seed++);
      std::ofstream(path, std::ios::binary) << data;
      files.emplace_back(path, std::move(data));
    }
    return files;
  }

  testing::TempDir folder_;
};

TEST_F(ReferenceTools, AgreeWithOurDigests) {
  const auto files = MakeFiles();
  for (const Tool& tool : kTools) {
    if (!Installed(tool.command)) {
      std::printf("skipped: %s is not installed\n", tool.command);
      continue;
    }
    for (const auto& [path, data] : files) {
      EXPECT_EQ(FirstWordOf(std::string(tool.command) + " '" + path + "'"),
                DigestOf(tool.algorithm, data))
          << tool.command << " " << path;
    }
  }
}

// xxhsum 0.8.1 prints XXH3 only in its tagged form: "XXH3 (name) = hex".
TEST_F(ReferenceTools, AgreeOnXxh3) {
  if (!Installed("xxhsum")) GTEST_SKIP() << "xxhsum is not installed";
  for (const auto& [path, data] : MakeFiles()) {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(("xxhsum -H3 '" + path + "'").c_str(), "r"),
                                               pclose);
    ASSERT_TRUE(pipe);
    char buffer[512] = {};
    ASSERT_NE(std::fgets(buffer, sizeof buffer, pipe.get()), nullptr);
    EXPECT_EQ(std::string(buffer), "XXH3 (" + path + ") = " + DigestOf(A::kXxh3, data) + "\n");
  }
}

// A file's digests come from the engine's one read in file order, the CRC-32
// with them when asked for, the hooks called as for a CRC; a missing file leaves them unset.
TEST(FileDigests, OneReadGivesTheDigestsAndTheCrc) {
  testing::TempDir folder;
  for (const std::size_t size : {std::size_t{0}, std::size_t{65537}, std::size_t{20} << 20}) {
    const std::string data = RandomBytes(size, 7);
    const std::string path = folder / "f";
    testing::WriteFile(path, data);
    const A asked[] = {A::kSha256, A::kXxh128};
    DigestSet set(asked, true);
    int blocks = 0;
    int last_percent = -1;
    const FileCrcHooks hooks{[&](ProgressTarget, int percent) { last_percent = percent; },
                             [&] { ++blocks; }, nullptr};
    const std::uint32_t crc =
        FileDigests(path, LookAtFile(path), set, ProgressTarget::kHookOnly, hooks);
    EXPECT_EQ(crc, ~Crc32Update(0xFFFFFFFFu, data.data(), data.size())) << size;
    EXPECT_EQ(DigestHex(*set.Result(A::kSha256)), DigestOf(A::kSha256, data)) << size;
    EXPECT_EQ(DigestHex(*set.Result(A::kXxh128)), DigestOf(A::kXxh128, data)) << size;
    EXPECT_EQ(set.size(), size);
    EXPECT_EQ(last_percent, 100);
    EXPECT_EQ(blocks, 10 * static_cast<int>((size + 65535) / 65536 + 1));
  }
  const A asked[] = {A::kMd5};
  DigestSet set(asked);
  EXPECT_EQ(FileDigests(folder / "gone", LookAtFile(folder / "gone"), set), kMissingFileCrc);
  EXPECT_FALSE(set.finished());
  // Without the CRC asked for, none is computed.
  testing::WriteFile(folder / "abc", "abc");
  DigestSet alone(asked);
  EXPECT_EQ(FileDigests(folder / "abc", LookAtFile(folder / "abc"), alone), 0u);
  EXPECT_EQ(DigestHex(*alone.Result(A::kMd5)), "900150983cd24fb0d6963f7d28e17f72");
}

// Blocks without a CRC: every byte seen in order, and a missing file told
// apart from a read one whatever its bytes.
TEST(ReadFileBlocks, SeesEveryByteAndTellsAMissingFile) {
  testing::TempDir folder;
  const std::string data = RandomBytes(3 * 65536 + 5, 4);
  testing::WriteFile(folder / "f", data);
  std::string seen;
  FileCrcHooks hooks;
  hooks.see_block = [&](const unsigned char* block, std::size_t size) {
    seen.append(reinterpret_cast<const char*>(block), size);
  };
  EXPECT_TRUE(ReadFileBlocks(folder / "f", LookAtFile(folder / "f"), ProgressTarget::kNone, hooks));
  EXPECT_TRUE(seen == data);
  EXPECT_FALSE(
      ReadFileBlocks(folder / "gone", LookAtFile(folder / "gone"), ProgressTarget::kNone, hooks));
  EXPECT_FALSE(ReadFileBlocks("/dev/null", LookAtFile("/dev/null"), ProgressTarget::kNone, hooks));
}

// A large file read with a pool is still seen block by block in file order.
TEST(FileDigests, SeenInOrderEvenWithAPool) {
  testing::TempDir folder;
  const std::string data = RandomBytes(kSplitFileFrom + 3 * kFileRangeSize + 17, 9);
  const std::string path = folder / "big";
  testing::WriteFile(path, data);
  WorkPool pool(3);
  std::string seen;
  FileCrcHooks hooks;
  hooks.see_block = [&](const unsigned char* block, std::size_t size) {
    seen.append(reinterpret_cast<const char*>(block), size);
  };
  EXPECT_EQ(FileCrc32(path, LookAtFile(path), ProgressTarget::kNone, hooks, &pool),
            ~Crc32Update(0xFFFFFFFFu, data.data(), data.size()));
  EXPECT_TRUE(seen == data);
}

}  // namespace
}  // namespace zelvo
