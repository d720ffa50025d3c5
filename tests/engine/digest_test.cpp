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

// The views point at string literals, which live as long as the program, so the table can be
// constexpr. The hex is in lower case because it is compared character by character.
struct Vector {
  A algorithm;
  std::string_view input;
  std::string_view hex;
};

// MD5: RFC 1321 appendix A.5 ("", "abc"). SHA-1 and SHA-2: the "abc"
// examples of FIPS 180 and the zero-length messages of NIST's byte-oriented
// test vectors; SHA-512/224 and SHA-512/256 ("", "abc") likewise, from NIST's
// example values for FIPS 180-4. SHA-3 (""): NIST's example values for FIPS
// 202 (SHA3-*_Msg0). BLAKE2b-512 ("abc"): RFC 7693 appendix A. BLAKE3 ("" and
// one zero byte): the BLAKE3 team's test_vectors/test_vectors.json. Every
// other value (all of xxHash, "123456789", "abc" for SHA-3 and BLAKE3, BLAKE2b
// of "" and the shorter BLAKE2b lengths) is what the reference tools of Debian
// 12 print: md5sum, sha*sum, b2sum (-l), xxhsum 0.8.1 -H0..-H3, rhash
// --sha3-*, shasum -a 512224/512256, b3sum.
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
    {A::kBlake3, "", "af1349b9f5f9a1a6a0404dea36dcc9499bcb25c9adc112b7cc9a93cae41f3262"},
    {A::kBlake3, std::string_view("\0", 1),
     "2d3adedff11b61f14c886e35afa036736dcd87a74d27b5c1510225d0f592e213"},
    {A::kBlake3, "abc", "6437b3ac38465133ffb63b75273a8db548c558465d79db03fd359c6cd5bd9d85"},
    {A::kSha3_224, "", "6b4e03423667dbb73b6e15454f0eb1abd4597f9a1b078e3f5b5a6bc7"},
    {A::kSha3_224, "abc", "e642824c3f8cf24ad09234ee7d3c766fc9a3a5168d0c94ad73b46fdf"},
    {A::kSha3_224, "123456789", "5795c3d628fd638c9835a4c79a55809f265068c88729a1a3fcdf8522"},
    {A::kSha3_256, "", "a7ffc6f8bf1ed76651c14756a061d662f580ff4de43b49fa82d80a4b80f8434a"},
    {A::kSha3_256, "abc", "3a985da74fe225b2045c172d6bd390bd855f086e3e9d525b46bfe24511431532"},
    {A::kSha3_256, "123456789", "87cd084d190e436f147322b90e7384f6a8e0676c99d21ef519ea718e51d45f9c"},
    {A::kSha3_384, "",
     "0c63a75b845e4f7d01107d852e4c2485c51a50aaaa94fc61995e71bbee983a2ac3713831264adb47fb6bd1e058d5f"
     "0"
     "04"},
    {A::kSha3_384, "abc",
     "ec01498288516fc926459f58e2c6ad8df9b473cb0fc08c2596da7cf0e49be4b298d88cea927ac7f539f1edf228376"
     "d"
     "25"},
    {A::kSha3_384, "123456789",
     "8b90ede4d095409f1a12492c2520599683a9478dc70b7566d23b3e41ece8538c6cde92382a5e38786490375c54672"
     "a"
     "bf"},
    {A::kSha3_512, "",
     "a69f73cca23a9ac5c8b567dc185a756e97c982164fe25859e0d1dcc1475c80a6"
     "15b2123af1f5f94c11e3e9402c3ac558f500199d95b6d3e301758586281dcd26"},
    {A::kSha3_512, "abc",
     "b751850b1a57168a5693cd924b6b096e08f621827444f70d884f5d0240d2712e"
     "10e116e9192af3c91a7ec57647e3934057340b4cf408d5a56592f8274eec53f0"},
    {A::kSha3_512, "123456789",
     "e1e44d20556e97a180b6dd3ed7ae5c465cafd553fa8747dca038fb95635b77a3"
     "7318f7ddf7aec1f6c3c14bb160ba2497007decf38dd361cab199e3b8c8fe1f5c"},
    {A::kSha512_224, "", "6ed0dd02806fa89e25de060c19d3ac86cabb87d6a0ddd05c333b84f4"},
    {A::kSha512_224, "abc", "4634270f707b6a54daae7530460842e20e37ed265ceee9a43e8924aa"},
    {A::kSha512_224, "123456789", "f2a68a474bcbea375e9fc62eaab7b81fefbda64bb1c72d72e7c27314"},
    {A::kSha512_256, "", "c672b8d1ef56ed28ab87c3622c5114069bdd3ad7b8f9737498d0c01ecef0967a"},
    {A::kSha512_256, "abc", "53048e2681941ef99b2e29b76b4c7dabe4c2d0c634fc6d46e0e2f13107e7af23"},
    {A::kSha512_256, "123456789",
     "1877345237853a31ad79e14c1fcb0ddcd3df9973b61af7f906e4b4d052cc9416"},
};

