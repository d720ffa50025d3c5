// Digest lists: which reader a file needs, every line form, whole files in
// the encodings Windows tools write, and the UTF-16 source.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"
#include "zelvo/digest_lines.h"
#include "zelvo/digest_registry.h"
#include "zelvo/file_error.h"
#include "zelvo/utf16_text_source.h"

namespace zelvo {
namespace {

using A = DigestAlgorithm;
using K = DigestLineKind;

// Its 32 digits are also the length of an XXH128 digest, so an untagged line with it has two
// candidates unless the list's name decides.
constexpr std::string_view kMd5Empty = "d41d8cd98f00b204e9800998ecf8427e";
// Its 64 digits fit five algorithms, those of kLength64 below.
constexpr std::string_view kSha256Empty =
    "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
// The candidates of an untagged line in an unnamed list, by digit count.
const std::vector<A> kLength64 = {A::kSha256, A::kBlake3, A::kSha3_256, A::kSha512_256,
                                  *Blake2bOfSize(32)};
// The order counts, since the vectors are compared element by element: the likeliest algorithm
// stands first.
const std::vector<A> kLength128 = {A::kSha512, A::kBlake2b, A::kSha3_512};

// Upper-case digits in a list come back in lower case here, so expectations are written in lower
// case. A line without a digest gives an empty string.
std::string Hex(const DigestBytes& bytes) {
  return DigestHex(bytes);
}

TEST(DigestListName, ExtensionsAndSumsFiles) {
  struct Row {
    std::string_view name;
    // Empty when the name tells no algorithm; the file may still be a digest list by its lines.
    std::optional<A> algorithm;
  };
  // Letter case is ignored and only the last part of a path counts, so "dir.md5/SHA256SUMS" is
  // SHA-256. A trailing ".txt" is accepted after a sums name but not after an extension:
  // "SHA256SUMS.txt" tells its algorithm, "a.md5.txt" does not. An extension needs its dot, so a
  // bare "md5" tells nothing, and an unknown ending such as ".asc" hides the sums name before it.
  const Row kRows[] = {
      {"release.md5", A::kMd5},
      {"RELEASE.MD5", A::kMd5},
      {"a.sha1", A::kSha1},
      {"a.sha224", A::kSha224},
      {"a.sha256", A::kSha256},
      {"a.SHA384", A::kSha384},
      {"a.sha512", A::kSha512},
      {"a.b2", A::kBlake2b},
      {"a.xxh32", A::kXxh32},
      {"a.xxh64", A::kXxh64},
      {"a.xxh3", A::kXxh3},
      {"a.xxh128", A::kXxh128},
      {"MD5SUMS", A::kMd5},
      {"sha1sums", A::kSha1},
      {"SHA256SUMS", A::kSha256},
      {"SHA256SUMS.txt", A::kSha256},
      {"Sha512Sums.TXT", A::kSha512},
      {"B2SUMS", A::kBlake2b},
      {"/srv/rel/SHA256SUMS", A::kSha256},
      {"dir.md5/SHA256SUMS", A::kSha256},
      {"SHA224SUMS", A::kSha224},
      {"SHA3-256SUMS", A::kSha3_256},
      {"SUMS", std::nullopt},
      {"MYSUMS", std::nullopt},  // a list by its name, its algorithm told by its lines
      {"SHA256SUMS.asc", std::nullopt},
      {"x.sfv", std::nullopt},
      {"md5", std::nullopt},
      {"a.md5.txt", std::nullopt},
      {"a.sha", std::nullopt},
      {"MD5SUMS.md5", A::kMd5},
      {"B3SUMS", A::kBlake3},
      {"a.b3", A::kBlake3},
      {"a.blake3", A::kBlake3},
      {"a.sha3-224", A::kSha3_224},
      {"a.SHA3-256", A::kSha3_256},
      {"a.sha3-384", A::kSha3_384},
      {"a.sha3-512", A::kSha3_512},
      {"a.sha512-224", A::kSha512_224},
      {"a.sha512-256", A::kSha512_256},
      {"a.sha3", std::nullopt},
  };
  for (const Row& row : kRows) {
    EXPECT_EQ(AlgorithmOfListName(row.name), row.algorithm) << row.name;
  }
}

// Every list name and extension of the registry names its own row's lists.
TEST(DigestListNames, EveryRowsListNamesLeadToIt) {
  // Driven by the registry itself, so a name added to a row is checked without a change here. A
  // name claimed by two different algorithms would fail for one of them.
  for (const DigestInfo& row : DigestRegistry()) {
    for (const std::string& extension : row.list_extensions) {
      // The registry's extensions carry their leading dot, so they are appended to the stem as
      // they are.
      EXPECT_EQ(AlgorithmOfListName("release" + extension), row.algorithm) << extension;
    }
    for (const std::string& name : row.list_names) {
      EXPECT_EQ(AlgorithmOfListName(name), row.algorithm) << name;
      EXPECT_EQ(AlgorithmOfListName(name + ".txt"), row.algorithm) << name;
    }
  }
}

// The algorithms of the first line that is neither empty nor a comment, as
// the reader of the detected list takes it: none for an SFV, a line of an
// algorithm not supported, or a head with no such line.
std::vector<A> FirstLineAlgorithms(const ChecksumListFormat& format, std::string_view head) {
  // SFV lists are not meant for DigestLineReader, so nothing is parsed for them.
  if (format.kind != ChecksumListKind::kDigest) return {};
  MemoryByteSource bytes(head);
  // The reader gets the whole format, not just the named algorithm, so that it knows of the
  // wrapping and the name that detection found.
  DigestLineReader reader(bytes, format);
  DigestLine line;
  while (reader.Next(line)) {
    // The reader also hands out empty lines and comments, so they have to be skipped here by their
    // text; their kind alone would not tell them from a malformed line.
    if (line.text.empty() || line.text[0] == '#' || line.text[0] == ';') continue;
    // The first line that remains decides, even when it is no entry: the search does not go on to
    // a later, better line.
    return line.kind == DigestLineKind::kEntry ? line.algorithms : std::vector<A>{};
  }
  return {};
}

TEST(DigestListDetect, ByNameThenByFirstLine) {
  // Two blanks mark text mode and " *" binary mode; using one of each covers both separators in
  // detection.
  const std::string md5_line = std::string(kMd5Empty) + "  a.bin\n";
  const std::string sha_line = std::string(kSha256Empty) + " *a.bin\n";
  struct Row {
    std::string_view name;
    std::string head;
    ChecksumListKind kind;
    // The algorithm told by the name alone; it stays empty when only the lines tell it.
    std::optional<A> named;
    // What FirstLineAlgorithms returns for the same bytes, likeliest first.
    std::vector<A> first;
  };
  // The name is asked first: ".sfv" and names of an algorithm settle the kind even for an empty
  // file. Otherwise the first telling line decides, and with none the answer is SFV. Eight digits
  // are the delicate case: "02cc5d05 *a b" is a digest line, but "02cc5d05 a" with one blank is
  // not, and "02cc5d05  1A2B3C4D" ends in a CRC-32, so it is an SFV line for a file called
  // 02cc5d05. A tab before the digest also spoils the digest form. The UTF-16 row gives its length
  // because its text holds zero bytes.
  const Row kRows[] = {
      // .sfv wins over what the file holds.
      {"x.sfv", md5_line, ChecksumListKind::kSfv, std::nullopt, {}},
      {"X.SFV",
       "SHA256 (a) = " + std::string(kSha256Empty),
       ChecksumListKind::kSfv,
       std::nullopt,
       {}},
      // A name that tells, whatever the lines are.
      {"x.md5", md5_line, ChecksumListKind::kDigest, A::kMd5, {A::kMd5}},
      {"x.md5", "", ChecksumListKind::kDigest, A::kMd5, {}},
      {"SHA256SUMS",
       "; made by hand\n" + sha_line,
       ChecksumListKind::kDigest,
       A::kSha256,
       {A::kSha256}},
      // Any other name: the first line that is not empty or a comment.
      {"checksums.txt", md5_line, ChecksumListKind::kDigest, std::nullopt, {A::kMd5, A::kXxh128}},
      {"checksums", "\n# made by a script\n;x\n" + sha_line, ChecksumListKind::kDigest,
       std::nullopt, kLength64},
      {"list", "\t" + sha_line, ChecksumListKind::kSfv, std::nullopt, {}},
      {"list",
       std::string(kMd5Empty) + "\tname\n",
       ChecksumListKind::kDigest,
       std::nullopt,
       {A::kMd5, A::kXxh128}},
      {"list",
       "SHA2-256(a)= " + std::string(kSha256Empty) + "\n",
       ChecksumListKind::kDigest,
       std::nullopt,
       {A::kSha256}},
      {"list",
       "BLAKE3 (a) = " + std::string(kSha256Empty) + "\n",
       ChecksumListKind::kDigest,
       std::nullopt,
       {A::kBlake3}},
      {"list",
       "BLAKE2s-256 (a) = " + std::string(kSha256Empty) + "\n",
       ChecksumListKind::kDigest,
       std::nullopt,
       {}},
      {"list", "XXH3_2d06800538d394c2  a\n", ChecksumListKind::kDigest, std::nullopt, {A::kXxh3}},
      // 8 and 16 digits before two blanks or " *" (xxhsum -H0, -H1, rhash
      // --simple --crc32); a line that is an SFV line too stays an SFV's.
      {"list",
       "ef46db3751d8e999  a\n",
       ChecksumListKind::kDigest,
       std::nullopt,
       {A::kXxh64, A::kXxh3}},
      {"list", "02cc5d05 *a b\n", ChecksumListKind::kDigest, std::nullopt, {A::kXxh32}},
      {"list", "02cc5d05 a\n", ChecksumListKind::kSfv, std::nullopt, {}},
      {"list", "02cc5d05  1A2B3C4D\n", ChecksumListKind::kSfv, std::nullopt, {}},
      // rhash's name-first columns and hashdeep's header.
      {"list",
       "a  d41d8cd98f00b204e9800998ecf8427e\n",
       ChecksumListKind::kDigest,
       std::nullopt,
       {A::kMd5, A::kXxh128}},
      {"list",
       "a 1A2B3C4D d41d8cd98f00b204e9800998ecf8427e\n",
       ChecksumListKind::kDigest,
       std::nullopt,
       {A::kMd5, A::kXxh128}},
      {"list",
       "%%%% HASHDEEP-1.0\n%%%% size,md5,filename\n0,d41d8cd98f00b204e9800998ecf8427e,a\n",
       ChecksumListKind::kDigest,
       std::nullopt,
       {}},
      {"release.txt", "cd1.r00 1A2B3C4D\n", ChecksumListKind::kSfv, std::nullopt, {}},
      {"release.txt", "; only comments\n", ChecksumListKind::kSfv, std::nullopt, {}},
      {"release.txt", "", ChecksumListKind::kSfv, std::nullopt, {}},
      // Byte-order marks, and UTF-16 as Windows tools write it.
      {"list",
       "\xEF\xBB\xBF" + md5_line,
       ChecksumListKind::kDigest,
       std::nullopt,
       {A::kMd5, A::kXxh128}},
      {"list",
       std::string("\xFF\xFE"
                   "d\0"
                   "4\0",
                   6),
       ChecksumListKind::kSfv,
       std::nullopt,
       {}},
  };
  for (const Row& row : kRows) {
    // Detection and the reader are given the same bytes, so a disagreement between the two about
    // the first line shows up as a failed row.
    const ChecksumListFormat format = DetectChecksumList(row.name, row.head);
    EXPECT_EQ(format.kind, row.kind) << row.name << " / " << row.head;
    EXPECT_EQ(format.named_algorithm, row.named) << row.name;
    EXPECT_EQ(FirstLineAlgorithms(format, row.head), row.first) << row.name << " / " << row.head;
  }
}

// Works for ASCII alone, as the high byte of each unit is written as zero. The letter "a" becomes
// 61 00 in little-endian order and 00 61 in big-endian order, after the byte-order mark.
std::string Utf16(std::string_view ascii, bool little_endian) {
  std::string out = little_endian ? "\xFF\xFE" : "\xFE\xFF";
  for (const char c : ascii) {
    if (little_endian) {
      out += c;
      out += '\0';
    } else {
      // Appended as a character: a zero byte inside a string literal would end the text when
      // appended without a length.
      out += '\0';
      out += c;
    }
  }
  return out;
}

TEST(DigestListDetect, Utf16FirstLine) {
  const std::string line = std::string(kSha256Empty) + " *a.bin\r\n";
  // Both byte orders must lead to the same candidates as the plain ASCII line. The CR before the
  // LF is part of the text too and must not spoil the line.
  for (const bool little : {true, false}) {
    const ChecksumListFormat format = DetectChecksumList("checksums", Utf16(line, little));
    EXPECT_EQ(format.kind, ChecksumListKind::kDigest);
    EXPECT_EQ(FirstLineAlgorithms(format, Utf16(line, little)), kLength64);
  }
}

// A file on disk: an .sfv by its name alone (never opened), any other by its
// head; one that cannot be read says why.
TEST(DigestListDetect, FilesOnDisk) {
  testing::TempDir folder;
  // Its content is a plain digest line, so the SFV answer below can come only from the name, in
  // whatever letter case.
  testing::WriteFile(folder / "a.SFV", std::string(kSha256Empty) + "  x\n");
  testing::WriteFile(folder / "list", std::string(kSha256Empty) + "  x\n");
  // A name followed by eight digits is the SFV form, and "plain" tells nothing, so here the
  // content decides.
  testing::WriteFile(folder / "plain", "x 00000000\n");
  EXPECT_EQ(DetectChecksumListFile(folder / "a.SFV").kind, ChecksumListKind::kSfv);
  EXPECT_EQ(DetectChecksumListFile(folder / "list").kind, ChecksumListKind::kDigest);
  EXPECT_EQ(DetectChecksumListFile(folder / "plain").kind, ChecksumListKind::kSfv);
  // No such file exists, yet nothing is thrown because the name already settles the answer.
  EXPECT_EQ(DetectChecksumListFile(folder / "gone.sfv").kind, ChecksumListKind::kSfv);
  // The name tells MD5, but the head is still needed, for instance to find a signature around the
  // list, so a missing file is an error here.
  EXPECT_THROW(DetectChecksumListFile(folder / "gone.md5"), FileError);
}

// A list named for BLAKE3 (b3sum's output) is a digest list whatever its
// first line, and its untagged lines are BLAKE3; tagged and XXH3_ lines keep
// their own algorithms.
TEST(DigestListDetect, ListsNamedForBlake3) {
  // Any 64 digits will do: the line is parsed, and no file is hashed against it.
  const std::string zeros(64, '0');
  for (const char* name : {"B3SUMS", "b3sums.txt", "release.b3", "x.BLAKE3"}) {
    EXPECT_EQ(AlgorithmOfListName(name), A::kBlake3) << name;
    // The head holds no digest line at all. Under a name that tells nothing, such text would not
    // make a digest list.
    const ChecksumListFormat format = DetectChecksumList(name, "plain words\n");
    EXPECT_EQ(format.kind, ChecksumListKind::kDigest) << name;
    const std::string file = zeros + "  a\n";
    MemoryByteSource source(file);
    DigestLineReader reader(source, format);
    DigestLine line;
    ASSERT_TRUE(reader.Next(line));
    // The name narrows the five candidates of a 64-digit digest to one.
    EXPECT_EQ(line.algorithms, std::vector<A>{A::kBlake3}) << name;
  }
  // ".b3" has nothing before its dot, and "a.b32" merely begins like a known extension; neither
  // may match.
  for (const char* name : {"b3", ".b3", "a.b32", "list"}) {
    EXPECT_EQ(AlgorithmOfListName(name), std::nullopt) << name;
  }
  // A tag on the line is stronger than the list's name: the line is SHA-256 alone, although the
  // list is named for BLAKE3.
  const DigestLine tagged =
      ParseDigestLine("SHA256 (a) = " + std::string(kSha256Empty), A::kBlake3);
  EXPECT_EQ(tagged.kind, K::kEntry);
  EXPECT_EQ(tagged.algorithms, std::vector<A>{A::kSha256});
  // The XXH3_ prefix counts as a tag as well, even though 16 digits could never be the list's
  // BLAKE3.
  EXPECT_EQ(ParseDigestLine("XXH3_" + std::string(16, '1') + "  a", A::kBlake3).algorithms,
            std::vector<A>{A::kXxh3});
}

// One line and what parsing it must give. For a comment, name, digest and tag stay empty; a line
// that is not supported keeps its name and tag but has no digest.
struct LineRow {
  std::string line;
  // The algorithm the list's name tells, handed to ParseDigestLine; empty for a list whose name
  // tells none.
  std::optional<A> named;
  K kind;
  std::string name;
  std::vector<A> algorithms;
  // In lower case, whatever the line itself uses, because it is compared with Hex.
  std::string hex;
  std::string tag;
};

// The fields are compared one by one rather than as a whole, so a failure shows which part of the
// line was misread.
void ExpectLine(const DigestLine& got, const LineRow& row) {
  SCOPED_TRACE("line: " + row.line);
  EXPECT_EQ(got.kind, row.kind);
  // The text is the line as it was given, escapes and leading backslash included, for comments as
  // well as entries.
  EXPECT_EQ(got.text, row.line);
  EXPECT_EQ(got.name, row.name);
  EXPECT_EQ(got.algorithms, row.algorithms);
  EXPECT_EQ(Hex(got.digest), row.hex);
  EXPECT_EQ(got.tag, row.tag);
}

TEST(DigestLine, Forms) {
  const std::string md5(kMd5Empty);
  const std::string sha(kSha256Empty);
  // The same digest as md5 in upper case; rows that use it expect md5 back, so letter case must be
  // lost in parsing.
  const std::string upper_md5 = "D41D8CD98F00B204E9800998ECF8427E";
  // An untagged 32-digit line in a list without a named algorithm keeps both candidates, MD5
  // first.
  const std::vector<A> md5_or_xxh128 = {A::kMd5, A::kXxh128};
  // 128 digits, so a BLAKE2b line with it is plain 64-byte BLAKE2b and not one of the shorter
  // lengths.
  const std::string sha512 =
      "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce"
      "47d0d13c5d85f2b0ff8318d2877eec2f63b931bd47417a81a538327af927da3e";
  // Sizes are in bytes: 32 bytes are 256 bits, or 64 digits. The result is optional, hence the
  // dereference.
  const A blake2b_256 = *Blake2bOfSize(32);
  // An untagged line splits after its separator and the rest is the name: three blanks leave one
  // in the name, and " **star" names "*star". A tagged line splits at its last ")" and "=", so
  // "MD5 (x) = y) = ..." names "x) = y". Backslash escapes count only when the line starts with a
  // backslash, and an unknown or unfinished escape makes it a comment. Digest length must fit: 32
  // digits fit neither a SHA256 tag nor a list named for SHA-256. For BLAKE2b the length picks the
  // size, but 65 digits are no whole number of bytes.
  const LineRow kRows[] = {
      // A list named for an algorithm only a name or a tag says: its untagged
      // lines are of it; 64 digits elsewhere stay SHA-256. A list named for
      // BLAKE2b takes each line's length from its digest, as b2sum -c does.
      {sha + "  a", A::kBlake3, K::kEntry, "a", {A::kBlake3}, sha, ""},
      {sha + "  a", A::kSha3_256, K::kEntry, "a", {A::kSha3_256}, sha, ""},
      {sha + "  a", A::kSha512_256, K::kEntry, "a", {A::kSha512_256}, sha, ""},
      {sha + "  a", std::nullopt, K::kEntry, "a", kLength64, sha, ""},
      {sha + "  a", A::kBlake2b, K::kEntry, "a", {blake2b_256}, sha, ""},
      {md5 + "  a", A::kBlake2b, K::kEntry, "a", {*Blake2bOfSize(16)}, md5, ""},
      {sha512 + "  a", A::kBlake2b, K::kEntry, "a", {A::kBlake2b}, sha512, ""},
      {sha + "0  a", A::kBlake2b, K::kComment, "", {}, "", ""},
      {md5 + "  a", A::kBlake3, K::kComment, "", {}, "", ""},
      {"\\" + sha + "  n\\nl", A::kBlake3, K::kEntry, "n\nl", {A::kBlake3}, sha, ""},
      // Untagged: two blanks, " *", one blank, a tab; the rest is the name.
      {md5 + "  a.bin", std::nullopt, K::kEntry, "a.bin", md5_or_xxh128, md5, ""},
      {md5 + " *a.bin", std::nullopt, K::kEntry, "a.bin", md5_or_xxh128, md5, ""},
      {md5 + " a.bin", std::nullopt, K::kEntry, "a.bin", md5_or_xxh128, md5, ""},
      {md5 + "\ta.bin", std::nullopt, K::kEntry, "a.bin", md5_or_xxh128, md5, ""},
      {md5 + "   lead and trail  ", std::nullopt, K::kEntry, " lead and trail  ", md5_or_xxh128,
       md5, ""},
      {md5 + "  (a) = 1234", std::nullopt, K::kEntry, "(a) = 1234", md5_or_xxh128, md5, ""},
      {md5 + "  *star", std::nullopt, K::kEntry, "*star", md5_or_xxh128, md5, ""},
      {md5 + " **star", std::nullopt, K::kEntry, "*star", md5_or_xxh128, md5, ""},
      {upper_md5 + " *SUB\\CD1.R00", std::nullopt, K::kEntry, "SUB\\CD1.R00", md5_or_xxh128, md5,
       ""},
      {upper_md5 + " *sub\\dir\\a.bin", A::kMd5, K::kEntry, "sub\\dir\\a.bin", {A::kMd5}, md5, ""},
      {md5 + "  a.bin", A::kXxh128, K::kEntry, "a.bin", {A::kXxh128}, md5, ""},
      {sha + "  a b", std::nullopt, K::kEntry, "a b", kLength64, sha, ""},
      {sha512 + "  x", std::nullopt, K::kEntry, "x", kLength128, sha512, ""},
      {"ef46db3751d8e999  x",
       std::nullopt,
       K::kEntry,
       "x",
       {A::kXxh64, A::kXxh3},
       "ef46db3751d8e999",
       ""},
      {"02cc5d05  x", std::nullopt, K::kEntry, "x", {A::kXxh32}, "02cc5d05", ""},
      {"XXH3_2d06800538d394c2  x",
       std::nullopt,
       K::kEntry,
       "x",
       {A::kXxh3},
       "2d06800538d394c2",
       "XXH3"},
      {"xxh3_2d06800538d394c2  x",
       A::kXxh64,
       K::kEntry,
       "x",
       {A::kXxh3},
       "2d06800538d394c2",
       "XXH3"},
      // coreutils' escapes.
      {"\\" + sha + "  back\\\\slash", std::nullopt, K::kEntry, "back\\slash", kLength64, sha, ""},
      {"\\" + sha + "  new\\nline\\rcr", std::nullopt, K::kEntry, "new\nline\rcr", kLength64, sha,
       ""},
      {sha + "  back\\\\slash", std::nullopt, K::kEntry, "back\\\\slash", kLength64, sha, ""},
      {"\\" + sha + "  bad\\x", std::nullopt, K::kComment, "", {}, "", ""},
      {"\\" + sha + "  bad\\", std::nullopt, K::kComment, "", {}, "", ""},
      // Tagged, all the spellings.
      {"SHA256 (a.bin) = " + sha, std::nullopt, K::kEntry, "a.bin", {A::kSha256}, sha, "SHA256"},
      {"SHA256(a.bin)= " + sha, std::nullopt, K::kEntry, "a.bin", {A::kSha256}, sha, "SHA256"},
      {"SHA2-256(a.bin)= " + sha, std::nullopt, K::kEntry, "a.bin", {A::kSha256}, sha, "SHA2-256"},
      {"sha256  (a.bin) = " + sha, A::kMd5, K::kEntry, "a.bin", {A::kSha256}, sha, "sha256"},
      {"MD5 (a (1).bin) = " + md5, std::nullopt, K::kEntry, "a (1).bin", {A::kMd5}, md5, "MD5"},
      {"MD5 (x) = y) = " + md5, std::nullopt, K::kEntry, "x) = y", {A::kMd5}, md5, "MD5"},
      {"MD5 ( lead ) = " + upper_md5, std::nullopt, K::kEntry, " lead ", {A::kMd5}, md5, "MD5"},
      {"MD5 (a)  = " + md5, std::nullopt, K::kEntry, "a", {A::kMd5}, md5, "MD5"},
      {"XXH128 (a) = " + md5, std::nullopt, K::kEntry, "a", {A::kXxh128}, md5, "XXH128"},
      {"XXH32 (a) = 02cc5d05", std::nullopt, K::kEntry, "a", {A::kXxh32}, "02cc5d05", "XXH32"},
      {"XXH64 (a) = ef46db3751d8e999",
       std::nullopt,
       K::kEntry,
       "a",
       {A::kXxh64},
       "ef46db3751d8e999",
       "XXH64"},
      {"XXH3 (a) = 2d06800538d394c2",
       std::nullopt,
       K::kEntry,
       "a",
       {A::kXxh3},
       "2d06800538d394c2",
       "XXH3"},
      {"BLAKE2b (a) = " + sha512, std::nullopt, K::kEntry, "a", {A::kBlake2b}, sha512, "BLAKE2b"},
      {"BLAKE2B-512(a)= " + sha512,
       std::nullopt,
       K::kEntry,
       "a",
       {A::kBlake2b},
       sha512,
       "BLAKE2B-512"},
      {"SHA512 (a) = " + sha512, std::nullopt, K::kEntry, "a", {A::kSha512}, sha512, "SHA512"},
      {"\\SHA256 (back\\\\slash) = " + sha,
       std::nullopt,
       K::kEntry,
       "back\\slash",
       {A::kSha256},
       sha,
       "SHA256"},
      {"\\SHA1 (n\\nl) = da39a3ee5e6b4b0d3255bfef95601890afd80709",
       std::nullopt,
       K::kEntry,
       "n\nl",
       {A::kSha1},
       "da39a3ee5e6b4b0d3255bfef95601890afd80709",
       "SHA1"},
      // The algorithms only a tag (or a list's name) says: BLAKE3, SHA-3,
      // SHA-512/t as shasum --tag and OpenSSL write them, BLAKE2b of another
      // length (a bare "BLAKE2b" tag before a shorter digest too).
      {"BLAKE3 (a) = " + sha, std::nullopt, K::kEntry, "a", {A::kBlake3}, sha, "BLAKE3"},
      {"BLAKE2b-256 (a) = " + sha, std::nullopt, K::kEntry, "a", {blake2b_256}, sha, "BLAKE2b-256"},
      {"BLAKE2b (a) = " + sha, std::nullopt, K::kEntry, "a", {blake2b_256}, sha, "BLAKE2b"},
      {"BLAKE2b-8 (a) = 2e", std::nullopt, K::kEntry, "a", {*Blake2bOfSize(1)}, "2e", "BLAKE2b-8"},
      {"SHA3-256 (a) = " + sha, std::nullopt, K::kEntry, "a", {A::kSha3_256}, sha, "SHA3-256"},
      {"SHA3-512 (a) = " + sha512,
       std::nullopt,
       K::kEntry,
       "a",
       {A::kSha3_512},
       sha512,
       "SHA3-512"},
      {"SHA512/256 (a) = " + sha,
       std::nullopt,
       K::kEntry,
       "a",
       {A::kSha512_256},
       sha,
       "SHA512/256"},
      {"SHA2-512/256(a)= " + sha,
       std::nullopt,
       K::kEntry,
       "a",
       {A::kSha512_256},
       sha,
       "SHA2-512/256"},
      {"SHA512/224 (a) = " + sha.substr(0, 56),
       std::nullopt,
       K::kEntry,
       "a",
       {A::kSha512_224},
       sha.substr(0, 56),
       "SHA512/224"},
      {"\\BLAKE3 (b\\\\s) = " + sha, std::nullopt, K::kEntry, "b\\s", {A::kBlake3}, sha, "BLAKE3"},
      {"BLAKE3 () = " + sha, std::nullopt, K::kComment, "", {}, "", ""},
      {"BLAKE3 (my song.mp3) = " + sha,
       std::nullopt,
       K::kEntry,
       "my song.mp3",
       {A::kBlake3},
       sha,
       "BLAKE3"},
      // A known tag before a digest of another length fits no form.
      {"BLAKE3 (a) = " + md5, std::nullopt, K::kComment, "", {}, "", ""},
      {"BLAKE2b-256 (a) = " + md5, std::nullopt, K::kComment, "", {}, "", ""},
      {"BLAKE2b (a) = " + sha + "0", std::nullopt, K::kComment, "", {}, "", ""},
      // Algorithms this suite cannot compute: the tag as written, and the name.
      {"BLAKE2s-256 (a) = " + sha, std::nullopt, K::kNotSupported, "a", {}, "", "BLAKE2s-256"},
      {"TTH (a) = LWPNACQDBZRYXW3VHJVCJ64QBZNGHOHHHZWCLNQ",
       std::nullopt,
       K::kNotSupported,
       "a",
       {},
       "",
       "TTH"},
      {"\\GOST12-256 (back\\\\slash) = " + sha,
       std::nullopt,
       K::kNotSupported,
       "back\\slash",
       {},
       "",
       "GOST12-256"},
      {"\\GOST12-256 (bad\\x) = " + sha, std::nullopt, K::kComment, "", {}, "", ""},
      // Comments, and lines that fit no form.
      {"", std::nullopt, K::kComment, "", {}, "", ""},
      {"# " + md5 + "  a", std::nullopt, K::kComment, "", {}, "", ""},
      {"; a comment", std::nullopt, K::kComment, "", {}, "", ""},
      {md5 + "  ", std::nullopt, K::kComment, "", {}, "", ""},
      {md5, std::nullopt, K::kComment, "", {}, "", ""},
      {md5 + "x  a", std::nullopt, K::kComment, "", {}, "", ""},
      {md5.substr(1) + "  a", std::nullopt, K::kComment, "", {}, "", ""},
      {md5 + "  a", A::kSha256, K::kComment, "", {}, "", ""},
      {"cd1.r00 1A2B3C4D", std::nullopt, K::kComment, "", {}, "", ""},
      {"SHA256 (a) = " + md5, std::nullopt, K::kComment, "", {}, "", ""},
      {"SHA256 () = " + sha, std::nullopt, K::kComment, "", {}, "", ""},
      {"SHA256 (a) =" + sha, std::nullopt, K::kComment, "", {}, "", ""},
      {"SHA256 (a) = " + sha + " ", std::nullopt, K::kComment, "", {}, "", ""},
      {"SHA256 a = " + sha, std::nullopt, K::kComment, "", {}, "", ""},
      {"SHA256 (a = " + sha, std::nullopt, K::kComment, "", {}, "", ""},
      {" SHA256 (a) = " + sha, std::nullopt, K::kComment, "", {}, "", ""},
  };
  // The reader is left out on purpose here: a line is parsed on its own, with the named algorithm
  // passed directly.
  for (const LineRow& row : kRows) ExpectLine(ParseDigestLine(row.line, row.named), row);
}

TEST(DigestLine, OverlongLineIsAComment) {
  // 32 digits and two blanks come before the name, so the line exceeds the limit by 34 bytes. Its
  // form is otherwise valid; length alone makes it a comment.
  const std::string line = std::string(kMd5Empty) + "  " + std::string(kDigestLineByteLimit, 'n');
  EXPECT_EQ(ParseDigestLine(line).kind, K::kComment);
  const std::string file = line + "\n" + std::string(kMd5Empty) + "  b\n";
  MemoryByteSource source(file);
  // The same line is now read from a source, where the reader must pass over the overlong text
  // without losing its place.
  DigestLineReader reader(source, std::nullopt);
  DigestLine got;
  ASSERT_TRUE(reader.Next(got));
  EXPECT_EQ(got.kind, K::kComment);
  // The reader must go on right after the long line's LF. If its tail were handed out as a line of
  // its own, this call would not yield "b".
  ASSERT_TRUE(reader.Next(got));
  EXPECT_EQ(got.name, "b");
  // Two calls have used up the file: the long line counts once, and the final LF does not start a
  // third line.
  EXPECT_FALSE(reader.Next(got));
}

// Returns comments and empty lines too, so an index in the result is the line's position in the
// file.
std::vector<DigestLine> ReadAll(const std::string& bytes, std::optional<A> named = std::nullopt) {
  MemoryByteSource source(bytes);
  DigestLineReader reader(source, named);
  std::vector<DigestLine> lines;
  // One object is filled again by each call to Next, so the loop stores a copy of it.
  DigestLine line;
  while (reader.Next(line)) lines.push_back(line);
  return lines;
}

// Whole files as Windows tools write them: byte-order marks, UTF-16, CR LF.
TEST(DigestLineReader, WindowsFiles) {
  // Four lines: a comment, an entry in a subfolder with a blank in its name, an entry with
  // upper-case digits and a non-ASCII name, and an empty line.
  const std::string body = "; generated\r\n" + std::string(kMd5Empty) + " *Sub\\a b.rar\r\n" +
                           "D41D8CD98F00B204E9800998ECF8427E *\xC3\xBC.bin\r\n\r\n";
  struct Row {
    std::string_view what;
    std::string bytes;
  };
  // The UTF-16 files are built by hand as far as the one non-ASCII letter, whose unit has to be
  // written out.
  std::string utf16le = "\xFF\xFE";
  std::string utf16be = "\xFE\xFF";
  // "ü" is U+00FC in UTF-16.
  const std::string ascii_body = "; generated\r\n" + std::string(kMd5Empty) +
                                 " *Sub\\a b.rar\r\nD41D8CD98F00B204E9800998ECF8427E *";
  // ASCII letters differ between the two byte orders just in where the zero byte goes.
  for (const char c : ascii_body) {
    utf16le += c, utf16le += '\0';
    utf16be += '\0', utf16be += c;
  }
  // Nine units of two bytes: the letter, ".bin" and two CR LF pairs. The length 18 is needed
  // because the zero bytes would otherwise cut the literal short.
  utf16le += std::string("\xFC\0.\0b\0i\0n\0\r\0\n\0\r\0\n\0", 18);
  utf16be += std::string("\0\xFC\0.\0b\0i\0n\0\r\0\n\0\r\0\n", 18);
  const Row kRows[] = {
      {"UTF-8, CR LF", body},
      {"UTF-8 byte-order mark", "\xEF\xBB\xBF" + body},
      {"UTF-16 LE", utf16le},
      {"UTF-16 BE", utf16be},
  };
  for (const Row& row : kRows) {
    SCOPED_TRACE(std::string(row.what));
    // Every form is read with MD5 as the named algorithm, so the four files must give the same
    // lines and differ in encoding alone.
    const std::vector<DigestLine> lines = ReadAll(row.bytes, A::kMd5);
    // The lone CR LF at the end makes the fourth, empty line; nothing follows the last LF, so
    // there is no fifth. The check is fatal because the lines are indexed below.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].kind, K::kComment);
    EXPECT_EQ(lines[1].kind, K::kEntry);
    EXPECT_EQ(lines[1].name, "Sub\\a b.rar");
    EXPECT_EQ(lines[2].kind, K::kEntry);
    // UTF-16 names arrive as UTF-8: U+00FC becomes the two bytes C3 BC, the same as in the UTF-8
    // files.
    EXPECT_EQ(lines[2].name, "\xC3\xBC.bin");
    // The line holds the digest in upper case, and its bytes are equal to those of the lower-case
    // line.
    EXPECT_EQ(Hex(lines[2].digest), kMd5Empty);
    EXPECT_EQ(lines[3].kind, K::kComment);
  }
}

TEST(DigestLineReader, LinesEndAtLfAndCrLf) {
  // The CR belongs to the line end and not to the name, so the second name is "b". The last line
  // has no LF at all and must still be handed out.
  const std::vector<DigestLine> lines =
      ReadAll(std::string(kMd5Empty) + "  a\n" + std::string(kMd5Empty) + "  b\r\n" +
              std::string(kMd5Empty) + "  c");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].name, "a");
  EXPECT_EQ(lines[1].name, "b");
  EXPECT_EQ(lines[2].name, "c");
}

