/*
 * Turns a run's warnings and cut-short answers into one list of problems, sorted by the place
 * where each was found, and keeps the editor's marks, the panel's rows and the status bar notes in
 * step with it. MarkWarnings and MarkCutShort feed AddProblem, which pins each problem to its line
 * with a marker. From then on the editor moves the markers with the text, and Lines reads the
 * current places back from them. An edit that touches a marked line schedules DropStaleProblems,
 * while Drop removes problems on request. Changes to the list end in Show, which rebuilds what the
 * user reads from the list alone.
 */
#include "app/RunMarks.h"

#include <Qsci/qsciscintilla.h>

#include <QTimer>
#include <QToolButton>
#include <algorithm>

#include "app/EditorMarks.h"
#include "app/Highlighting.h"
#include "app/ProblemsPanel.h"
#include "app/ShownText.h"
#include "document/ExplanationText.h"

namespace mirvak {

namespace {

}  // namespace

// The panel is the QObject parent, and this object is the context of the connections and of the
// timer, so none of them calls into it once it is destroyed.
RunMarks::RunMarks(QsciScintilla& editor, ProblemsPanel& panel, QToolButton& cutShortNote,
                   QToolButton& warningCount)
    : QObject(&panel),
      editor_(editor),
      panel_(panel),
      cutShortNote_(cutShortNote),
      warningCount_(warningCount) {
  // An edit on a problem's line, or one that takes lines with problems away (their markers then
  // join the line where the deletion starts), may leave a mark on text it is not about: it is
  // looked at once the edit is done. The editor tells of an edit before it makes it (see
  // EditorAccessibility.h), so the range is the one about to change.
  connect(&editor_, &QsciScintillaBase::SCN_MODIFIED, this,
          [this](int position, int type, const char*, int length, int, int, int, int, int, int) {
            // Changes of markers, indicators and styles raise the same signal, so only the two
            // kinds that announce a change of text pass this filter.
            constexpr int kEdits =
                QsciScintillaBase::SC_MOD_BEFOREINSERT | QsciScintillaBase::SC_MOD_BEFOREDELETE;
            // One pending check serves a whole burst of changes, such as an undo that replays many
            // steps.
            if ((type & kEdits) == 0 || problems_.empty() || staleCheckPending_) return;
            const long first = editor_.SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION,
                                                     static_cast<unsigned long>(position));
            const long last =
                (type & QsciScintillaBase::SC_MOD_BEFOREDELETE) == 0
                    ? first
                    : editor_.SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION,
                                            static_cast<unsigned long>(position + length));
            // Finds the first marked line at or after `first`, or -1 when there is none. A result
            // beyond `last` means that the edit touches no problem.
            const long marked =
                editor_.SendScintilla(QsciScintillaBase::SCI_MARKERNEXT,
                                      static_cast<unsigned long>(first), 1L << kProblemLine);
            if (marked < 0 || marked > last) return;
            staleCheckPending_ = true;
            // The text has not changed yet at this point. A timer of zero runs from the event
            // loop, when the edit is done and the markers and squiggles have moved.
            QTimer::singleShot(0, this, [this] { DropStaleProblems(); });
          });
  // Rows are listed in the order of problems_, so the row number is the index of the problem. The
  // line is looked up anew, since the text may have moved since the problem was found; -1 there
  // means that no marker was left for it.
  connect(&panel_, &ProblemsPanel::RowChosen, this, [this](int row) {
    const std::vector<int> lines = Lines();
    if (row < 0 || static_cast<std::size_t>(row) >= lines.size() || lines[row] < 0) return;
    editor_.setCursorPosition(lines[row], problems_[row].Column);
    editor_.ensureLineVisible(lines[row]);
    editor_.setFocus();
  });
  // Show leaves a hidden panel's rows alone, so they are filled in when the panel comes into view.
  connect(&panel_, &QDockWidget::visibilityChanged, this, [this](bool visible) {
    if (visible) Show();
  });
  // The rows name the lines their problems stand on now.
  connect(&editor_, &QsciScintilla::linesChanged, this, [this] {
    if (!problems_.empty() && panel_.isVisible()) Show();
  });
}

