#include "window/run_scope.h"

#include "window/mainform.h"
#include "window/reader_pool.h"

namespace zelvo::desk {

RunScope::RunScope(Tmainform& form, const QObject* owner,
                   std::initializer_list<QPlainTextEdit*> panes)
    : form_(form), run_(form.operation_lock().TryBegin(owner)) {
  if (!run_) return;
  form_.run_progress().Begin();
  for (QPlainTextEdit* pane : panes) writers_.push_back(std::make_unique<StatusPaneWriter>(pane));
  // The panes get their lines whenever the window is about to handle events, and at the end.
  if (!writers_.empty()) {
    form_.pump().SetBeforeEvents([this] {
      for (const auto& writer : writers_) writer->Flush();
    });
  }
}

RunScope::~RunScope() {
  if (!run_) return;
  readers_.reset();
  if (!writers_.empty()) form_.pump().SetBeforeEvents({});
  writers_.clear();  // each flushes what it holds
  form_.run_progress().End(summary_);
  if (end_action_) end_action_();
}

WorkPool& RunScope::Readers(const std::string& folder) {
  if (!readers_) readers_ = ReaderPool(folder);
  return *readers_;
}

}  // namespace zelvo::desk