// Hands out one byte per call: byte-order marks and surrogate pairs arrive in pieces.
class TrickleSource : public ByteSource {
 public:
  explicit TrickleSource(std::string bytes) : bytes_(std::move(bytes)) {}
  // A short read does not mean the end; only 0 does. A reader that takes one byte for the end of
  // the data would fail on this source.
  std::size_t Read(char* buffer, std::size_t size) override {
    // Also covers a request for no bytes, so buffer[0] is never written when there is no room.
    if (at_ == bytes_.size() || size == 0) return 0;
    buffer[0] = bytes_[at_++];
    return 1;
  }

 private:
  std::string bytes_;
  // Position of the next byte to hand out; it equals the size of bytes_ once the source is used
  // up.
  std::size_t at_ = 0;
};

// Pulls the decoded text until Read returns 0, so a decoder that returns 0 before its input has
// ended would show up as missing text.
std::string DrainUtf16(ByteSource& raw) {
  Utf16TextSource text(raw);
  std::string out;
  // Seven bytes are no multiple of the two, three or four bytes of a longer UTF-8 character, so
  // some characters may have to be split between two reads.
  char buffer[7];
  while (const std::size_t n = text.Read(buffer, sizeof buffer)) out.append(buffer, n);
  return out;
}

TEST(Utf16TextSource, DecodesToUtf8) {
  struct Row {
    std::string_view what;
    std::string in;
    std::string out;
  };
  // Without a UTF-16 mark at the very start, bytes pass unchanged, even if FF FE follows later.
  // With one, the units AC 20 in little-endian order are U+20AC, or E2 82 AC in UTF-8. The pair
  // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, one character of four bytes. A
  // surrogate without its partner, or a last byte without its second half, becomes U+FFFD (EF BF
  // BD), and the text after a lone surrogate is kept. The mark itself is not part of the output.
  const Row kRows[] = {
      {"plain bytes pass", "a\xFF\xFE", "a\xFF\xFE"},
      {"one byte", "a", "a"},
      {"empty", "", ""},
      {"UTF-8 mark passes", "\xEF\xBB\xBFx", "\xEF\xBB\xBFx"},
      {"LE",
       std::string("\xFF\xFE"
                   "a\0\xE9\0\xAC\x20",
                   8),
       "a\xC3\xA9\xE2\x82\xAC"},
      {"BE", std::string("\xFE\xFF\0a\0\xE9\x20\xAC", 8), "a\xC3\xA9\xE2\x82\xAC"},
      {"surrogate pair", std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6), "\xF0\x9F\x98\x80"},
      {"lone high surrogate",
       std::string("\xFF\xFE\x3D\xD8"
                   "a\0",
                   6),
       "\xEF\xBF\xBD"
       "a"},
      {"high surrogate at the end", std::string("\xFF\xFE\x3D\xD8", 4), "\xEF\xBF\xBD"},
      {"lone low surrogate", std::string("\xFF\xFE\x00\xDE", 4), "\xEF\xBF\xBD"},
      {"odd last byte",
       std::string("\xFF\xFE"
                   "a\0b",
                   5),
       "a\xEF\xBF\xBD"},
      {"mark only", "\xFF\xFE", ""},
  };
  for (const Row& row : kRows) {
    // Each row runs twice, from a source holding all its bytes and from one that trickles them.
    // The result must not depend on where reads happen to split the input.
    MemoryByteSource whole(row.in);
    EXPECT_EQ(DrainUtf16(whole), row.out) << row.what;
    TrickleSource trickle(row.in);
    EXPECT_EQ(DrainUtf16(trickle), row.out) << row.what << " (one byte per read)";
  }
}

