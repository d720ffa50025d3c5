// The rules of good, BAD and cannot be checked, and the lines they print.
#include <gtest/gtest.h>

#include "signature_judge.h"
#include "zelvo/signature_text.h"

namespace zelvo::signature {
namespace {

constexpr std::int64_t kDay = 24 * 60 * 60;
// Midnight exactly, so one kDay either way moves the printed date by one day: 2027-01-02 or
// 2026-12-31.
constexpr std::int64_t k2027 = 1798761600;  // 2027-01-01 00:00 UTC
const std::string kFingerprint = "4BF040ADCF70B5E54801735AD3D9126232ACF1FB";

// Fills the texts and the signing time whatever the verdict, so a case also shows what its line
// must leave out: a valid signature carries the reason "GnuPG: Signature expired" here, and its
// expected line does not mention it.
GnupgSignature Said(GnupgVerdict verdict, std::optional<std::int64_t> expires = std::nullopt) {
  GnupgSignature said;
  said.verdict = verdict;
  said.fingerprint = kFingerprint;
  said.signer = "Alice <alice@example.org>";
  said.validity = "full";
  said.made = k2027;
  said.key_expires = expires;
  said.reason = "GnuPG: Signature expired";
  return said;
}

struct JudgeCase {
  const char* name;
  GnupgSignature said;
  const char* line;  // what the result prints
};

class JudgeTest : public ::testing::TestWithParam<JudgeCase> {};

TEST_P(JudgeTest, Line) {
  // The verdict goes through Judge and then SignatureLine, so a wrong line can come from either
  // step.
  EXPECT_EQ(SignatureLine(Judge(GetParam().said)), GetParam().line);
}

// An expired key is settled by comparing two times. Made at k2027 with the key ending a day later,
// the signature stays good and the line adds the expiry date; with the key ending a day earlier,
// it is BAD. An expiry that comes with kValid is not printed. The lambda at the end names the
// tests, and GoogleTest wants those names unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Verdicts, JudgeTest,
    ::testing::Values(
        JudgeCase{"valid", Said(GnupgVerdict::kValid),
                  "Signature: good, by Alice <alice@example.org> "
                  "(4BF040ADCF70B5E54801735AD3D9126232ACF1FB), validity full"},
        JudgeCase{"valid_key_expiring_later", Said(GnupgVerdict::kValid, k2027 + kDay),
                  "Signature: good, by Alice <alice@example.org> "
                  "(4BF040ADCF70B5E54801735AD3D9126232ACF1FB), validity full"},
        JudgeCase{"made_before_the_key_expired", Said(GnupgVerdict::kKeyExpired, k2027 + kDay),
                  "Signature: good, by Alice <alice@example.org> "
                  "(4BF040ADCF70B5E54801735AD3D9126232ACF1FB), validity full, key expired "
                  "since 2027-01-02"},
        JudgeCase{"made_after_the_key_expired", Said(GnupgVerdict::kKeyExpired, k2027 - kDay),
                  "Signature: BAD! (made on 2027-01-01, after the key Alice <alice@example.org> "
                  "(4BF040ADCF70B5E54801735AD3D9126232ACF1FB) expired on 2026-12-31)"},
        JudgeCase{"revoked", Said(GnupgVerdict::kKeyRevoked),
                  "Signature: BAD! (the key Alice <alice@example.org> "
                  "(4BF040ADCF70B5E54801735AD3D9126232ACF1FB) is revoked)"},
        JudgeCase{"bad", Said(GnupgVerdict::kBadSignature),
                  "Signature: BAD! (bad signature by Alice <alice@example.org> "
                  "(4BF040ADCF70B5E54801735AD3D9126232ACF1FB))"},
        JudgeCase{"no_public_key", Said(GnupgVerdict::kNoPublicKey),
                  "Signature: cannot be checked: no public key "
                  "4BF040ADCF70B5E54801735AD3D9126232ACF1FB (import it, or pass --keyring)"},
        JudgeCase{"gnupg_reason", Said(GnupgVerdict::kOther),
                  "Signature: cannot be checked: GnuPG: Signature expired"}),
    [](const auto& info) { return std::string(info.param.name); });

// The reason is set for a good result too, so the empty quiet line expected for it below shows
// that the reason is dropped.
SignatureResult Result(SignatureState state) {
  SignatureResult result;
  result.state = state;
  result.reason = "why";
  return result;
}

TEST(Overall, BadWinsThenGood) {
  using S = SignatureState;
  // One bad signature outweighs the good ones, one good signature outweighs those not checked, and
  // no signatures at all count as not checked, not as good.
  const struct {
    std::vector<S> states;
    S overall;
  } cases[] = {
      {{}, S::kNotChecked},
      {{S::kGood}, S::kGood},
      {{S::kBad}, S::kBad},
      {{S::kNotChecked}, S::kNotChecked},
      {{S::kGood, S::kNotChecked}, S::kGood},
      {{S::kNotChecked, S::kGood}, S::kGood},
      {{S::kGood, S::kBad}, S::kBad},
      {{S::kBad, S::kGood, S::kGood}, S::kBad},
  };
  for (const auto& each : cases) {
    std::vector<SignatureResult> results;
    for (const S state : each.states) results.push_back(Result(state));
    EXPECT_EQ(Overall(results), each.overall) << each.states.size() << " signatures";
  }
}

TEST(QuietLines, FindingsOnly) {
  EXPECT_EQ(QuietSignatureLine("SHA256SUMS", Result(SignatureState::kGood)), "");
  EXPECT_EQ(QuietSignatureLine("SHA256SUMS", Result(SignatureState::kBad)),
            "BAD SIGNATURE: SHA256SUMS (why)");
  EXPECT_EQ(QuietSignatureLine("SHA256SUMS", Result(SignatureState::kNotChecked)),
            "SIGNATURE NOT CHECKED: SHA256SUMS (why)");
  EXPECT_EQ(QuietNoSignatureLine("SHA256SUMS"), "NO SIGNATURE: SHA256SUMS");
  EXPECT_EQ(kNoSignature, "Signature: none");
}

}  // namespace
}  // namespace zelvo::signature