// BLAKE2b's shorter lengths, as b2sum -l prints them: each length is a
// parameter of the hash, not a cut of BLAKE2b-512.
struct Blake2bVector {
  std::size_t bits;
  std::string_view input;
  std::string_view hex;
};
constexpr Blake2bVector kBlake2bVectors[] = {
    {8, "", "2e"},
    {8, "abc", "6b"},
    {160, "", "3345524abf6bbe1809449224b5972c41790b6cf2"},
    {160, "abc", "384264f676f39536840523f284921cdc68b6846b"},
    {256, "", "0e5751c026e543b2e8ab2eb06099daa1d1e5df47778f7787faab45cdf12fe3a8"},
    {256, "abc", "bddd813c634239723171ef3fee98579b94964e3bb1cb3e427262c8c068d52319"},
    {256, "123456789", "16e0bf1f85594a11e75030981c0b670370b3ad83a43f49ae58a2fd6f6513cde9"},
    {384, "abc",
     "6f56a82c8e7ef526dfe182eb5212f7db9df1317e57815dbda46083fc30f54ee6c66ba83be64b302d7cba6ce15bb55"
     "6"
     "f4"},
};

// Longer inputs that cross the algorithms' inner sizes. BLAKE3: the first 32
// bytes of the "hash" outputs of test_vectors.json, whose input is the bytes
// 0, 1, ..., 250 repeated (one chunk of 1 KiB, several, and the batches of 4,
// 8 and 16 chunks its vector code hashes at once). SHA-3: NIST's example
// values for FIPS 202 on the 1600-bit message of bytes A3 (SHA3-*_1600).
// SHA-512/t: NIST's example values for FIPS 180-4 on the 896-bit message.
struct LongVector {
  A algorithm;
  std::string input;
  std::string_view hex;
};

std::string Blake3Input(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i % 251);
  return bytes;
}

