/*
 * Searches the editor for the bar's text, marks the matches and replaces them. The editor's
 * selection serves as the current match: Find starts from it and moves it, and Replace acts on it.
 * Each search with text runs twice, once through findFirst to select a match and once through
 * MarkMatches to highlight them all and list their starts, from which the "2 of 5" note is worked
 * out. Buttons and the keys caught by eventFilter lead to the same methods.
 */
#include "app/FindBar.h"

#include <Qsci/qsciscintilla.h>

#include <QCheckBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <algorithm>

#include "app/EditorMarks.h"

namespace mirvak {

FindBar::FindBar(QsciScintilla& editor, QWidget* parent)
    : QWidget(parent),
      editor_(editor),
      find_(new QLineEdit(this)),
      replacement_(new QLineEdit(this)),
      matchCase_(new QCheckBox(QStringLiteral("Match &case"), this)),
      wholeWord_(new QCheckBox(QStringLiteral("&Whole word"), this)),
      replaceRow_(new QWidget(this)),
      note_(new QLabel(this)) {
  setObjectName(QStringLiteral("FindBar"));
  find_->setObjectName(QStringLiteral("FindText"));
  find_->setPlaceholderText(QStringLiteral("Find"));
  find_->setClearButtonEnabled(true);
  replacement_->setObjectName(QStringLiteral("ReplacementText"));
  replacement_->setPlaceholderText(QStringLiteral("Replace with"));

  auto* next = new QPushButton(QStringLiteral("&Next"), this);
  next->setToolTip(QStringLiteral("Find the next match (Enter, F3)"));
  auto* previous = new QPushButton(QStringLiteral("&Previous"), this);
  previous->setToolTip(QStringLiteral("Find the previous match (Shift+Enter, Shift+F3)"));
  auto* close = new QToolButton(this);
  close->setObjectName(QStringLiteral("CloseFindBar"));
  close->setText(QStringLiteral("\u2715"));
  close->setAutoRaise(true);
  close->setToolTip(QStringLiteral("Close the find bar (Escape)"));
  auto* replace = new QPushButton(QStringLiteral("Rep&lace"), replaceRow_);
  replace->setToolTip(QStringLiteral("Replace this match and find the next"));
  auto* replaceAll = new QPushButton(QStringLiteral("Replace &All"), replaceRow_);
  replaceAll->setToolTip(QStringLiteral("Replace every match in the document"));
  // An auto-default button in a dialog would answer Enter itself; here Enter belongs to the text
  // fields.
  for (QPushButton* button : {next, previous, replace, replaceAll}) button->setAutoDefault(false);

  auto* layout = new QGridLayout(this);
  layout->setContentsMargins(4, 2, 4, 2);
  layout->setVerticalSpacing(2);
  layout->addWidget(find_, 0, 0);
  layout->addWidget(next, 0, 1);
  layout->addWidget(previous, 0, 2);
  layout->addWidget(matchCase_, 0, 3);
  layout->addWidget(wholeWord_, 0, 4);
  layout->addWidget(note_, 0, 5);
  layout->addWidget(close, 0, 6);
  layout->setColumnStretch(5, 1);
  auto* replaceLayout = new QHBoxLayout(replaceRow_);
  replaceLayout->setContentsMargins(0, 0, 0, 0);
  replaceLayout->addWidget(replacement_, 1);
  replaceLayout->addWidget(replace);
  replaceLayout->addWidget(replaceAll);
  layout->addWidget(replaceRow_, 1, 0, 1, 3);

  connect(next, &QPushButton::clicked, this, [this] { FindNext(); });
  connect(previous, &QPushButton::clicked, this, [this] { FindPrevious(); });
  connect(close, &QToolButton::clicked, this, &FindBar::Close);
  connect(replace, &QPushButton::clicked, this, [this] { Replace(); });
  connect(replaceAll, &QPushButton::clicked, this, [this] { ReplaceAll(); });
  // Marks and note describe the last search, so they go as soon as the text is edited. The signal
  // comes from the user's typing and not from setText, which is why Open clears the note itself.
  connect(find_, &QLineEdit::textEdited, this, [this] {
    SetNote({});
    ClearMarks();
  });
  // The filter sees Enter and Escape before the fields handle them.
  find_->installEventFilter(this);
  replacement_->installEventFilter(this);
  editor_.SendScintilla(QsciScintillaBase::SCI_INDICSETSTYLE,
                        static_cast<unsigned long>(kFindIndicator),
                        static_cast<long>(QsciScintillaBase::INDIC_ROUNDBOX));
  editor_.SendScintilla(QsciScintillaBase::SCI_INDICSETFORE,
                        static_cast<unsigned long>(kFindIndicator),
                        palette().color(QPalette::Highlight));
  // Drawn under the text, so the box does not cover the characters.
  editor_.SendScintilla(QsciScintillaBase::SCI_INDICSETUNDER,
                        static_cast<unsigned long>(kFindIndicator), 1L);
  hide();
}

void FindBar::Open(bool replacing) {
  const QString selected = editor_.selectedText();
  // The field holds a single line, so a selection across lines is not taken over and the earlier
  // search text stays.
  if (!selected.isEmpty() && !selected.contains(QLatin1Char('\n')) &&
      !selected.contains(QLatin1Char('\r'))) {
    find_->setText(selected);
  }
  replaceRow_->setVisible(replacing);
  SetNote({});
  show();
  find_->setFocus();
  find_->selectAll();
}

void FindBar::Close() {
  ClearMarks();
  hide();
  editor_.setFocus();
}

QString FindBar::Note() const { return note_->text(); }

void FindBar::SetNote(const QString& note) { note_->setText(note); }

// Selects the next or previous match, wrapping at the document's ends, and returns whether there
// was one. Empty text finds nothing and clears the note.
bool FindBar::Find(bool forward) {
  const QString text = find_->text();
  if (text.isEmpty()) {
    SetNote({});
    return false;
  }
  int line = 0;
  int index = 0;
  if (editor_.hasSelectedText()) {
    int fromLine = 0;
    int fromIndex = 0;
    int toLine = 0;
    int toIndex = 0;
    editor_.getSelection(&fromLine, &fromIndex, &toLine, &toIndex);
    // Starting beyond the selection keeps the current match from being found again. With columns 5
    // to 8 of a line selected, a forward search starts at 8 and a backward one at 5.
    line = forward ? toLine : fromLine;
    index = forward ? toIndex : fromIndex;
  } else {
    editor_.getCursorPosition(&line, &index);
  }
  // The text is taken literally and not as a regular expression. The last argument unfolds the
  // text where the match lies.
  const bool found = editor_.findFirst(text, false, matchCase_->isChecked(),
                                       wholeWord_->isChecked(), true, forward, line, index, true);
  // Marking moves the search target but not the selection, so the selection read below is still
  // the match that findFirst made.
  const std::vector<long> matches = MarkMatches();
  if (!found || matches.empty()) {
    SetNote(QStringLiteral("Not found"));
    return found;
  }
  const long start = editor_.SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART);
  // The starts are in ascending order, as the binary search needs. With matches at 10, 40 and 90
  // and the selection at 40, the offset is 1 and the note reads "2 of 3".
  const auto at = std::lower_bound(matches.begin(), matches.end(), start);
  SetNote(QStringLiteral("%1 of %2").arg(at - matches.begin() + 1).arg(matches.size()));
  return found;
}

