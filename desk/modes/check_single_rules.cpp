/*
 * Looks up one target in an SFV's text and words the verdicts and totals for display, keeping no
 * state between calls; LookUpTarget itself gives only good, bad or not listed, so kNotChecked has
 * to come from the caller.
 */
#include "modes/check_single_rules.h"

#include "modes/create_rules.h"
#include "zelvo/ascii_case.h"
#include "zelvo/line_classifier.h"

namespace zelvo::desk {

bool AsksNotListedQuestion(const QString& path) {
  return AsksVolumeQuestion(path);
}

TargetVerdict LookUpTarget(ByteSource& sfv, const std::string& name,
                           std::optional<std::uint32_t> crc) {
  // Upper-cased once here, as each line is below, so "Disc.r00" matches "DISC.R00".
  const std::string upper_name = AsciiUpper(name);
  LineReader reader(sfv, kCheckSingleRules.reading);
  std::string line;
  while (reader.Next(line)) {
    const LineOutcome outcome = ClassifyLine(AsciiUpper(line), kCheckSingleRules);
    if (outcome.kind != LineKind::kEntry || !LineNamesFile(outcome.text, upper_name)) continue;
    // An empty `crc` is tested first, so it is never dereferenced. Returning here leaves later
    // lines for the same name unread, even one with the right CRC.
    return crc && LineHoldsCrc(outcome.text, *crc) ? TargetVerdict::kGood : TargetVerdict::kBad;
  }
  return TargetVerdict::kNotListed;
}

QString TargetProcessingLine(const QString& name) {
  return QStringLiteral("( Processing file ") + name + QStringLiteral(" )");
}

QString ResultLine(TargetVerdict verdict, const QString& name, const QString& algorithm) {
  switch (verdict) {
    case TargetVerdict::kGood:
      return QStringLiteral("GOOD      : ") + name;
    case TargetVerdict::kBad:
      return QStringLiteral("BAD       : ") + name;
    case TargetVerdict::kNotChecked:
      return QStringLiteral("NOT CHECKED: ") + name + QStringLiteral(" (") + algorithm +
             QStringLiteral(" is not supported)");
    // Falls to the return below the switch, so every path yields a text.
    case TargetVerdict::kNotListed:
      break;
  }
  return QStringLiteral("NOT LISTED: ") + name;
}

QString SummaryLine(int tested, int failed, int not_checked) {
  QString line = QStringLiteral("[ %1 files tested ] - [ %2 good ] - [ %3 bad/not listed ]")
                     .arg(tested)
                     .arg(tested - failed - not_checked)
                     .arg(failed);
  if (not_checked > 0) line += QStringLiteral(" - [ %1 not checked ]").arg(not_checked);
  return line;
}

}  // namespace zelvo::desk