std::vector<LongVector> LongVectors() {
  const std::string a3(200, '\xA3');
  const std::string two_blocks =
      "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmn"
      "opqrsmnopqrstnopqrstu";
  return {
      {A::kBlake3, Blake3Input(1023),
       "10108970eeda3eb932baac1428c7a2163b0e924c9a9e25b35bba72b28f70bd11"},
      {A::kBlake3, Blake3Input(1024),
       "42214739f095a406f3fc83deb889744ac00df831c10daa55189b5d121c855af7"},
      {A::kBlake3, Blake3Input(1025),
       "d00278ae47eb27b34faecf67b4fe263f82d5412916c1ffd97c8cb7fb814b8444"},
      {A::kBlake3, Blake3Input(2049),
       "5f4d72f40d7a5f82b15ca2b2e44b1de3c2ef86c426c95c1af0b6879522563030"},
      {A::kBlake3, Blake3Input(8193),
       "bab6c09cb8ce8cf459261398d2e7aef35700bf488116ceb94a36d0f5f1b7bc3b"},
      {A::kBlake3, Blake3Input(16384),
       "f875d6646de28985646f34ee13be9a576fd515f76b5b0a26bb324735041ddde4"},
      {A::kBlake3, Blake3Input(31744),
       "62b6960e1a44bcc1eb1a611a8d6235b6b4b78f32e7abc4fb4c6cdcce94895c47"},
      {A::kBlake3, Blake3Input(102400),
       "bc3e3d41a1146b069abffad3c0d44860cf664390afce4d9661f7902e7943e085"},
      {A::kSha3_224, a3, "9376816aba503f72f96ce7eb65ac095deee3be4bf9bbc2a1cb7e11e0"},
      {A::kSha3_256, a3, "79f38adec5c20307a98ef76e8324afbfd46cfd81b22e3973c65fa1bd9de31787"},
      {A::kSha3_384, a3,
       "1881de2ca7e41ef95dc4732b8f5f002b189cc1e42b74168ed1732649ce1dbcdd76197a31fd55ee989f2d7050dd4"
       "7"
       "3e8f"},
      {A::kSha3_512, a3,
       "e76dfad22084a8b1467fcf2ffa58361bec7628edf5f3fdc0e4805dc48caeeca8"
       "1b7c13c30adf52a3659584739a2df46be589c51ca1a4a8416df6545a1ce8ba00"},
      {A::kSha512_224, two_blocks, "23fec5bb94d60b23308192640b0c453335d664734fe40e7268674af9"},
      {A::kSha512_256, two_blocks,
       "3928e184fb8690f840da3988121d31be65cb9d3ef83ee6146feac861e19b563a"},
  };
}

// Keeps the low byte of each generator value. The output of std::mt19937 is fixed by the standard,
// so a seed gives the same bytes on every run.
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
    // Two hex digits stand for one byte, so MD5's 16 bytes need 32 characters. This catches a
    // wrong DigestSize as well as a truncated table entry.
    EXPECT_EQ(v.hex.size(), 2 * DigestSize(v.algorithm)) << DigestName(v.algorithm);
  }
}

TEST(Digest, LongKnownVectors) {
  for (const LongVector& v : LongVectors()) {
    EXPECT_EQ(DigestOf(v.algorithm, v.input), v.hex)
        << DigestName(v.algorithm) << " of " << v.input.size() << " bytes";
  }
}

TEST(Digest, Blake2bOfEveryLength) {
  for (const Blake2bVector& v : kBlake2bVectors) {
    const std::optional<A> algorithm = Blake2bOfSize(v.bits / 8);
    ASSERT_TRUE(algorithm) << v.bits;
    EXPECT_EQ(DigestName(*algorithm), "blake2b-" + std::to_string(v.bits));
    EXPECT_EQ(DigestTag(*algorithm), "BLAKE2b-" + std::to_string(v.bits));
    EXPECT_EQ(DigestOf(*algorithm, v.input), v.hex) << v.bits << " bits of \"" << v.input << "\"";
  }
  for (std::size_t bytes = 1; bytes <= 64; ++bytes) {
    const std::optional<A> algorithm = Blake2bOfSize(bytes);
    ASSERT_TRUE(algorithm) << bytes;
    EXPECT_EQ(DigestSize(*algorithm), bytes);
    EXPECT_EQ(DigestFromName("blake2b-" + std::to_string(8 * bytes)), algorithm);
  }
  EXPECT_EQ(Blake2bOfSize(64), A::kBlake2b);
  EXPECT_EQ(Blake2bOfSize(0), std::nullopt);
  EXPECT_EQ(Blake2bOfSize(65), std::nullopt);
  EXPECT_EQ(DigestFromName("blake2b-12"), std::nullopt);  // not a whole number of bytes
}