TEST(Utf16TextSource, LongFileCrossesChunks) {
  // The two-byte mark shifts the four-byte pairs, so they start at offsets 2, 6, 10 and so on. A
  // chunk whose size is a multiple of four therefore ends between the halves of a pair.
  std::string in = "\xFF\xFE";
  std::string expected;
  // 70000 pairs make 280000 bytes on either side, enough for many reads.
  for (int i = 0; i < 70000; ++i) {
    // The length is given because the third byte is zero and would end the literal early.
    in.append("\x3D\xD8\x00\xDE", 4);  // U+1F600, four bytes in either form
    expected += "\xF0\x9F\x98\x80";
  }
  // A final ASCII letter shows that the decoder is still in step after the long run of pairs: one
  // lost or doubled byte would turn it into something else.
  in.insert(in.size(), "x\0", 2);
  expected += "x";
  MemoryByteSource source(in);
  EXPECT_EQ(DrainUtf16(source), expected);
}

}  // namespace
}  // namespace zelvo

namespace zelvo {
namespace {

// What a reader makes of a whole list, detected as a checker detects it: the
// entries' names, and the lines it would report with their notes.
struct ReadOut {
  // Kept beside the lines, so a test can check the kind and wrapping that led to them.
  ChecksumListFormat format;
  // Names in file order; what they were listed with is not kept.
  std::vector<std::string> entries;
  std::vector<std::string> noted;  // "outside: TEXT" or "not a checksum line: TEXT"
};

// The whole list serves as the head for detection and is then read again from its start.
ReadOut ReadDetected(std::string_view name, const std::string& bytes) {
  ReadOut out;
  out.format = DetectChecksumList(name, bytes);
  MemoryByteSource source(bytes);
  DigestLineReader reader(source, out.format);
  for (DigestLine line; reader.Next(line);) {
    // A line may have the form of an entry and still not be one: after the signed part it goes to
    // noted, not to entries.
    if (line.kind == K::kEntry) out.entries.push_back(line.name);
    // The two notes have different prefixes, so a line reported for the wrong reason does not pass
    // as the right one.
    if (line.note == DigestLineNote::kOutsideSignedPart)
      out.noted.push_back("outside: " + line.text);
    if (line.note == DigestLineNote::kNotAChecksumLine) {
      out.noted.push_back("not a checksum line: " + line.text);
    }
  }
  return out;
}

// Signed and wrapped lists, told by their content whatever their name: only
// the signed part holds entries; armor, headers and signatures are none.
TEST(DigestListWrapping, SignedAndWrappedLists) {
  const std::string sha = std::string(kSha256Empty);
  // Holds a blank line, a line of data and a checksum line between its markers. None of them may
  // turn up as an entry or, within a signed list, as a noted line.
  const std::string signature =
      "-----BEGIN PGP SIGNATURE-----\n\niQEzBAEBCAAdFiEE\n=abcd\n-----END PGP SIGNATURE-----\n";
  // The empty line ends the armor's headers; the list proper starts after it. "Hash: SHA256" is
  // such a header and no tag of a digest line.
  const std::string clear_head = "-----BEGIN PGP SIGNED MESSAGE-----\nHash: SHA256\n\n";
  struct Row {
    const char* what;
    std::string name;
    std::string bytes;
    // What detection must say about the list's surroundings, apart from its kind, which is the
    // same for all rows.
    ListWrapping wrapping;
    std::vector<std::string> entries;
    // In file order and with their prefixes, as ReadDetected builds them.
    std::vector<std::string> noted;
  };
  // In a signed list the "- " put before a line that starts with a dash is taken off, so the note
  // shows "-----not armor". After the signature, blank lines pass in silence, but a digest line is
  // noted and yields no entry. A signature alone is a digest list with no entries and no notes,
  // even when its name looks like a list of sums. The last row has 63 digits: it fits no form, and
  // the reader reports it instead of dropping it as a comment.
  const std::vector<Row> rows = {
      {"Fedora CHECKSUM, clear-signed",
       "Fedora-x86_64-CHECKSUM",
       clear_head + "# Fedora-Server.iso: 2048 bytes\nSHA256 (f.iso) = " + sha + "\n" + signature,
       ListWrapping::kClearSigned,
       {"f.iso"},
       {}},
      {"a dash-escaped line",
       "SHA256SUMS.asc",
       clear_head + "- -----not armor\n" + sha + "  -dash.iso\n" + signature,
       ListWrapping::kClearSigned,
       {"-dash.iso"},
       {"not a checksum line: -----not armor"}},
      // Text before the armor: the list is read as it stands, and the armor's
      // lines are reported, so the check cannot pass.
      {"text before the signed part",
       "SHA256SUMS",
       "\n" + sha + "  before.iso\n" + clear_head + sha + "  in.iso\n" + signature,
       ListWrapping::kNone,
       {"before.iso", "in.iso"},
       {"not a checksum line: -----BEGIN PGP SIGNED MESSAGE-----",
        "not a checksum line: Hash: SHA256", "not a checksum line: -----BEGIN PGP SIGNATURE-----",
        "not a checksum line: iQEzBAEBCAAdFiEE", "not a checksum line: =abcd",
        "not a checksum line: -----END PGP SIGNATURE-----"}},
      {"text after the signed part",
       "SHA256SUMS",
       clear_head + sha + "  in.iso\n" + signature + "\n  \n" + sha + "  after.iso\n",
       ListWrapping::kClearSigned,
       {"in.iso"},
       {"outside: " + sha + "  after.iso"}},
      {"an armored signature alone",
       "SHA256SUMS.gpg",
       signature,
       ListWrapping::kSignatureOnly,
       {},
       {}},
      {"a binary signature alone (old packet format)",
       "SHA512SUMS.sign",
       std::string("\x89\x01\x33\x04\x00\x01\x08\x00", 8),
       ListWrapping::kSignatureOnly,
       {},
       {}},
      {"a binary signature alone (new packet format)",
       "list.sig",
       std::string("\xC2\x75\x04\x00\x16\x0A\x00", 7),
       ListWrapping::kSignatureOnly,
       {},
       {}},
      {"OpenBSD SHA256.sig (signify)",
       "SHA256.sig",
       "untrusted comment: verify with openbsd-75-base.pub\nRWQS90bYzZ4XFms5z9ss+dLk==\n"
       "SHA256 (bsd.rd) = " +
           sha + "\n",
       ListWrapping::kSignify,
       {"bsd.rd"},
       {}},
      {"a # header past 8 KiB",
       "release.DIGESTS",
       std::string(3, '\n') +
           [] {
             // Grows to at least 20000 bytes, so the first digest line lies well past 8 KiB, and
             // the list can be told only by reading beyond its comments.
             std::string header;
             while (header.size() < 20000) header += "# a long header of comments\n";
             return header;
           }() +
           sha + "  x.iso\n",
       ListWrapping::kNone,
       {"x.iso"},
       {}},
      {"a line missing one digit",
       "SHA256SUMS",
       sha + "  a.iso\n" + sha.substr(1) + "  b.iso\n",
       ListWrapping::kNone,
       {"a.iso"},
       {"not a checksum line: " + sha.substr(1) + "  b.iso"}},
  };
  for (const Row& row : rows) {
    // Detection and reading run together, as the reader depends on the wrapping found: the same
    // signature lines are silent in a signed list but noted where the wrapping is kNone.
    const ReadOut out = ReadDetected(row.name, row.bytes);
    EXPECT_EQ(out.format.kind, ChecksumListKind::kDigest) << row.what;
    EXPECT_EQ(out.format.wrapping, row.wrapping) << row.what;
    EXPECT_EQ(out.entries, row.entries) << row.what;
    // Compared as whole vectors, so an extra note fails a row just as a missing one does.
    EXPECT_EQ(out.noted, row.noted) << row.what;
  }
  // A UTF-8 SFV whose first name begins like a binary packet header stays an SFV.
  EXPECT_EQ(DetectChecksumList("list", "\xC2\xA1hola.mp3 0A1B2C3D\r\n").kind,
            ChecksumListKind::kSfv);
  // And a .sfv is an SFV whatever it holds.
  EXPECT_EQ(DetectChecksumList("x.sfv", clear_head).kind, ChecksumListKind::kSfv);
}

// The detection of a file on disk reads past any comment header.
TEST(DigestListWrapping, LongHeaderOnDisk) {
  // The in-memory rows hand over the full text; with a file, detection itself decides how much of
  // it to read.
  testing::TempDir folder;
  std::string header;
  while (header.size() < 3 * 8192) header += "# BLAKE2B HASH and more words\n";
  // The digest line comes after at least 24576 bytes of comments. A head cut off before it would
  // hold comments alone, which DetectChecksumList takes for an SFV, as the "; only comments" row
  // shows.
  testing::WriteFile(folder / "d.DIGESTS", header + std::string(kSha256Empty) + "  x\n");
  EXPECT_EQ(DetectChecksumListFile(folder / "d.DIGESTS").kind, ChecksumListKind::kDigest);
}

// Gentoo's DIGESTS: a comment naming the algorithm makes it the likeliest for
// the untagged lines below it; the other candidates of the length stay.
TEST(DigestListWrapping, SectionCommentsNameTheAlgorithm) {
  // 128 digits fit SHA-512, BLAKE2b and SHA3-512, so each entry below has three candidates and
  // only their order can change.
  const std::string digest(128, 'a');
  // Four entries with three comments between them. The last comment names SHA-256, which cannot
  // have 128 digits, so it must leave the order as it was.
  const std::string text = digest + "  first\n# BLAKE2B HASH\n" + digest + "  b2\n# SHA512 HASH\n" +
                           digest + "  sha\n#  sha256 hash\n" + digest + "  still sha512\n";
  MemoryByteSource source(text);
  // No algorithm is named for the list: a name would leave a single candidate and nothing for the
  // comments to reorder.
  DigestLineReader reader(source, std::nullopt);
  std::vector<std::vector<A>> algorithms;
  for (DigestLine line; reader.Next(line);) {
    // Comments are dropped here, so the result has one row for each of the four digest lines.
    if (line.kind == K::kEntry) algorithms.push_back(line.algorithms);
  }
  // The first entry has the default order. "# BLAKE2B HASH" moves BLAKE2b to the front, with the
  // others behind it in their old order, and "# SHA512 HASH" restores SHA-512. The fourth row
  // equals the third because the SHA-256 comment does not apply.
  EXPECT_EQ(algorithms, (std::vector<std::vector<A>>{{A::kSha512, A::kBlake2b, A::kSha3_512},
                                                     {A::kBlake2b, A::kSha512, A::kSha3_512},
                                                     {A::kSha512, A::kBlake2b, A::kSha3_512},
                                                     {A::kSha512, A::kBlake2b, A::kSha3_512}}));
}

}  // namespace
}  // namespace zelvo

