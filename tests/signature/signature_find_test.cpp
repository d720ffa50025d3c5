// Which files are signatures, and which signatures belong to a list.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "test_support.h"
#include "zelvo/signature.h"

namespace zelvo::signature {
namespace {

using testing::TempDir;
using testing::WriteFile;

struct FormCase {
  const char* name;
  std::string head;
  SignatureForm form;
};

class FormOfTextTest : public ::testing::TestWithParam<FormCase> {};

TEST_P(FormOfTextTest, ContentDecides) {
  EXPECT_EQ(FormOfText(GetParam().head), GetParam().form) << GetParam().name;
}

const std::string kClear = "-----BEGIN PGP SIGNED MESSAGE-----\nHash: SHA256\n\nx\n";
const std::string kArmor = "-----BEGIN PGP SIGNATURE-----\n\niHUEARYIAB0WIQ\n";

INSTANTIATE_TEST_SUITE_P(
    Heads, FormOfTextTest,
    ::testing::Values(
        FormCase{"clear_signed", kClear, SignatureForm::kClearSigned},
        FormCase{"clear_signed_crlf", "-----BEGIN PGP SIGNED MESSAGE-----\r\nHash: SHA256\r\n",
                 SignatureForm::kClearSigned},
        FormCase{"clear_signed_after_bom_and_blank_lines", "\xEF\xBB\xBF\n \t\r\n\n" + kClear,
                 SignatureForm::kClearSigned},
        FormCase{"clear_signed_line_not_first", "abc  x\n" + kClear, SignatureForm::kNone},
        FormCase{"clear_signed_line_with_more", "-----BEGIN PGP SIGNED MESSAGE----- x\n",
                 SignatureForm::kNone},
        FormCase{"armored", kArmor, SignatureForm::kArmored},
        FormCase{"armored_no_line_end", "-----BEGIN PGP SIGNATURE-----", SignatureForm::kArmored},
        FormCase{"public_key_block", "-----BEGIN PGP PUBLIC KEY BLOCK-----\n",
                 SignatureForm::kNone},
        // Old format tag 2, one length byte, version 4 (what gpg --detach-sign writes).
        FormCase{"binary_old_format", std::string("\x88\x75\x04\x00\x16", 5),
                 SignatureForm::kBinary},
        FormCase{"binary_old_format_two_length_bytes", std::string("\x89\x01\x33\x04\x00", 5),
                 SignatureForm::kBinary},
        // New format tag 2 (0xC2), one length byte, version 4.
        FormCase{"binary_new_format", std::string("\xC2\x75\x04\x00", 4), SignatureForm::kBinary},
        FormCase{"binary_new_format_version_5", std::string("\xC2\xC0\x10\x05\x01", 5),
                 SignatureForm::kBinary},
        FormCase{"binary_new_format_version_6", std::string("\xC2\x75\x06\x00", 4),
                 SignatureForm::kBinary},
        // A signature packet over a key (a certification), not over data.
        FormCase{"key_certification", std::string("\x88\x75\x04\x13", 4), SignatureForm::kNone},
        // Tag 6 (a public key) and tag 4 (one-pass signature) are not signatures.
        FormCase{"public_key_packet", std::string("\x99\x01\x0D\x04", 4), SignatureForm::kNone},
        FormCase{"one_pass_packet", std::string("\x90\x0D\x03\x00", 4), SignatureForm::kNone},
        FormCase{"signature_tag_unknown_version", std::string("\x88\x75\x09\x00", 4),
                 SignatureForm::kNone},
        FormCase{"signature_tag_partial_length", std::string("\xC2\xE1\x04\x00", 4),
                 SignatureForm::kNone},
        FormCase{"signify", "untrusted comment: verify with openbsd-75-base.pub\nRWQ\n",
                 SignatureForm::kSignify},
        FormCase{"checksum_lines", "e3b0c442  file.iso\n", SignatureForm::kNone},
        FormCase{"html_error_page", "<html><body>404</body></html>\n", SignatureForm::kNone},
        FormCase{"empty", "", SignatureForm::kNone},
        FormCase{"blank_lines_only", "\n\n\r\n", SignatureForm::kNone}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DetachedSignatureNames, BesideTheListInOrder) {
  EXPECT_EQ(DetachedSignatureNames("dir/SHA256SUMS"),
            (std::vector<std::string>{"dir/SHA256SUMS.gpg", "dir/SHA256SUMS.sign",
                                      "dir/SHA256SUMS.asc", "dir/SHA256SUMS.sig"}));
}

TEST(FindSignatures, ContentNotNameDecides) {
  TempDir dir;
  const std::string list = dir / "SHA256SUMS";
  WriteFile(list, kClear);
  WriteFile(list + ".gpg", std::string("\x88\x75\x04\x00\x16", 5));  // Ubuntu's name
  WriteFile(list + ".sign", kArmor);                                 // Debian's name
  WriteFile(list + ".asc", "random bytes, not a signature\n");
  ASSERT_EQ(::mkfifo((list + ".sig").c_str(), 0600), 0);  // never opened for reading alone

  const std::vector<FoundSignature> found = FindSignatures(list);
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0].form, SignatureForm::kClearSigned);
  EXPECT_EQ(found[0].path, list);
  EXPECT_EQ(found[1].form, SignatureForm::kBinary);
  EXPECT_EQ(found[1].path, list + ".gpg");
  EXPECT_EQ(found[2].form, SignatureForm::kArmored);
  EXPECT_EQ(found[2].path, list + ".sign");

  EXPECT_TRUE(IsSignatureFile(list + ".gpg"));
  EXPECT_TRUE(IsSignatureFile(list + ".sign"));
  EXPECT_FALSE(IsSignatureFile(list + ".asc"));
  EXPECT_FALSE(IsSignatureFile(list + ".sig"));
  EXPECT_FALSE(IsSignatureFile(list));  // clear-signed: a list, not a signature file
  EXPECT_FALSE(IsSignatureFile(dir / "missing"));
}

TEST(FindSignatures, SignifyBesideTheList) {
  TempDir dir;
  WriteFile(dir / "SHA256", "SHA256 (base75.tgz) = abc\n");
  WriteFile(dir / "SHA256.sig", "untrusted comment: verify with openbsd-75-base.pub\nRWQ\n");
  const std::vector<FoundSignature> found = FindSignatures(dir / "SHA256");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].form, SignatureForm::kSignify);
}

TEST(FindSignatures, NoneForAPlainList) {
  TempDir dir;
  WriteFile(dir / "SHA256SUMS", "e3b0c442  file.iso\n");
  EXPECT_TRUE(FindSignatures(dir / "SHA256SUMS").empty());
  EXPECT_TRUE(FindSignatures(dir / "missing").empty());
}

}  // namespace
}  // namespace zelvo::signature