// Every row's library gives digests of the row's length, and the right ones.
// BLAKE2b's generated rows have their vectors in kBlake2bVectors, and every
// length is held against b2sum -l below.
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
    if (row.backend != DigestBackend::kLibb2) {
      EXPECT_EQ(count, 3) << row.name();
    }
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
      {A::kBlake3, "blake3", "BLAKE3", 32},
      {A::kSha3_224, "sha3-224", "SHA3-224", 28},
      {A::kSha3_256, "sha3-256", "SHA3-256", 32},
      {A::kSha3_384, "sha3-384", "SHA3-384", 48},
      {A::kSha3_512, "sha3-512", "SHA3-512", 64},
      {A::kSha512_224, "sha512-224", "SHA512/224", 28},
      {A::kSha512_256, "sha512-256", "SHA512/256", 32},
  };
  for (const Row& row : kRows) {
    EXPECT_EQ(DigestName(row.algorithm), row.name);
    EXPECT_EQ(DigestTag(row.algorithm), row.tag);
    EXPECT_EQ(DigestSize(row.algorithm), row.size);
    EXPECT_EQ(DigestFromName(row.name), row.algorithm);
    EXPECT_EQ(DigestFromTag(row.tag), row.algorithm);
  }
  EXPECT_EQ(DigestFromName("SHA-512/256"), A::kSha512_256);
  EXPECT_EQ(DigestFromName("blake2b-512"), A::kBlake2b);
  EXPECT_EQ(DigestFromName("blake2s"), std::nullopt);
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

// BLAKE3 hashes up to 16 chunks of 1 KiB at once with its widest vector code:
// every split of 17 chunks and a few bytes, and pieces of odd and engine
// sizes, give the one-shot digest.
TEST(Digest, Blake3SplitsAcrossChunkBatches) {
  const std::string data = RandomBytes(17 * 1024 + 3, 5);
  const std::string whole = DigestOf(A::kBlake3, data);
  for (std::size_t split = 0; split <= data.size(); ++split) {
    Digest digest(A::kBlake3);
    digest.Update(data.data(), split);
    digest.Update(data.data() + split, data.size() - split);
    ASSERT_EQ(digest.FinishHex(), whole) << "split at " << split;
  }
  const std::string large = RandomBytes(3 * 65536 + 1001, 9);
  const std::string large_whole = DigestOf(A::kBlake3, large);
  for (const std::size_t piece : {1u, 1000u, 4097u, 65536u, 100000u}) {
    Digest digest(A::kBlake3);
    for (std::size_t at = 0; at < large.size(); at += piece) {
      digest.Update(large.data() + at, std::min(piece, large.size() - at));
    }
    EXPECT_EQ(digest.FinishHex(), large_whole) << "pieces of " << piece;
  }
}

// A digest is single use: after the first finish, both a further update and a second finish must
// throw rather than return a wrong value.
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
  // The move happens with one byte already taken in, so the state has to travel along. The
  // expected value is the XXH128 of "abc" from the table above.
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
  // MD5 is asked for twice on purpose: a duplicate must neither fail nor disturb the result.
  const A asked[] = {A::kMd5, A::kXxh128, A::kMd5};
  DigestSet set(asked);
  set.Update("123456789");
  set.Finish();
  EXPECT_EQ(DigestHex(*set.Result(A::kMd5)), "25f9e794323b453885f5181f1b624d0b");
  EXPECT_EQ(DigestHex(*set.Result(A::kXxh128)), "33119477ede5dcd5e9716427681d5860");
  EXPECT_EQ(set.Result(A::kSha1), nullptr);
  // Without the flag the CRC reads 0. That value alone does not tell "not asked for" from a real
  // result, since empty input also has the CRC 0.
  EXPECT_EQ(set.crc32(), 0u);
  EXPECT_THROW(set.Update("x"), DigestError);
}

