// The highlighter for this language: it shows what a run will read.
//
// Above the answers marker every line is cut into sentences at "." and "?" (and the line's end),
// and each sentence into words exactly as the reader cuts it: link words are dimmed, the first
// content word of a statement (the word the statement rewrites) is bold, a question is drawn in its
// own colour up to its "?", and the "." or "?" that ends a sentence is marked. Nothing is a
// comment: apostrophes, parentheses and braces are ordinary characters of a word. From the first
// line that is the marker (compared without regard to case) on, everything stands on a tinted
// background, because a run replaces it; an answer line's verdict is coloured by its word, and a
// "maybe" whose search was cut short has a colour of its own.
//
// Styling is asked for by the editor one range of whole lines at a time, as they come into view or
// change. Each line's state at its end (above the marker, or how many answers stand above it) is
// kept in the editor's line state, so a range is styled from the line before it alone.
#pragma once

#include <Qsci/qscilexercustom.h>

#include <string_view>
#include <vector>

namespace mirvak {

class MirvakLexer : public QsciLexerCustom {
  Q_OBJECT

 public:
  enum Style {
    Default = 0,       // content words and blanks
    LinkWord,          // a link word of a statement
    FirstWord,         // a statement's first content word
    Question,          // a content word of a question
    QuestionLinkWord,  // a link word of a question
    SentenceEnd,       // the "." or "?" that ends a sentence
    Marker,            // the answers marker line
    Answer,            // the text of the answers region
    VerdictYes,
    VerdictSometimes,
    VerdictMaybe,
    VerdictCutShort,  // "maybe" from a search that met its bound
    StyleCount
  };

  explicit MirvakLexer(QObject* parent = nullptr);

  const char* language() const override;
  QString description(int style) const override;
  QColor defaultColor(int style) const override;
  QColor defaultPaper(int style) const override;
  QFont defaultFont(int style) const override;
  bool defaultEolFill(int style) const override;

  void styleText(int start, int end) override;

  // The answers (1-based, in the order they stand below the marker) whose search was cut short.
  // Restyles the answers region.
  void SetCutShortAnswers(std::vector<int> numbers);

 private:
  int StyleLine(std::string_view line, int state, std::vector<char>& styles) const;

  std::vector<int> cutShort_;  // sorted
};

}  // namespace mirvak
