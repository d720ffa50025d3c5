// The libraries behind the digests added for BLAKE3, SHA-3, SHA-512/t and
// BLAKE2b of every length, reached through their factories: known vectors,
// every split of the input against one-shot hashing, and BLAKE2b's every
// length against b2sum -l.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "digest_state.h"
#include "test_support.h"

namespace zelvo {
namespace {

using MakeState = std::function<std::unique_ptr<Digest::State>()>;

struct Backend {
  std::string name;
  std::size_t size;
  MakeState make;
};

Backend Evp(const char* name, std::size_t size) {
  return {name, size, [name] { return detail::MakeEvpState(name); }};
}

Backend Blake2b(std::size_t bytes) {
  return {"BLAKE2b-" + std::to_string(8 * bytes), bytes,
          [bytes] { return detail::MakeBlake2bState(bytes); }};
}

Backend Blake3() {
  return {"BLAKE3", 32, [] { return detail::MakeBlake3State(); }};
}

std::string HashOf(const Backend& backend, std::string_view bytes) {
  std::unique_ptr<Digest::State> state = backend.make();
  state->Update(bytes.data(), bytes.size());
  DigestBytes out(backend.size);
  state->Final(out.data());
  return DigestHex(out);
}

// BLAKE3's test input: bytes 0, 1, ..., 250 repeated.
std::string Blake3Input(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i % 251);
  return bytes;
}

const std::string kA3 = std::string(200, '\xA3');  // FIPS 202's 1600-bit message
const std::string kTwoBlocks =                     // FIPS 180's 896-bit message
    "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopq"
    "rsmnopqrstnopqrstu";

struct Vector {
  Backend backend;
  std::string input;
  std::string_view hex;
};

// BLAKE3: the first 32 bytes of the "hash" outputs in the BLAKE3 team's
// test_vectors/test_vectors.json (lengths across one chunk, several, and the
// batches of 4, 8 and 16 chunks that the vector code hashes at once).
// SHA-3: NIST's example values for FIPS 202 (SHA3-*_Msg0 and SHA3-*_1600);
// "abc" as rhash --sha3-* and OpenSSL of Debian 12 print it. SHA-512/224 and
// SHA-512/256: NIST's example values for FIPS 180-4 ("abc", the 896-bit
// message); "" as shasum -a 512224/512256 prints it. BLAKE2b-512 ("abc"): RFC
// 7693 appendix A; the shorter lengths as b2sum -l of Debian 12 prints them.
std::vector<Vector> Vectors() {
  return {
      {Blake3(), "", "af1349b9f5f9a1a6a0404dea36dcc9499bcb25c9adc112b7cc9a93cae41f3262"},
      {Blake3(), Blake3Input(1),
       "2d3adedff11b61f14c886e35afa036736dcd87a74d27b5c1510225d0f592e213"},
      {Blake3(), Blake3Input(1023),
       "10108970eeda3eb932baac1428c7a2163b0e924c9a9e25b35bba72b28f70bd11"},
      {Blake3(), Blake3Input(1024),
       "42214739f095a406f3fc83deb889744ac00df831c10daa55189b5d121c855af7"},
      {Blake3(), Blake3Input(1025),
       "d00278ae47eb27b34faecf67b4fe263f82d5412916c1ffd97c8cb7fb814b8444"},
      {Blake3(), Blake3Input(2049),
       "5f4d72f40d7a5f82b15ca2b2e44b1de3c2ef86c426c95c1af0b6879522563030"},
      {Blake3(), Blake3Input(8193),
       "bab6c09cb8ce8cf459261398d2e7aef35700bf488116ceb94a36d0f5f1b7bc3b"},
      {Blake3(), Blake3Input(16384),
       "f875d6646de28985646f34ee13be9a576fd515f76b5b0a26bb324735041ddde4"},
      {Blake3(), Blake3Input(31744),
       "62b6960e1a44bcc1eb1a611a8d6235b6b4b78f32e7abc4fb4c6cdcce94895c47"},
      {Blake3(), Blake3Input(102400),
       "bc3e3d41a1146b069abffad3c0d44860cf664390afce4d9661f7902e7943e085"},
      {Evp("SHA3-224", 28), "", "6b4e03423667dbb73b6e15454f0eb1abd4597f9a1b078e3f5b5a6bc7"},
      {Evp("SHA3-224", 28), "abc", "e642824c3f8cf24ad09234ee7d3c766fc9a3a5168d0c94ad73b46fdf"},
      {Evp("SHA3-224", 28), kA3, "9376816aba503f72f96ce7eb65ac095deee3be4bf9bbc2a1cb7e11e0"},
      {Evp("SHA3-256", 32), "", "a7ffc6f8bf1ed76651c14756a061d662f580ff4de43b49fa82d80a4b80f8434a"},
      {Evp("SHA3-256", 32), "abc",
       "3a985da74fe225b2045c172d6bd390bd855f086e3e9d525b46bfe24511431532"},
      {Evp("SHA3-256", 32), kA3,
       "79f38adec5c20307a98ef76e8324afbfd46cfd81b22e3973c65fa1bd9de31787"},
      {Evp("SHA3-384", 48), "",
       "0c63a75b845e4f7d01107d852e4c2485c51a50aaaa94fc61995e71bbee983a2ac3713831264adb47fb6bd1e058d"
       "5f0"
       "04"},
      {Evp("SHA3-384", 48), "abc",
       "ec01498288516fc926459f58e2c6ad8df9b473cb0fc08c2596da7cf0e49be4b298d88cea927ac7f539f1edf2283"
       "76d"
       "25"},
      {Evp("SHA3-384", 48), kA3,
       "1881de2ca7e41ef95dc4732b8f5f002b189cc1e42b74168ed1732649ce1dbcdd76197a31fd55ee989f2d7050dd4"
       "73e"
       "8f"},
      {Evp("SHA3-512", 64), "",
       "a69f73cca23a9ac5c8b567dc185a756e97c982164fe25859e0d1dcc1475c80a6"
       "15b2123af1f5f94c11e3e9402c3ac558f500199d95b6d3e301758586281dcd26"},
      {Evp("SHA3-512", 64), "abc",
       "b751850b1a57168a5693cd924b6b096e08f621827444f70d884f5d0240d2712e"
       "10e116e9192af3c91a7ec57647e3934057340b4cf408d5a56592f8274eec53f0"},
      {Evp("SHA3-512", 64), kA3,
       "e76dfad22084a8b1467fcf2ffa58361bec7628edf5f3fdc0e4805dc48caeeca8"
       "1b7c13c30adf52a3659584739a2df46be589c51ca1a4a8416df6545a1ce8ba00"},
      {Evp("SHA2-512/224", 28), "", "6ed0dd02806fa89e25de060c19d3ac86cabb87d6a0ddd05c333b84f4"},
      {Evp("SHA2-512/224", 28), "abc", "4634270f707b6a54daae7530460842e20e37ed265ceee9a43e8924aa"},
      {Evp("SHA2-512/224", 28), kTwoBlocks,
       "23fec5bb94d60b23308192640b0c453335d664734fe40e7268674af9"},
      {Evp("SHA2-512/256", 32), "",
       "c672b8d1ef56ed28ab87c3622c5114069bdd3ad7b8f9737498d0c01ecef0967a"},
      {Evp("SHA2-512/256", 32), "abc",
       "53048e2681941ef99b2e29b76b4c7dabe4c2d0c634fc6d46e0e2f13107e7af23"},
      {Evp("SHA2-512/256", 32), kTwoBlocks,
       "3928e184fb8690f840da3988121d31be65cb9d3ef83ee6146feac861e19b563a"},
      {Blake2b(1), "", "2e"},
      {Blake2b(1), "abc", "6b"},
      {Blake2b(20), "", "3345524abf6bbe1809449224b5972c41790b6cf2"},
      {Blake2b(20), "abc", "384264f676f39536840523f284921cdc68b6846b"},
      {Blake2b(32), "", "0e5751c026e543b2e8ab2eb06099daa1d1e5df47778f7787faab45cdf12fe3a8"},
      {Blake2b(32), "abc", "bddd813c634239723171ef3fee98579b94964e3bb1cb3e427262c8c068d52319"},
      {Blake2b(48), "abc",
       "6f56a82c8e7ef526dfe182eb5212f7db9df1317e57815dbda46083fc30f54ee6c66ba83be64b302d7cba6ce15bb"
       "556"
       "f4"},
      {Blake2b(64), "abc",
       "ba80a53f981c4d0d6a2797b69f12f6e94c212f14685ac4b74b12bb6fdbffa2d1"
       "7d87c5392aab792dc252d5de4533cc9518d38aa8dbf1925ab92386edd4009923"},
  };
}

TEST(DigestBackend, KnownVectors) {
  for (const Vector& v : Vectors()) {
    ASSERT_EQ(v.hex.size(), 2 * v.backend.size) << v.backend.name;
    EXPECT_EQ(HashOf(v.backend, v.input), v.hex)
        << v.backend.name << " of " << v.input.size() << " bytes";
  }
}

// Every backend added, BLAKE2b at each length b2sum -l takes (8 to 512 bits).
std::vector<Backend> AllBackends() {
  std::vector<Backend> all = {Blake3(),
                              Evp("SHA3-224", 28),
                              Evp("SHA3-256", 32),
                              Evp("SHA3-384", 48),
                              Evp("SHA3-512", 64),
                              Evp("SHA2-512/224", 28),
                              Evp("SHA2-512/256", 32)};
  for (std::size_t bytes = 1; bytes <= 64; ++bytes) all.push_back(Blake2b(bytes));
  return all;
}

std::string RandomBytes(std::size_t size, unsigned seed) {
  std::mt19937 rng(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(rng());
  return bytes;
}

std::string SplitHash(const Backend& backend, std::string_view data, std::size_t split) {
  std::unique_ptr<Digest::State> state = backend.make();
  state->Update(data.data(), split);
  state->Update(data.data() + split, data.size() - split);
  DigestBytes out(backend.size);
  state->Final(out.data());
  return DigestHex(out);
}

// Every split of one buffer into two updates gives the one-shot digest. The
// buffer crosses the block sizes of SHA-3 (72 to 144 bytes), SHA-512 (128)
// and BLAKE2b (128); for BLAKE3 it holds 17 chunks of 1 KiB, one more than
// the widest vector code takes at once, and the split walks all of it.
TEST(DigestBackend, EverySplitMatchesOneShot) {
  for (const Backend& backend : AllBackends()) {
    const std::size_t size = backend.name == "BLAKE3" ? 17 * 1024 + 3 : 1100;
    const std::string data = RandomBytes(size, 5);
    const std::string whole = HashOf(backend, data);
    for (std::size_t split = 0; split <= data.size(); ++split) {
      ASSERT_EQ(SplitHash(backend, data, split), whole) << backend.name << " split at " << split;
    }
  }
}

// Small pieces, and large ones past the 64 KiB blocks the engine reads.
TEST(DigestBackend, PiecesMatchOneShot) {
  const std::string data = RandomBytes(3 * 65536 + 1001, 9);
  for (const Backend& backend : AllBackends()) {
    const std::string whole = HashOf(backend, data);
    for (const std::size_t piece : {1u, 7u, 1000u, 65536u, 100000u}) {
      std::unique_ptr<Digest::State> state = backend.make();
      for (std::size_t at = 0; at < data.size(); at += piece) {
        state->Update(data.data() + at, std::min(piece, data.size() - at));
      }
      DigestBytes out(backend.size);
      state->Final(out.data());
      EXPECT_EQ(DigestHex(out), whole) << backend.name << " pieces of " << piece;
    }
  }
}

TEST(DigestBackend, RefusesWhatTheLibrariesCannotGive) {
  EXPECT_THROW(detail::MakeBlake2bState(0), DigestError);
  EXPECT_THROW(detail::MakeBlake2bState(65), DigestError);
  EXPECT_THROW(detail::MakeEvpState("SHA3-255"), DigestError);
}

// BLAKE2b of each length b2sum -l takes, on generated files.
TEST(DigestBackend, Blake2bAgreesWithB2sumAtEveryLength) {
  if (std::system("command -v b2sum >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "b2sum is not installed";
  }
  testing::TempDir folder;
  std::vector<std::pair<std::string, std::string>> files;
  unsigned seed = 3;
  for (const std::size_t size : {0u, 129u, 70000u}) {
    files.emplace_back(folder / ("f" + std::to_string(size)), RandomBytes(size, seed++));
    testing::WriteFile(files.back().first, files.back().second);
  }
  for (std::size_t bytes = 1; bytes <= 64; ++bytes) {
    std::string command = "b2sum -l " + std::to_string(8 * bytes);
    for (const auto& [path, data] : files) command += " '" + path + "'";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    ASSERT_TRUE(pipe);
    for (const auto& [path, data] : files) {
      char line[512] = {};
      ASSERT_NE(std::fgets(line, sizeof line, pipe.get()), nullptr) << command;
      EXPECT_EQ(std::string(line), HashOf(Blake2b(bytes), data) + "  " + path + "\n") << command;
    }
  }
}

}  // namespace
}  // namespace zelvo