// Collects the warnings under the position first, then at most one cut-short answer for the line.
// The result is empty when neither is there.
QStringList RunMarks::TipsAt(long position, long line) const {
  QStringList parts;
  // The value is the warning's index in warningList_ plus one, as MarkWarnings set it; 0 means
  // that there is no squiggle here.
  const long value = editor_.SendScintilla(QsciScintillaBase::SCI_INDICATORVALUEAT,
                                           static_cast<unsigned long>(kWarningIndicator), position);
  if (value > 0 && static_cast<std::size_t>(value) <= warningList_.size()) {
    // Warnings about the same stretch share its squiggle.
    const DocumentWarning& shown = warningList_[static_cast<std::size_t>(value - 1)];
    // A position holds a single value, so warnings with the same range are found by comparing
    // their places, not by the value.
    for (const DocumentWarning& warning : warningList_) {
      if (warning.Line == shown.Line && warning.Column == shown.Column &&
          warning.EndColumn == shown.EndColumn) {
        parts.append(QStringLiteral("Warning: %1.").arg(FromUtf8(warning.Message)));
      }
    }
  }
  // The marker mask of the line is a cheap test that spares most lines the walk over the problems.
  if ((editor_.SendScintilla(QsciScintillaBase::SCI_MARKERGET, static_cast<unsigned long>(line)) &
       (1L << kCutShortSymbol)) == 0) {
    return parts;
  }
  for (const Problem& problem : problems_) {
    // The handle gives the line where the marker is now; problem.Line is only where it was found.
    if (!problem.CutShort || editor_.SendScintilla(QsciScintillaBase::SCI_MARKERLINEFROMHANDLE,
                                                   static_cast<long>(problem.Handle)) != line) {
      continue;
    }
    parts.append(problem.Tip);
    break;
  }
  return parts;
}

// Expects outcomes whose AnswerLine counts the editor's current lines from 0. Each cut-short
// answer becomes a problem with two visible markers, and Show runs once after the last of them.
void RunMarks::MarkCutShort(const std::vector<QuestionOutcome>& outcomes) {
  for (const QuestionOutcome& outcome : outcomes) {
    if (!outcome.Answer.CutShort) continue;
    Problem problem;
    problem.CutShort = true;
    problem.Number = outcome.Number;
    problem.Question = FromUtf8(outcome.Text);
    const QString answered =
        QStringLiteral(", so it is answered ") + FromUtf8(VerdictWord(outcome.Answer.Verdict));
    // The panel's sentence is rich text and has no full stop, because Show adds one to each row.
    problem.Text = FromUtf8(CutShortReason(outcome, ExplanationForm::RichText)) + answered;
    // The tooltip's sentence stands alone: a capital first and a full stop last.
    problem.Tip =
        FromUtf8(CutShortReason(outcome, ExplanationForm::PlainText)) + answered + QLatin1Char('.');
    problem.Tip[0] = problem.Tip[0].toUpper();
    const int line = outcome.AnswerLine;
    // The handles are kept so that exactly these markers can be removed later, wherever their line
    // has moved.
    problem.Marks = {editor_.markerAdd(line, kCutShortSymbol),
                     editor_.markerAdd(line, kCutShortLine)};
    AddProblem(std::move(problem), line, 0);
  }
  Show();
}

