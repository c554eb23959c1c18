// What the Why panel says about the caret's line. While the last run explains the text, the
// panel shows the run's explanation of the answer or the questions on that line; otherwise it
// shows the live answers of the line's questions and, once the live answers have made it, the
// explanation of the first one. The panel is laid out again only when the line, or what is known
// of it, changes: a chain of thousands of steps is laid out once, not on every move of the caret.
#pragma once

#include <QString>
#include <cstddef>
#include <vector>

#include "app/WhyPanel.h"

namespace mirvak {

class LiveAnswers;
class RunExplanations;

class WhyFollower {
 public:
  // The steps of a chain that the panel shows, and the statements its plain sentence names.
  static constexpr std::size_t kPanelSteps = 1000;
  static constexpr std::size_t kPlainStatements = 8;

  WhyFollower(RunExplanations& explained, WhyPanel& why);

  // The live answers to fall back on; none when null.
  void SetLive(LiveAnswers* live) { live_ = live; }
  // Shows what editor line `line` (0-based) has to explain.
  void Follow(int line);
  // The run's explanations are gone: `note` says why, where the live answers have nothing to show.
  // The next Follow lays the panel out again.
  void SetNote(const QString& note);
  // The text or its live answers changed: the next Follow looks at the live answers again.
  void LiveChanged() { liveLine_ = -1; }
  // A live explanation has come: shown when it is the one the panel waits for.
  void ShowLiveExplanation(std::size_t question, const QString& plain,
                           const std::vector<WhyRow>& rows);
  // The plain sentence of the live explanation shown for editor line `line`; empty when none is.
  QString LivePlainOn(long line) const;

 private:
  static constexpr std::size_t kNoQuestion = static_cast<std::size_t>(-1);

  // The live answers' part of Follow: false when the line holds no live question.
  bool FollowLive(int line);

  RunExplanations& explained_;
  WhyPanel& why_;
  LiveAnswers* live_ = nullptr;
  // The editor line the panel explains from the run; -1 when it must look again.
  int runLine_ = -1;
  // What the panel says when it has nothing of the run to explain.
  QString note_;
  // The live question the panel waits for or shows, and its line.
  std::size_t liveQuestion_ = kNoQuestion;
  int liveLine_ = -1;
  // The last live explanation that came, for the tooltip.
  QString livePlain_;
};

}  // namespace mirvak
