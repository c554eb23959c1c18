#include "app/EditorAccessibility.h"

#include <Qsci/qsciscintilla.h>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QObject>
#include <algorithm>
#include <vector>

namespace mirvak {

namespace {

// The notifications an editor gets while nothing listens: those sent before an insertion or a
// deletion. No such notification carries the insertion or deletion bits, so the widget reports
// nothing, and the editor still learns that its text is about to change.
constexpr unsigned long kQuietModificationEvents =
    QsciScintillaBase::SC_MOD_BEFOREINSERT | QsciScintillaBase::SC_MOD_BEFOREDELETE;

class Follower;

// Whether assistive technology is active, as the last activation change said.
bool listening = false;
// Every editor that follows; an editor's follower is its child and goes with it.
std::vector<Follower*> followers;

// Drops the interface Qt keeps for `editor`, so the next one is made by the factories again.
void ForgetInterface(QsciScintilla& editor) {
  if (QAccessibleInterface* interface = QAccessible::queryAccessibleInterface(&editor)) {
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(interface));
  }
}

class Follower : public QObject {
 public:
  explicit Follower(QsciScintilla& editor)
      : QObject(&editor),
        editor_(editor),
        allEvents_(static_cast<unsigned long>(
            editor.SendScintilla(QsciScintillaBase::SCI_GETMODEVENTMASK))) {
    followers.push_back(this);
    connect(&editor, &QsciScintillaBase::SCN_MODIFIED, this,
            [this](int, int type, const char*, int, int, int, int, int, int, int) {
              if (quiet_ && (type & kQuietModificationEvents) != 0) changed_ = true;
            });
    connect(&editor, &QsciScintillaBase::SCN_UPDATEUI, this, [this](int) { ReportChange(); });
    Follow(listening);
  }

  ~Follower() override { followers.erase(std::find(followers.begin(), followers.end(), this)); }

  const QsciScintilla& Editor() const { return editor_; }

  void Follow(bool listen) {
    quiet_ = !listen;
    changed_ = false;
    lines_ = editor_.lines();
    editor_.SendScintilla(QsciScintillaBase::SCI_SETMODEVENTMASK,
                          quiet_ ? kQuietModificationEvents : allEvents_);
    ForgetInterface(editor_);
  }

 private:
  // QsciScintilla's own change signals, which it cannot emit while the editor is quiet.
  void ReportChange() {
    if (!quiet_ || !changed_) return;
    changed_ = false;
    emit editor_.textChanged();
    const int lines = editor_.lines();
    if (lines != lines_) {
      lines_ = lines;
      emit editor_.linesChanged();
    }
  }

  QsciScintilla& editor_;
  const unsigned long allEvents_;
  bool quiet_ = false;
  bool changed_ = false;  // the text changed since the last view update
  int lines_ = 0;         // the line count when linesChanged was last emitted
};

// A following editor's interface while nothing listens: a plain editable widget, without the
// text interface whose upkeep costs a count of the document per key. Qt asks the factory
// installed last first, so this one is asked before the editor widget's own.
QAccessibleInterface* QuietEditorInterface(const QString&, QObject* object) {
  if (listening) return nullptr;
  auto* editor = qobject_cast<QsciScintilla*>(object);
  if (editor == nullptr) return nullptr;
  const bool follows = std::any_of(followers.begin(), followers.end(),
                                   [editor](const Follower* f) { return &f->Editor() == editor; });
  return follows ? new QAccessibleWidget(editor, QAccessible::EditableText) : nullptr;
}

class ActivationFollower : public QAccessible::ActivationObserver {
 public:
  void accessibilityActiveChanged(bool active) override {
    listening = active;
    for (Follower* follower : followers) follower->Follow(active);
  }
};

}  // namespace

void ReportToAssistiveTechnologyOnlyWhileListening(QsciScintilla& editor) {
  // Installed once, after the first editor widget has installed its own factory, and kept for
  // the program's life.
  static ActivationFollower* const observer = [] {
    listening = QAccessible::isActive();
    QAccessible::installFactory(QuietEditorInterface);
    auto* installed = new ActivationFollower;
    QAccessible::installActivationObserver(installed);
    return installed;
  }();
  (void)observer;
  new Follower(editor);
}

}  // namespace mirvak