// Notes the line's present text for the later stale check, adds the marker that follows the line,
// and inserts the problem by line and then column. Lines and GoTo depend on this order.
void RunMarks::AddProblem(Problem problem, int line, int column) {
  problem.Line = line;
  problem.Column = column;
  problem.LineText = LineText(line);
  // This marker is separate from those in Marks, so warnings, which have no visible marker, can be
  // followed in the same way.
  problem.Handle = editor_.markerAdd(line, kProblemLine);
  // Mostly in order already: the answers come after the lines that the warnings are about.
  const auto at = std::upper_bound(
      problems_.begin(), problems_.end(), problem, [](const Problem& a, const Problem& b) {
        return a.Line != b.Line ? a.Line < b.Line : a.Column < b.Column;
      });
  problems_.insert(at, std::move(problem));
}

void RunMarks::Drop(bool cutShortOnly) {
  std::vector<Problem> kept;
  bool cutShortDropped = false;
  // With `cutShortOnly` the warnings move over to `kept` in their order, so the list stays sorted;
  // without it `kept` stays empty.
  for (Problem& problem : problems_) {
    if (cutShortOnly && !problem.CutShort) {
      kept.push_back(std::move(problem));
      continue;
    }
    cutShortDropped = cutShortDropped || problem.CutShort;
    // Deleting by handle takes away this problem's marker only; another problem on the same line
    // keeps its own.
    editor_.markerDeleteHandle(problem.Handle);
    for (const int mark : problem.Marks) editor_.markerDeleteHandle(mark);
  }
  problems_ = std::move(kept);
  if (cutShortDropped) ShowCutShortAnswers(editor_, RunSummary{});
  Show();
}

void RunMarks::DropStaleProblems() {
  // Cleared first, so that the next edit can schedule a check again.
  staleCheckPending_ = false;
  std::vector<Problem> kept;
  // These describe the last problem kept, not the last one looked at: a stale problem does not
  // count against those after it.
  long lastLine = -1;
  int lastFoundLine = -1;
  for (Problem& problem : problems_) {
    const long line = editor_.SendScintilla(QsciScintillaBase::SCI_MARKERLINEFROMHANDLE,
                                            static_cast<long>(problem.Handle));
    // A problem keeps its line to itself, and its line's text: problems found on different lines
    // that an edit has brought onto one are no longer where they were found.
    // A warning goes with its squiggle, which the editor moves and cuts with the text; a
    // cut-short answer with its line's text.
    const bool stale = line < 0 || (line == lastLine && problem.Line != lastFoundLine) ||
                       line < lastLine ||
                       (problem.CutShort ? LineText(static_cast<int>(line)) != problem.LineText
                                         : !HasSquiggle(static_cast<int>(line), problem.Squiggle));
    if (stale) {
      editor_.markerDeleteHandle(problem.Handle);
      for (const int mark : problem.Marks) editor_.markerDeleteHandle(mark);
      continue;
    }
    lastLine = line;
    lastFoundLine = problem.Line;
    kept.push_back(std::move(problem));
  }
  const bool dropped = kept.size() != problems_.size();
  problems_ = std::move(kept);
  if (dropped) Show();
}

std::vector<int> RunMarks::Lines() const {
  // The problems stand in the order of their lines, each line marked: one walk over the marked
  // lines finds them all.
  std::vector<int> lines;
  lines.reserve(problems_.size());
  long line = -1;
  for (std::size_t i = 0; i < problems_.size(); ++i) {
    if (i == 0 || problems_[i].Line != problems_[i - 1].Line) {
      line = editor_.SendScintilla(QsciScintillaBase::SCI_MARKERNEXT,
                                   static_cast<unsigned long>(line + 1), 1L << kProblemLine);
    }
    lines.push_back(static_cast<int>(line));
  }
  return lines;
}

// Returns the line's bytes without its line end, or an empty array when the editor knows no such
// line.
QByteArray RunMarks::LineText(int line) const {
  const long start = editor_.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE,
                                           static_cast<unsigned long>(line));
  const long end = editor_.SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION,
                                         static_cast<unsigned long>(line));
  if (start < 0 || end < start) return {};
  // The editor ends the range it copies with a NUL.
  QByteArray text(static_cast<qsizetype>(end - start + 1), '\0');
  editor_.SendScintilla(QsciScintillaBase::SCI_GETTEXTRANGE, start, end, text.data());
  text.chop(1);
  return text;
}