TEST(DigestSet, CrcOfTheCheckString) {
  // No digest at all, only the CRC: an empty list of algorithms is valid.
  DigestSet set({}, true);
  set.Update("1234");
  set.Update("56789");
  set.Finish();
  EXPECT_EQ(set.crc32(), 0xCBF43926u);  // the CRC-32 check value
}

// shasum -U's reading: CR LF and a lone CR are LF, wherever the blocks split
// them; the CRC-32 and the size stay those of the bytes as read.
TEST(DigestSet, UniversalNewlinesReadCrAsLf) {
  struct Row {
    std::vector<std::string> blocks;
    std::string as_read;  // what the digest must be of
  };
  const std::vector<Row> kRows = {
      {{"a\r\nb\r\n"}, "a\nb\n"},       {{"a\rb\r"}, "a\nb\n"},
      {{"a\r", "\nb"}, "a\nb"},    // CR LF split between blocks
      {{"a\r", "", "b"}, "a\nb"},  // a lone CR before an empty block
      {{"a\r\r\nb"}, "a\n\nb"},    // CR, then CR LF
      {{"a\n\rb\n"}, "a\n\nb\n"},  // LF CR is two line ends
      {{"no line end"}, "no line end"},
  };
  const std::vector<A> sha1 = {A::kSha1};
  for (const Row& row : kRows) {
    DigestSet set(sha1, true, true);
    std::string bytes;
    for (const std::string& block : row.blocks) {
      set.Update(block);
      bytes += block;
    }
    set.Finish();
    EXPECT_EQ(DigestHex(*set.Result(A::kSha1)), DigestOf(A::kSha1, row.as_read)) << bytes;
    EXPECT_EQ(set.size(), bytes.size());
    DigestSet plain({}, true);
    plain.Update(bytes);
    plain.Finish();
    EXPECT_EQ(set.crc32(), plain.crc32());
  }
}

// The reference tools on generated files. A tool that is not installed is
// reported and skipped.
struct Tool {
  A algorithm;
  const char* command;  // prints the digest as the first word of its output
};
constexpr Tool kTools[] = {
    {A::kMd5, "md5sum"},
    {A::kSha1, "sha1sum"},
    {A::kSha224, "sha224sum"},
    {A::kSha256, "sha256sum"},
    {A::kSha384, "sha384sum"},
    {A::kSha512, "sha512sum"},
    {A::kBlake2b, "b2sum"},
    {A::kXxh32, "xxhsum -H0"},
    {A::kXxh64, "xxhsum -H1"},
    {A::kXxh128, "xxhsum -H2"},
    {A::kBlake3, "b3sum"},
    {A::kSha3_224, "rhash --sha3-224"},
    {A::kSha3_256, "rhash --sha3-256"},
    {A::kSha3_384, "rhash --sha3-384"},
    {A::kSha3_512, "rhash --sha3-512"},
    {A::kSha512_224, "shasum -a 512224"},
    {A::kSha512_256, "shasum -a 512256"},
};

// Runs the command through the shell and collects its standard output. The exit status is dropped:
// a command that fails without output gives an empty string, which then fails the comparison with
// the digest.
std::string FirstWordOf(const std::string& command) {
  // The deleter is pclose, not fclose, because it also waits for the child process.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return {};
  std::string out;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe.get()) != nullptr) out += buffer;
  // The tools print the digest, a space and the path, so the cut falls after the digest. With no
  // space or newline in the output, the whole text is returned.
  return out.substr(0, out.find_first_of(" \n"));
}

