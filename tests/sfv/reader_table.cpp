#include "reader_table.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <stdexcept>

#include "test_support.h"
#include "zelvo/crc32.h"

namespace zelvo::testing {
namespace {

std::string Crc(const std::string& bytes) {
  const std::uint32_t crc = ~Crc32Update(0xFFFFFFFFu, bytes.data(), bytes.size());
  char text[9];
  std::snprintf(text, sizeof text, "%08X", crc);
  return text;
}

std::string Repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

void MakeFolder(const std::string& path, mode_t mode) {
  if (::mkdir(path.c_str(), mode) != 0 || ::chmod(path.c_str(), mode) != 0) {
    throw std::runtime_error("cannot make " + path);
  }
}

// Collects one SFV's files and entry lines.
class SfvBuilder {
 public:
  SfvBuilder(std::string folder, ReaderSfv& sfv) : folder_(std::move(folder)), sfv_(sfv) {}

  // A file `target` that the line `listed` + separator + CRC lists: intact
  // (its own CRC), or damaged (the CRC of the contents it should have).
  void Add(const std::string& what, const std::string& target, const std::string& listed, bool good,
           const std::string& separator = " ") {
    const std::string intact = "contents of " + target;
    const std::string damaged = "contents of " + target + " (damaged)";
    WriteFile(folder_ + "/" + target, good ? intact : damaged);
    lines_.push_back(listed + separator + Crc(intact));
    sfv_.rows.push_back({what, target, good});
  }
  // An intact file holding `contents`, listed as `listed`.
  void AddTwin(const std::string& what, const std::string& target, const std::string& listed,
               const std::string& contents) {
    WriteFile(folder_ + "/" + target, contents);
    lines_.push_back(listed + " " + Crc(contents));
    sfv_.rows.push_back({what, target, true});
  }
  // The SFV file: `head`, then the entry lines, each ended by `end`.
  void Write(const std::string& head, const std::string& end) {
    std::string text = head;
    for (const std::string& line : lines_) text += line + end;
    WriteFile(folder_ + "/" + sfv_.path, text);
  }

 private:
  std::string folder_;
  ReaderSfv& sfv_;
  std::vector<std::string> lines_;
};

}  // namespace

std::vector<ReaderSfv> MakeReaderTable(const std::string& folder) {
  std::vector<ReaderSfv> table(3);
  MakeFolder(folder + "/abs", 0755);
  MakeFolder(folder + "/sub", 0755);

  // Entry lines of every kind, CR LF ends.
  table[0].path = "kinds.sfv";
  SfvBuilder kinds(folder, table[0]);
  kinds.Add("absolute name", "abs/abs_good.bin", folder + "/abs/abs_good.bin", true);
  kinds.Add("absolute name, damaged", "abs/abs_bad.bin", folder + "/abs/abs_bad.bin", false);
  kinds.Add("Windows separator", "sub/win_good.rar", "sub\\win_good.rar", true);
  kinds.Add("Windows separator, damaged", "sub/win_bad.rar", "sub\\win_bad.rar", false);
  kinds.Add("aligned columns", "aligned_good.r00", "aligned_good.r00", true, "      ");
  kinds.Add("aligned columns, damaged", "aligned_bad.r00", "aligned_bad.r00", false, "   ");
  // A real name that ends in a blank is found before the name without it.
  WriteFile(folder + "/trail.txt", "not the listed file");
  kinds.Add("name ending in a blank", "trail.txt ", "trail.txt ", true);
  const std::string cjk = "\xE6\xBC\xA2";  // one character, three bytes
  kinds.Add("250-byte UTF-8 name", Repeat(cjk, 82) + ".r00", Repeat(cjk, 82) + ".r00", true);
  kinds.Add("255-byte UTF-8 name", Repeat(cjk, 83) + "ab.r00", Repeat(cjk, 83) + "ab.r00", true);
  kinds.Add("255-byte UTF-8 name, damaged", Repeat(cjk, 83) + "cd.r00", Repeat(cjk, 83) + "cd.r00",
            false);
  kinds.Add("name not UTF-8", "caf\xE9_good.r00", "caf\xE9_good.r00", true);
  kinds.Add("name not UTF-8, damaged", "caf\xE9_bad.r00", "caf\xE9_bad.r00", false);
  kinds.Write("; every kind of entry line\r\n", "\r\n");

  // A first block of CR LF lines, so no repair is made, then LF lines. The
  // damaged file comes first, and its real CRC stands in a later line.
  table[1].path = "mixed.sfv";
  SfvBuilder mixed(folder, table[1]);
  mixed.Add("CR LF first block, then LF: damaged", "mixed_bad.r00", "mixed_bad.r00", false);
  mixed.Add("CR LF first block, then LF", "mixed_good.r00", "mixed_good.r00", true);
  mixed.AddTwin("CR LF first block, then LF: twin", "mixed_twin.r00", "mixed_twin.r00",
                "contents of mixed_bad.r00 (damaged)");
  std::string padding;
  while (padding.size() < 33000) padding += "; a comment line of the first block\r\n";
  mixed.Write(padding, "\n");

  // LF ends in a folder only root may write; the SFV itself anyone may write,
  // so the repair gets as far as making its copy. Read as one line, the file
  // would name the damaged file first and hold its real CRC.
  MakeFolder(folder + "/ro", 0755);
  table[2].path = "ro/lf.sfv";
  table[2].read_only_folder = true;
  SfvBuilder lf(folder, table[2]);
  lf.Add("LF ends, read-only medium: damaged", "ro/ro_bad.r00", "ro_bad.r00", false);
  lf.Add("LF ends, read-only medium", "ro/ro_good.r00", "ro_good.r00", true);
  lf.AddTwin("LF ends, read-only medium: twin", "ro/ro_twin.r00", "ro_twin.r00",
             "contents of ro/ro_bad.r00 (damaged)");
  lf.Write("", "\n");
  if (::chmod((folder + "/ro/lf.sfv").c_str(), 0666) != 0 ||
      ::chmod((folder + "/ro").c_str(), 0555) != 0) {
    throw std::runtime_error("cannot close " + folder + "/ro");
  }
  return table;
}

}  // namespace zelvo::testing
