// A DialogService for widget tests: answers come from queues, everything shown is recorded.
#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <optional>
#include <vector>

#include "window/dialog_service.h"

namespace zelvo::desk::testing {

struct ShownBox {
  enum Kind { Info, YesNo, Error } kind;
  QString caption;
  QString text;
  BoxOwner owner;
};

class ScriptedDialogs : public DialogService {
 public:
  // Answers for the next AskYesNo calls; when empty, No (the default button) is taken.
  std::deque<bool> yes_no_answers;
  // Paths for the next file dialogs; nullopt means Cancel. Empty queue cancels.
  std::deque<std::optional<QString>> file_answers;
  std::vector<ShownBox> shown;
  std::vector<FileDialogSettings> file_dialogs_run;

  void ShowInfoBox(const QString& caption, const QString& text, BoxOwner owner) override {
    shown.push_back({ShownBox::Info, caption, text, owner});
  }
  bool AskYesNo(const QString& caption, const QString& text) override {
    shown.push_back({ShownBox::YesNo, caption, text, BoxOwner::Owned});
    if (yes_no_answers.empty()) return false;
    bool answer = yes_no_answers.front();
    yes_no_answers.pop_front();
    return answer;
  }
  void ShowErrorBox(const QString& text) override {
    shown.push_back({ShownBox::Error, QStringLiteral("Zelvo v1.2"), text, BoxOwner::Owned});
  }
  std::optional<QString> RunFileDialog(const FileDialogSettings& settings) override {
    file_dialogs_run.push_back(settings);
    if (file_answers.empty()) return std::nullopt;
    const bool cancelled = !file_answers.front().has_value();
    const QString path = cancelled ? QString() : *file_answers.front();
    file_answers.pop_front();
    if (cancelled) return std::nullopt;
    return path;
  }

  int CountOf(ShownBox::Kind kind) const {
    int n = 0;
    for (const auto& box : shown) n += box.kind == kind;
    return n;
  }
};

}  // namespace zelvo::desk::testing
