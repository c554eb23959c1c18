// The marks a run leaves on the editor's text: a squiggle under each sentence the document check
// warns about, a symbol and a tinted line on each answer whose search was cut short, and the list
// of both (the problems) in the Problems panel and the notes in the status bar.
//
// Each problem carries an invisible marker that moves with its line, so the list names the lines
// as they are now. A problem goes with its text: an edit that takes away or changes a cut-short
// answer's line (an undo of the run), or removes a warning's squiggle, drops it with its marks.
// The editor tells of an edit before it makes it (see EditorAccessibility.h), so such an edit has
// the problems looked at once it is done.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <vector>

#include "document/DocumentCheck.h"
#include "document/RunCommand.h"

class QToolButton;
class QsciScintilla;

namespace mirvak {

class ProblemsPanel;

class RunMarks : public QObject {
  Q_OBJECT

 public:
  // Marks `editor`, lists the problems in `panel`, and counts them in the two status bar notes.
  RunMarks(QsciScintilla& editor, ProblemsPanel& panel, QToolButton& cutShortNote,
           QToolButton& warningCount);

  // Marks the answers of `outcomes` (on the editor's lines after the run) that were cut short.
  void MarkCutShort(const std::vector<QuestionOutcome>& outcomes);
  // Puts a squiggle under each warning's sentence, in place of the last ones.
  void MarkWarnings(std::vector<DocumentWarning> warnings);
  // Drops the problems (only the cut-short answers, with `cutShortOnly`) and their marks.
  void Drop(bool cutShortOnly);
  // What the marks at `position` (on `line`) say, for the editor's tooltip.
  QStringList TipsAt(long position, long line) const;
  // Puts the caret on the next problem after it (`step` 1) or the one before (`step` -1), around
  // the end of the document, and selects it in the panel.
  void GoTo(int step);
  // Brings the panel and the status bar's notes up to date.
  void Show();

 signals:
  // A message for the status bar.
  void Status(const QString& text);
  // The problems should be seen: the panel is to be shown.
  void PanelWanted();

 private:
  struct Problem {
    int Handle = -1;         // its kProblemLine marker
    std::vector<int> Marks;  // the markers drawn for it
    int Line = 0;            // 0-based, when it was found; the order of the problems
    int Column = 0;          // 0-based, in characters
    QByteArray LineText;     // its line when it was found
    int Squiggle = 0;        // a warning: the value of its squiggle
    QString Text;
    // A cut-short answer: its question's number and text, and the sentence of its tooltip.
    bool CutShort = false;
    int Number = 0;
    QString Question;
    QString Tip;
  };

  void AddProblem(Problem problem, int line, int column);
  void DropStaleProblems();
  // The line of each problem, in order.
  std::vector<int> Lines() const;
  QByteArray LineText(int line) const;
  // Whether a squiggle of `value` lies on `line`.
  bool HasSquiggle(int line, int value) const;

  QsciScintilla& editor_;
  ProblemsPanel& panel_;
  QToolButton& cutShortNote_;
  QToolButton& warningCount_;
  std::vector<Problem> problems_;
  bool staleCheckPending_ = false;
  // The last run's warnings, by the value of their squiggle less one.
  std::vector<DocumentWarning> warningList_;
};

}  // namespace mirvak