// Returns the start of each match as a byte position, in document order, after replacing the old
// marks with new ones. It is empty when there is no text to find.
std::vector<long> FindBar::MarkMatches() {
  ClearMarks();
  std::vector<long> starts;
  const QByteArray text = find_->text().toUtf8();
  if (text.isEmpty()) return starts;
  const long length = editor_.SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
  unsigned long flags = 0;
  if (matchCase_->isChecked()) flags |= QsciScintillaBase::SCFIND_MATCHCASE;
  if (wholeWord_->isChecked()) flags |= QsciScintillaBase::SCFIND_WHOLEWORD;
  editor_.SendScintilla(QsciScintillaBase::SCI_SETSEARCHFLAGS, flags);
  // INDICATORFILLRANGE draws with whichever indicator is current, so this must come before the
  // loop.
  editor_.SendScintilla(QsciScintillaBase::SCI_SETINDICATORCURRENT,
                        static_cast<unsigned long>(kFindIndicator));
  long from = 0;
  while (from < length) {
    // A successful search shrinks the target to the match, so the target is set again each round
    // to reach from the last match to the document's end. Matches do not overlap: "aa" in "aaaa"
    // is found at 0 and at 2.
    editor_.SendScintilla(QsciScintillaBase::SCI_SETTARGETRANGE, static_cast<unsigned long>(from),
                          length);
    const long found =
        editor_.SendScintilla(QsciScintillaBase::SCI_SEARCHINTARGET,
                              static_cast<unsigned long>(text.size()), text.constData());
    if (found < 0) break;
    const long end = editor_.SendScintilla(QsciScintillaBase::SCI_GETTARGETEND);
    starts.push_back(found);
    editor_.SendScintilla(QsciScintillaBase::SCI_INDICATORFILLRANGE,
                          static_cast<unsigned long>(found), end - found);
    // A match never ends where it starts, so the search always moves on.
    from = std::max(end, found + 1);
  }
  return starts;
}