namespace zelvo {
namespace {

using A = DigestAlgorithm;
using K = DigestLineKind;

// The lines of rhash, xxhsum and shasum beyond one digest: further columns,
// a CRC-32, shasum's modes.
TEST(DigestLine, FormsOfOtherTools) {
  const std::string md5(kMd5Empty);
  const std::string sha(kSha256Empty);
  // 40 digits; the shasum modes below are marked by the character after the single blank, not by
  // the digest.
  const std::string sha1 = "da39a3ee5e6b4b0d3255bfef95601890afd80709";
  struct Row {
    std::string line;
    std::optional<A> named;
    K kind;
    std::string name;
    // Empty for a line with a CRC-32 alone, which is an entry without any digest algorithm.
    std::optional<A> first;            // the likeliest algorithm of its digest
    std::vector<std::string> further;  // the further columns' digests
    std::optional<std::uint32_t> crc;  // the CRC-32 listed
    // Set when the eight digits of an untagged line can be a CRC-32 as well as an XXH32; the
    // checker then has both readings at hand.
    bool crc_or_digest = false;
    // The " U" mode of shasum, which treats different line ends as the same.
    bool universal = false;
    std::string tag = "";
  };
  // "cbf43926  a" may be XXH32 or CRC-32, so both are filled in, but a list named for XXH32 leaves
  // no CRC. With the name first, columns are taken from the end of the line: "a b 1A2B3C4D" and an
  // MD5 give the name "a b", that CRC-32 and MD5 as the main digest. With two digests the first is
  // the main one and SHA-256 goes to the further columns. "U" is a mode mark only after a single
  // blank; after two blanks it belongs to the name, so that name is "Ua".
  const std::vector<Row> kRows = {
      {"CRC32 (a b) = CBF43926", {}, K::kEntry, "a b", {}, {}, 0xCBF43926u, false, false, "CRC32"},
      {"crc32 (a) = cbf43926", A::kMd5, K::kEntry, "a", {}, {}, 0xCBF43926u, false, false, "crc32"},
      {"cbf43926  a", {}, K::kEntry, "a", A::kXxh32, {}, 0xCBF43926u, true},
      {"cbf43926 *a", {}, K::kEntry, "a", A::kXxh32, {}, 0xCBF43926u, true},
      {"cbf43926  a", A::kXxh32, K::kEntry, "a", A::kXxh32, {}, {}},
      {"a b  " + md5 + "  " + sha, {}, K::kEntry, "a b", A::kMd5, {sha}, {}},
      {"a b 1A2B3C4D " + md5, {}, K::kEntry, "a b", A::kMd5, {}, 0x1A2B3C4Du},
      {"a b " + md5, A::kMd5, K::kEntry, "a b", A::kMd5, {}, {}},
      {"a 1A2B3C4D", A::kMd5, K::kComment, "", {}, {}, {}},  // an SFV line
      {"SHA256 a = " + sha, {}, K::kComment, "", {}, {}, {}},
      {sha1 + " Ua b", {}, K::kEntry, "a b", A::kSha1, {}, {}, false, true},
      {sha1 + "  Ua", {}, K::kEntry, "Ua", A::kSha1, {}, {}},
      {sha1 + " ^a", {}, K::kNotSupported, "a", {}, {}, {}, false, false, "shasum's bits mode (^)"},
  };
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.line);
    // As in the table of forms, a single line is parsed without a reader, so nothing earlier in a
    // list can influence it.
    const DigestLine got = ParseDigestLine(row.line, row.named);
    EXPECT_EQ(got.kind, row.kind);
    EXPECT_EQ(got.name, row.name);
    EXPECT_EQ(got.tag, row.tag);
    // Other kinds carry no digest to look at; kind, name and tag are checked for them above.
    if (row.kind != K::kEntry) continue;
    // The emptiness test has to come first, since front() on an empty vector is undefined. A
    // tagged CRC32 line takes this path.
    EXPECT_EQ(got.algorithms.empty() ? std::nullopt : std::optional(got.algorithms.front()),
              row.first);
    std::vector<std::string> further;
    // Just the digests are compared; the main one is not among them, so a line with a single
    // digest gives an empty list.
    for (const ListedDigest& digest : got.further.digests) further.push_back(Hex(digest.digest));
    EXPECT_EQ(further, row.further);
    EXPECT_EQ(got.further.crc, row.crc);
    EXPECT_EQ(got.further.crc_or_digest, row.crc_or_digest);
    EXPECT_EQ(got.further.universal_newlines, row.universal);
  }
}