bool Installed(const char* command) {
  // "xxhsum -H0" becomes "xxhsum". For "md5sum" find returns npos, and substr then keeps the whole
  // string.
  const std::string program = std::string(command).substr(0, std::string(command).find(' '));
  // The shell's own lookup decides, with its output discarded; only exit status 0 counts as
  // installed.
  return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

class ReferenceTools : public ::testing::Test {
 protected:
  // Files of lengths around the algorithms' block sizes and one of several MiB.
  std::vector<std::pair<std::string, std::string>> MakeFiles() {
    // Each path is kept with the bytes written there, so the tests hash the content from memory
    // while the tool reads the file.
    std::vector<std::pair<std::string, std::string>> files;
    unsigned seed = 1;
    // These include the empty file, one byte below a 64-byte block, one above 1 KiB and one above
    // 64 KiB. XXH3 switches to its long-input method after 240 bytes. The last size is 3145733
    // bytes.
    for (const std::size_t size : {0u, 1u, 63u, 240u, 1025u, 65537u, 3u * 1048576 + 5}) {
      // The name comes from the size alone, so the sizes must stay distinct; a repeated one would
      // overwrite the earlier file and leave its pair with the wrong bytes.
      const std::string path = folder_ / ("f" + std::to_string(size));
      std::string data = RandomBytes(size, seed++);
      // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
      // file before a tool opens it. It must also come before the move below, which takes the
      // bytes away.
      std::ofstream(path, std::ios::binary) << data;
      files.emplace_back(path, std::move(data));
    }
    return files;
  }

  // gtest builds a new fixture for each test, so the tests do not share a folder.
  testing::TempDir folder_;
};

TEST_F(ReferenceTools, AgreeWithOurDigests) {
  // Made once and read by every tool.
  const auto files = MakeFiles();
  for (const Tool& tool : kTools) {
    if (!Installed(tool.command)) {
      std::printf("skipped: %s is not installed\n", tool.command);
      // Moves on to the next tool; GTEST_SKIP would end the test for the remaining ones as well.
      continue;
    }
    for (const auto& [path, data] : files) {
      // The quotes keep a path with spaces a single argument for the shell.
      EXPECT_EQ(FirstWordOf(std::string(tool.command) + " '" + path + "'"),
                DigestOf(tool.algorithm, data))
          << tool.command << " " << path;
    }
  }
}

// b2sum -l at every length it takes (8 to 512 bits), on files of three sizes.
TEST_F(ReferenceTools, Blake2bAgreesWithB2sumAtEveryLength) {
  if (!Installed("b2sum")) GTEST_SKIP() << "b2sum is not installed";
  std::vector<std::pair<std::string, std::string>> files;
  for (const auto& file : MakeFiles()) {
    if (file.second.size() == 1 || file.second.size() == 240 || file.second.size() == 65537) {
      files.push_back(file);
    }
  }
  for (std::size_t bytes = 1; bytes <= 64; ++bytes) {
    std::string command = "b2sum -l " + std::to_string(8 * bytes);
    for (const auto& [path, data] : files) command += " '" + path + "'";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    ASSERT_TRUE(pipe);
    for (const auto& [path, data] : files) {
      char line[512] = {};
      ASSERT_NE(std::fgets(line, sizeof line, pipe.get()), nullptr) << command;
      EXPECT_EQ(std::string(line), DigestOf(*Blake2bOfSize(bytes), data) + "  " + path + "\n")
          << command;
    }
  }
}

// xxhsum 0.8.1 prints XXH3 only in its tagged form: "XXH3 (name) = hex".
TEST_F(ReferenceTools, AgreeOnXxh3) {
  if (!Installed("xxhsum")) GTEST_SKIP() << "xxhsum is not installed";
  for (const auto& [path, data] : MakeFiles()) {
    // Reads the pipe directly, since FirstWordOf would return just "XXH3" from this form.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(("xxhsum -H3 '" + path + "'").c_str(), "r"),
                                               pclose);
    ASSERT_TRUE(pipe);
    char buffer[512] = {};
    // A tool that prints nothing ends the test here. One call reads at most 511 characters, so the
    // whole line, path included, has to fit in that.
    ASSERT_NE(std::fgets(buffer, sizeof buffer, pipe.get()), nullptr);
    // The full line is compared, path and newline included, so a change in the tool's output
    // format fails here as well as a wrong digest.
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