// Rebuilds the notes and the rows from problems_ alone, so it can be called at any time and as
// often as needed.
void RunMarks::Show() {
  std::size_t cutShort = 0;
  std::size_t warnings = 0;
  const Problem* firstCutShort = nullptr;
  for (const Problem& problem : problems_) {
    if (!problem.CutShort) {
      // The list is sorted, so the first cut-short problem met is the one found highest in the
      // text; the note names it and only counts the rest. With three of them the note ends in "and
      // 2 others".
      ++warnings;
    } else if (cutShort++ == 0) {
      firstCutShort = &problem;
    }
  }
  if (firstCutShort == nullptr) {
    cutShortNote_.hide();
  } else {
    QString text = QStringLiteral("Search cut short for question %1: \"%2\"")
                       .arg(firstCutShort->Number)
                       .arg(firstCutShort->Question);
    if (cutShort > 1)
      text += QStringLiteral(" and %1").arg(CountOf(cutShort - 1, "other", "others"));
    cutShortNote_.setText(text);
    cutShortNote_.show();
  }
  if (warnings == 0) {
    warningCount_.hide();
  } else {
    warningCount_.setText(CountOf(warnings, "warning", "warnings"));
    warningCount_.show();
  }
  // The notes are up to date by now. Building the rows needs a walk over the markers, so it waits
  // until the panel is shown.
  if (panel_.isHidden()) return;
  const std::vector<int> lines = Lines();
  QStringList rows;
  rows.reserve(static_cast<qsizetype>(problems_.size()));
  for (std::size_t i = 0; i < problems_.size(); ++i) {
    const Problem& problem = problems_[i];
    // The last two values go in with one call, so a "%1" inside a problem's text is not taken for
    // a placeholder.
    rows.append(QStringLiteral("Line %1: %2%3.")
                    .arg(lines[i] + 1)
                    .arg(problem.CutShort ? QString() : QStringLiteral("warning: "), problem.Text));
  }
  panel_.ShowRows(rows, QStringLiteral("No problems in the last run."));
}

// Compares current lines, not those where the problems were found, so it stays right after edits.
// A problem exactly at the caret counts as neither before nor after it, which lets repeated steps
// move on.
void RunMarks::GoTo(int step) {
  if (problems_.empty()) {
    emit Status(QStringLiteral("No problems in the last run."));
    return;
  }
  const std::vector<int> lines = Lines();
  int caretLine = 0;
  int caretIndex = 0;
  editor_.getCursorPosition(&caretLine, &caretIndex);
  const auto count = static_cast<int>(lines.size());
  int chosen = step > 0 ? 0 : count - 1;
  // By place in the text: a problem further along the caret's own line is the next one.
  const auto after = [&](int i) {
    return lines[i] != caretLine ? lines[i] > caretLine : problems_[i].Column > caretIndex;
  };
  const auto before = [&](int i) {
    return lines[i] != caretLine ? lines[i] < caretLine : problems_[i].Column < caretIndex;
  };
  if (step > 0) {
    for (int i = 0; i < count; ++i) {
      if (after(i)) {
        chosen = i;
        break;
      }
    }
  } else {
    // Searched from the end, so the first hit is the nearest problem before the caret.
    for (int i = count - 1; i >= 0; --i) {
      if (before(i)) {
        chosen = i;
        break;
      }
    }
  }
  editor_.setCursorPosition(lines[chosen], problems_[chosen].Column);
  editor_.ensureLineVisible(lines[chosen]);
  // Comes before the selection, since a hidden panel may not have its current rows yet.
  emit PanelWanted();
  panel_.SelectRow(chosen);
  emit Status(QStringLiteral("Problem %1 of %2: line %3.")
                  .arg(chosen + 1)
                  .arg(count)
                  .arg(lines[chosen] + 1));
  editor_.setFocus();
}