void FindBar::ClearMarks() {
  // Clearing works on the current indicator; without this line it could wipe the marks of another
  // feature, such as the warning squiggles.
  editor_.SendScintilla(QsciScintillaBase::SCI_SETINDICATORCURRENT,
                        static_cast<unsigned long>(kFindIndicator));
  editor_.SendScintilla(QsciScintillaBase::SCI_INDICATORCLEARRANGE, 0UL,
                        editor_.SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
}

bool FindBar::FindNext() { return Find(true); }

bool FindBar::FindPrevious() { return Find(false); }

// Compares text alone, so a selection made by hand counts as a match too. The case box decides
// here as it does in the search.
bool FindBar::SelectionMatches() const {
  const QString selected = editor_.selectedText();
  if (selected.isEmpty()) return false;
  return selected.compare(find_->text(),
                          matchCase_->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0;
}

bool FindBar::Replace() {
  // The selected match is replaced; without one, the first press only finds the next match.
  if (SelectionMatches()) editor_.replaceSelectedText(replacement_->text());
  // The caret stands after the inserted text, so the search goes on behind it. The result tells
  // whether another match was found, not whether one was replaced.
  return FindNext();
}

int FindBar::ReplaceAll() {
  const QString text = find_->text();
  if (text.isEmpty()) return 0;
  int count = 0;
  // Groups the replacements, so that one undo takes them all back.
  editor_.beginUndoAction();
  // One pass from the document's start without wrapping. With wrapping, replacing "a" by "aa"
  // would keep finding its own output and never end.
  bool found = editor_.findFirst(text, false, matchCase_->isChecked(), wholeWord_->isChecked(),
                                 false, true, 0, 0, false);
  while (found) {
    editor_.replace(replacement_->text());
    ++count;
    // Goes on after the replacement just made, with the options given to findFirst.
    found = editor_.findNext();
  }
  editor_.endUndoAction();
  SetNote(count == 0 ? QStringLiteral("Not found") : QStringLiteral("Replaced %1").arg(count));
  return count;
}

// Handles key presses of both text fields; returning true keeps the key from the field and from
// the window around it.
bool FindBar::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const auto& key = static_cast<const QKeyEvent&>(*event);
    if (key.key() == Qt::Key_Escape) {
      Close();
      return true;
    }
    if (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) {
      // Enter replaces when pressed in the replacement field, with or without Shift; only in the
      // search field does Shift turn the direction.
      if (watched == replacement_) {
        Replace();
      } else if (key.modifiers() & Qt::ShiftModifier) {
        FindPrevious();
      } else {
        FindNext();
      }
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace mirvak
