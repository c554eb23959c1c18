// Live answers: every question's current verdict beside it, in a margin of the editor, updated
// after each edit without a keystroke and without touching the text. The answers block below the
// marker changes only when the user runs the document (F9).
//
// A thread of its own holds the live document. Each change of the editor's text hands it the
// text as a run reads it (the lines joined by CR LF) with a new version number, and asks the
// update that is going to stop; the thread brings its live document to that text by one edit (the
// part that differs) and updates it, re-answering only what the edit may have changed. The answers
// come back with the version of the text they belong to, and are shown only while that is still
// the editor's version: a result for text that has changed since is never shown. The key that made
// the change never waits for any of it; meanwhile the line being edited shows no verdict, and the
// others show theirs dimmed once the new answers take a moment.
//
// Only the lines in view carry margin text; scrolling fills in the lines that come into view. So a
// document of a hundred thousand questions costs a screenful of margin per update.
#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/WhyPanel.h"
#include "engine/LiveDocument.h"

class QTimer;
class QsciScintilla;

namespace mirvak {

class LiveAnswers : public QObject {
  Q_OBJECT

 public:
  // One question of the live answers, as the window shows it.
  struct ShownQuestion {
    std::size_t Question = 0;  // 0-based, in the order of the text
    int Line = 0;              // 0-based editor line on which its words start
    QuestionAnswer Answer;
  };

  LiveAnswers(QsciScintilla& editor, QObject* parent);
  ~LiveAnswers() override;

  // Turns live answers on (the margin shows, the thread answers) or off (the margin goes).
  void SetEnabled(bool on);
  bool IsEnabled() const { return enabled_; }
  // The work budget of an update, as a run's.
  void SetBudget(std::uint64_t budget);

  // True when the answers shown are those of the editor's text as it is now.
  bool IsCurrent() const;
  // The questions whose words start on editor line `line` (0-based), when the answers are current.
  std::vector<ShownQuestion> QuestionsOnLine(int line) const;
  // The verdicts of a line as the margin writes them ("yes", "maybe (cut short)", ...), joined.
  static QString MarginText(const std::vector<ShownQuestion>& questions);
  // Why live answers are paused, for the status bar; empty while they go.
  QString PauseNote() const { return pauseNote_; }
  // How many questions the last update searched again, and how many there are.
  std::size_t LastSearched() const { return lastSearched_; }
  std::size_t QuestionCount() const { return shown_.size(); }

  // Asks for the explanation of question `question` of the current answers; it arrives through
  // Explained, unless the text changes first.
  void RequestExplanation(std::size_t question, std::size_t maxSteps, std::size_t maxStatements);

 signals:
  // New answers are shown (or live answers paused: see PauseNote).
  void Updated();
  // The explanation asked for: its plain sentence and its rows.
  void Explained(std::size_t question, const QString& plain, const std::vector<WhyRow>& rows);

 private:
  struct Result {
    std::uint64_t Version = 0;
    std::vector<ShownQuestion> Questions;
    std::size_t Searched = 0;
    bool BudgetSpent = false;
  };
  // An edit for the thread, in the run's text: the whole text, or a range replaced.
  struct PendingEdit {
    bool Whole = false;
    std::size_t Offset = 0;
    std::size_t Removed = 0;
    std::string Text;
  };
  struct ExplainRequest {
    std::uint64_t Version = 0;
    std::size_t Question = 0;
    std::size_t MaxSteps = 0;
    std::size_t MaxStatements = 0;
  };

  // An edit the editor is about to make at `position`: `removed` bytes deleted, or `inserted`
  // bytes inserted.
  void EditComing(long position, long removed, long inserted);
  // Hands the thread the insertion that has been made, if one is waiting.
  void SendInsertion();
  void Queue(PendingEdit edit);
  // The text changed in a way that only the whole text tells: it goes to the thread soon.
  void TextChanged();
  // Hands the editor's whole text to the thread.
  void SendText();
  void Show(Result result);
  // Writes the margin of the lines in view from shown_.
  void PaintVisibleLines();
  // Adds the lines added or taken away since the last count to shifted_.
  void CountLineShift();
  void SetDimmed(bool dimmed);
  // Sets the margin's styles: the verdicts' colours, or all dimmed.
  void DefineStyles();
  // The thread's loop: takes the newest text, updates the live document, hands the answers back.
  void Work();
  void Answer(const LiveDocument& live, std::uint64_t version);
  void Explain(const LiveDocument& live, const ExplainRequest& request);
  void StopThread();

  QsciScintilla& editor_;
  bool enabled_ = false;
  std::uint64_t version_ = 0;       // of the editor's text, counted on the window's thread
  std::uint64_t shownVersion_ = 0;  // of the answers in shown_
  std::vector<ShownQuestion> shown_;
  std::size_t lastSearched_ = 0;
  QString pauseNote_;
  QTimer* dimTimer_ = nullptr;
  QTimer* sendTimer_ = nullptr;
  QTimer* insertTimer_ = nullptr;
  // An insertion the editor has announced: where in the editor, how many bytes, and where in the
  // run's text.
  struct Insertion {
    long Position = 0;
    long Length = 0;
    std::size_t Offset = 0;
  };
  std::optional<Insertion> insertion_;
  // The editor's text held a CR when it was last sent whole: its offsets are then not the run's
  // by a line feed each, and every edit sends the whole text.
  bool textHasCr_ = true;
  bool dimmed_ = false;
  // The gap left of the text before live answers widened it.
  long textGap_ = 0;
  int firstPainted_ = 0;
  int lastPainted_ = -1;
  // The editor's lines when last counted, and how many lines edits have added or taken away since
  // the margin was painted: how far its texts may have moved.
  int lineCount_ = 0;
  int shifted_ = 0;

  // Shared with the thread, under mutex_.
  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<PendingEdit> pendingEdits_;
  std::uint64_t pendingVersion_ = 0;
  std::optional<ExplainRequest> pendingExplain_;
  std::uint64_t budget_ = kDefaultRunBudget;
  bool stop_ = false;
  std::atomic<bool> cancel_{false};
  std::thread thread_;
};

}  // namespace mirvak