// hashdeep's lists: the header names the columns, "## " lines are comments,
// the name is all after the last digest (commas too); a line that does not
// fit the columns is reported.
TEST(DigestLineReader, HashdeepColumns) {
  const std::string md5(kMd5Empty);
  const std::string sha(kSha256Empty);
  // 48 digits in place of a real Tiger digest; its value is never checked.
  const std::string tiger(48, '0');
  // Seven lines: two of header, two comments, one good line, one whose size is "x" instead of a
  // number, and one that lacks its sha256 column.
  const std::string list = "%%%% HASHDEEP-1.0\n%%%% size,md5,sha256,filename\n## Invoked\n## \n0," +
                           md5 + "," + sha + ",dir/a, b.bin\nx," + md5 + "," + sha + ",c\n0," +
                           md5 + ",d\n";
  // The name "list" tells nothing, so the header line has to make this a digest list.
  const ChecksumListFormat format = DetectChecksumList("list", list);
  EXPECT_EQ(format.kind, ChecksumListKind::kDigest);
  MemoryByteSource source(list);
  DigestLineReader reader(source, format);
  std::vector<DigestLine> lines;
  for (DigestLine line; reader.Next(line);) lines.push_back(line);
  // The header lines count as lines as well, so the indices below match the positions in the file.
  ASSERT_EQ(lines.size(), 7u);
  // Headers and "##" lines are comments without a note: they are expected in such a list and must
  // not be reported.
  for (int i : {0, 1, 2, 3}) {
    EXPECT_EQ(lines[i].kind, K::kComment) << i;
    EXPECT_EQ(lines[i].note, DigestLineNote::kNone) << i;
  }
  EXPECT_EQ(lines[4].kind, K::kEntry);
  // Splitting at each comma would cut this name after "dir/a". The number of columns in the header
  // tells where the name starts.
  EXPECT_EQ(lines[4].name, "dir/a, b.bin");
  // The column name gives the algorithm, so MD5 is the sole candidate although 32 digits would fit
  // XXH128 too.
  EXPECT_EQ(lines[4].algorithms, std::vector<A>{A::kMd5});
  EXPECT_EQ(Hex(lines[4].digest), md5);
  // Fatal, because the next line takes the first element. The first digest column is the main
  // digest and sha256, the second, is a further one.
  ASSERT_EQ(lines[4].further.digests.size(), 1u);
  EXPECT_EQ(lines[4].further.digests[0].algorithms, std::vector<A>{A::kSha256});
  // A size of 0 is a real value from the list and must not be mistaken for no size given.
  EXPECT_EQ(lines[4].further.size, 0u);
  // A damaged line is noted rather than passed over, so that a file it should have covered does
  // not go unchecked in silence.
  for (int i : {5, 6}) EXPECT_EQ(lines[i].note, DigestLineNote::kNotAChecksumLine) << i;

  // Only digests this suite cannot compute: not supported, named.
  const std::string only_tiger = "%%%% HASHDEEP-1.0\n%%%% size,tiger,filename\n1," + tiger + ",a\n";
  MemoryByteSource tiger_source(only_tiger);
  DigestLineReader tiger_reader(tiger_source, DetectChecksumList("list", only_tiger));
  DigestLine line;
  // Skips the header lines and stops at the first line of another kind. Next is asked first, so
  // the kind is looked at only after a successful read.
  while (tiger_reader.Next(line) && line.kind == K::kComment) {
  }
  EXPECT_EQ(line.kind, K::kNotSupported);
  EXPECT_EQ(line.name, "a");
  // The tag is the column's name from the header, since the line itself names no algorithm.
  EXPECT_EQ(line.tag, "tiger");

  // No digest column at all: nothing to check its lines by (the fuzzer found
  // a nameless "not supported" line here).
  const std::string sizes_only = "%%%% HASHDEEP-1.0\n%%%% size,filename\n1,a\n";
  // The header is well formed but has a size and a name alone, so no digest can be taken from the
  // line below it.
  MemoryByteSource sizes_source(sizes_only);
  DigestLineReader sizes_reader(sizes_source, DetectChecksumList("list", sizes_only));
  std::vector<DigestLine> sizes_lines;
  while (sizes_reader.Next(line)) sizes_lines.push_back(line);
  // Has to be fatal: back() on an empty vector is undefined.
  ASSERT_FALSE(sizes_lines.empty());
  EXPECT_EQ(sizes_lines.back().kind, K::kComment);
  // The last line is "1,a", and the reader reports it as it would a damaged line.
  EXPECT_EQ(sizes_lines.back().note, DigestLineNote::kNotAChecksumLine);
}

}  // namespace
}  // namespace zelvo