// Clears the squiggles of the whole text but only adds to problems_: problems from an earlier call
// leave the list through Drop or DropStaleProblems.
void RunMarks::MarkWarnings(std::vector<DocumentWarning> warnings) {
  const long length = editor_.SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
  // Clearing and filling work on the current indicator, so it must be chosen before either.
  editor_.SendScintilla(QsciScintillaBase::SCI_SETINDICATORCURRENT,
                        static_cast<unsigned long>(kWarningIndicator));
  editor_.SendScintilla(QsciScintillaBase::SCI_INDICATORCLEARRANGE, 0UL, length);
  warningList_ = std::move(warnings);
  const int lines = editor_.lines();
  for (std::size_t i = 0; i < warningList_.size(); ++i) {
    const DocumentWarning& warning = warningList_[i];
    if (warning.Line < 1 || warning.Line > lines) continue;
    // Columns count characters, as the editor's relative positions do.
    const long lineStart = editor_.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE,
                                                 static_cast<unsigned long>(warning.Line - 1));
    const long lineEnd = editor_.SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION,
                                               static_cast<unsigned long>(warning.Line - 1));
    // Turns a column counted from 1 into a byte position, at most the line's end. Column 5 is four
    // characters after the line's start, however many bytes they take. The editor answers 0 when
    // the step leaves the document, which also becomes the line's end.
    const auto at = [&](int column) {
      if (column <= 1) return lineStart;
      const long position = editor_.SendScintilla(QsciScintillaBase::SCI_POSITIONRELATIVE,
                                                  static_cast<unsigned long>(lineStart),
                                                  static_cast<long>(column - 1));
      return position <= 0 ? lineEnd : std::min(position, lineEnd);
    };
    const long start = at(warning.Column);
    const long end = at(warning.EndColumn);
    // The end is exclusive: columns 3 to 7 cover four characters. A warning with an empty range
    // gets neither a squiggle nor a problem.
    if (end <= start) continue;
    // Counted from 1, because 0 stands for no squiggle. A skipped warning still uses up its
    // number, so value less one remains its index in warningList_.
    editor_.SendScintilla(QsciScintillaBase::SCI_SETINDICATORVALUE,
                          static_cast<unsigned long>(i + 1));
    editor_.SendScintilla(QsciScintillaBase::SCI_INDICATORFILLRANGE,
                          static_cast<unsigned long>(start), end - start);
    Problem problem;
    problem.Squiggle = static_cast<int>(i + 1);
    problem.Text = FromUtf8(warning.Message);
    AddProblem(std::move(problem), warning.Line - 1, std::max(0, warning.Column - 1));
  }
  Show();
}

// Goes from one stretch of equal value to the next instead of byte by byte. On a line at positions
// 20 to 40 with the squiggle at 28 to 35, it looks at 20, jumps to 28 and finds the value. Another
// warning's squiggle does not count.
bool RunMarks::HasSquiggle(int line, int value) const {
  const long start = editor_.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE,
                                           static_cast<unsigned long>(line));
  const long end = editor_.SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION,
                                         static_cast<unsigned long>(line));
  for (long position = start; position >= 0 && position < end;) {
    if (editor_.SendScintilla(QsciScintillaBase::SCI_INDICATORVALUEAT,
                              static_cast<unsigned long>(kWarningIndicator), position) == value) {
      return true;
    }
    const long next =
        editor_.SendScintilla(QsciScintillaBase::SCI_INDICATOREND,
                              static_cast<unsigned long>(kWarningIndicator), position);
    // Without an advance the loop would not end, as on a text where the indicator marks nothing.
    if (next <= position) break;
    position = next;
  }
  return false;
}

}  // namespace mirvak
