// The find bar under the editor: a text to find, Next and Previous, Match case and Whole word, and
// for Replace… a second row with the replacement, Replace and Replace All.
//
// A search goes from the selection (forwards from its end, backwards from its start) and wraps
// around the document; the match found is selected and scrolled into view, every match is marked
// while the bar is open, and the bar says which of them the found one is ("2 of 5"). Enter in the
// text looks for the next match, Shift+Enter for the previous one, Escape closes the bar and gives
// the keyboard back to the editor. Replace All is one undoable step.
#pragma once

#include <QWidget>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QsciScintilla;

namespace mirvak {

class FindBar : public QWidget {
  Q_OBJECT

 public:
  FindBar(QsciScintilla& editor, QWidget* parent);

  // Shows the bar (with the replace row when `replacing`) with the editor's selected text, if it
  // is on one line, as the text to find, and puts the keyboard in it.
  void Open(bool replacing);
  void Close();

  // Each returns false when there is no match.
  bool FindNext();
  bool FindPrevious();
  bool Replace();
  int ReplaceAll();

  QLineEdit* FindText() const { return find_; }
  QLineEdit* ReplacementText() const { return replacement_; }
  QCheckBox* MatchCase() const { return matchCase_; }
  QCheckBox* WholeWord() const { return wholeWord_; }
  // What the last search found: which match of how many ("2 of 5"), "Not found", or "".
  QString Note() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool Find(bool forward);
  bool SelectionMatches() const;
  // Marks every match of the text to find and returns their start positions, in order.
  std::vector<long> MarkMatches();
  void ClearMarks();
  void SetNote(const QString& note);

  QsciScintilla& editor_;
  QLineEdit* find_;
  QLineEdit* replacement_;
  QCheckBox* matchCase_;
  QCheckBox* wholeWord_;
  QWidget* replaceRow_;
  QLabel* note_;
};

}  // namespace mirvak
