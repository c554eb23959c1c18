/*
 * Colours the text as a run would cut it, whole lines at a time. styleText widens the editor's
 * range to full lines and hands each to StyleLine with the state the line before it ended in;
 * StyleLine fills one style byte per text byte and returns the state to store for the next line.
 * That stored state lets styling restart in the middle of the document, and its value is also the
 * number that ties an answer line to the cut-short list. SetCutShortAnswers swaps that list and
 * moves the editor's styled end back to the marker.
 */
#include "app/MirvakLexer.h"

#include <Qsci/qsciscintilla.h>

#include <QColor>
#include <QFont>
#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <optional>

#include "base/FoldCase.h"
#include "base/LineBreaks.h"
#include "document/LineList.h"
#include "document/RunCommand.h"
#include "engine/Syntax.h"

namespace mirvak {

namespace {

// A line's state at its end: kAboveMarker, or 1 + the number of answers from the marker to it.
constexpr int kAboveMarker = 0;

constexpr std::string_view kVerdictSeparator = " - ";

// Styles the words of one sentence, [begin, end) of `line`, the delimiter excluded, cut into words
// as the reader cuts it.
void StyleSentence(std::string_view line, std::size_t begin, std::size_t end, bool question,
                   std::vector<char>& styles) {
  bool firstContentWord = !question;
  ForEachWord(line.substr(begin, end - begin), [&](std::string_view word) {
    const bool link = IsLinkWordAsRead(word);
    MirvakLexer::Style style = MirvakLexer::Default;
    if (question) {
      style = link ? MirvakLexer::QuestionLinkWord : MirvakLexer::Question;
    } else if (link) {
      style = MirvakLexer::LinkWord;
    } else if (firstContentWord) {
      // Link words ahead of it do not use up the flag, so the first word that is not a link word
      // gets this style wherever it stands.
      style = MirvakLexer::FirstWord;
      firstContentWord = false;
    }
    // The word is a view into `line`, so the distance between the pointers is its index in
    // `styles`. Blanks between words keep the Default that StyleLine filled in.
    const auto first = word.data() - line.data();
    std::fill(styles.begin() + first,
              styles.begin() + first + static_cast<std::ptrdiff_t>(word.size()),
              static_cast<char>(style));
  });
}

// `cutShort` matters for a maybe alone: the other two verdicts return before it is looked at.
MirvakLexer::Style VerdictStyle(Verdict verdict, bool cutShort) {
  switch (verdict) {
    case Verdict::Yes:
      return MirvakLexer::VerdictYes;
    case Verdict::Sometimes:
      return MirvakLexer::VerdictSometimes;
    case Verdict::Maybe:
      break;
  }
  return cutShort ? MirvakLexer::VerdictCutShort : MirvakLexer::VerdictMaybe;
}

}  // namespace

MirvakLexer::MirvakLexer(QObject* parent) : QsciLexerCustom(parent) {}

const char* MirvakLexer::language() const { return "Mirvak"; }

QString MirvakLexer::description(int style) const {
  switch (style) {
    case Default:
      return QStringLiteral("Content word");
    case LinkWord:
      return QStringLiteral("Link word");
    case FirstWord:
      return QStringLiteral("First word of a statement");
    case Question:
      return QStringLiteral("Question");
    case QuestionLinkWord:
      return QStringLiteral("Link word of a question");
    case SentenceEnd:
      return QStringLiteral("End of a sentence");
    case Marker:
      return QStringLiteral("Answers marker");
    case Answer:
      return QStringLiteral("Answer");
    case VerdictYes:
      return QStringLiteral("Answer yes");
    case VerdictSometimes:
      return QStringLiteral("Answer sometimes");
    case VerdictMaybe:
      return QStringLiteral("Answer maybe");
    case VerdictCutShort:
      return QStringLiteral("Answer maybe, search cut short");
    // An empty description tells QScintilla that there is no such style.
    default:
      return {};
  }
}

QColor MirvakLexer::defaultColor(int style) const {
  switch (style) {
    case LinkWord:
      return QColor(0x8c, 0x8c, 0x8c);
    case Question:
      return QColor(0x1f, 0x4f, 0xa8);
    case QuestionLinkWord:
      return QColor(0x86, 0x9e, 0xcc);
    case SentenceEnd:
      return QColor(0xb3, 0x40, 0x00);
    case Marker:
      return QColor(0x3d, 0x4f, 0x66);
    case Answer:
      return QColor(0x33, 0x3d, 0x4a);
    case VerdictYes:
      return QColor(0x1a, 0x7f, 0x37);
    case VerdictSometimes:
      return QColor(0x9a, 0x5c, 0x00);
    case VerdictMaybe:
      return QColor(0x5e, 0x5e, 0x7a);
    case VerdictCutShort:
      return QColor(0xc4, 0x1e, 0x2a);
    // Default and FirstWord share this colour; the first word stands out by its bold font.
    default:
      return QColor(0x1a, 0x1a, 0x1a);
  }
}

// The range test here and in defaultEolFill leans on the enum's order: a new style for the lines
// above the marker has to stand before Marker, or it is tinted too.
QColor MirvakLexer::defaultPaper(int style) const {
  // The answers region is tinted, so it is plain that a run replaces it.
  if (style >= Marker && style < StyleCount) return QColor(0xdf, 0xe8, 0xf3);
  return QsciLexerCustom::defaultPaper(style);
}

QFont MirvakLexer::defaultFont(int style) const {
  QFont font = QsciLexerCustom::defaultFont(style);
  switch (style) {
    case FirstWord:
    case SentenceEnd:
    case Marker:
    case VerdictYes:
    case VerdictSometimes:
    case VerdictMaybe:
    case VerdictCutShort:
      font.setBold(true);
      break;
    default:
      font.setBold(false);
      break;
  }
  return font;
}

bool MirvakLexer::defaultEolFill(int style) const { return style >= Marker && style < StyleCount; }

// Expects `styles` to be as long as `line`, its break included, and writes all of it. The marker
// turns state 0 into 1, an answer line adds 1, and any other line below the marker passes its
// state on, so it takes no answer number.
int MirvakLexer::StyleLine(std::string_view line, int state, std::vector<char>& styles) const {
  const std::string_view text = line.substr(0, line.size() - FinalLineBreakLength(line));

  if (state == kAboveMarker) {
    if (IsAnswersMarker(text)) {
      std::fill(styles.begin(), styles.end(), static_cast<char>(Marker));
      return kAboveMarker + 1;
    }
    std::fill(styles.begin(), styles.end(), static_cast<char>(Default));
    // A sentence ends at its delimiter or at the line's end, whose break is a delimiter to the
    // reader: none reaches into the next line.
    std::size_t begin = 0;
    // With "a b. c?" the first sentence is "a b.", its delimiter at 3, and the next begins at 4; "
    // c?" then has its delimiter at 6 and is a question. Without a delimiter, `delimiter` is one
    // past the sentence's last byte, so no byte is marked as its end.
    while (begin < text.size()) {
      const std::string_view sentence = SentenceAt(text, begin);
      const bool delimited = IsDelimiter(sentence.back());
      const std::size_t delimiter = begin + sentence.size() - (delimited ? 1 : 0);
      const bool question = delimited && sentence.back() == '?';
      StyleSentence(text, begin, delimiter, question, styles);
      if (delimited) styles[delimiter] = static_cast<char>(SentenceEnd);
      begin = delimiter + 1;
    }
    return kAboveMarker;
  }

  std::fill(styles.begin(), styles.end(), static_cast<char>(Answer));
  const std::optional<AnswerLineParts> answer = ReadAnswerLine(text);
  if (!answer) return state;
  const int number = state;  // answers above this line, plus one
  // The first answer line comes in with state 1 and is answer 1, as the list counts. The search
  // needs the order that SetCutShortAnswers gives the list.
  const bool cutShort = std::binary_search(cutShort_.begin(), cutShort_.end(), number);
  const Style verdict = VerdictStyle(answer->Answer, cutShort);
  // Stops at the end of the text, so the line break keeps the Answer style.
  std::fill(styles.begin() + static_cast<std::ptrdiff_t>(answer->VerdictStart),
            styles.begin() + static_cast<std::ptrdiff_t>(text.size()), static_cast<char>(verdict));
  return state + 1;
}

void MirvakLexer::styleText(int start, int end) {
  QsciScintilla* scintilla = editor();
  if (scintilla == nullptr || end <= start) return;
  const long firstLine = scintilla->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, start);
  // `end` is exclusive: when it is the start of a line, that line is not part of the range.
  const long lastLine = scintilla->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, end - 1);
  const long lineCount = scintilla->SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT);
  const long textLength = scintilla->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);

  // The line before the range must have its state stored already; the first line of the document
  // has none before it and starts above the marker.
  int state = firstLine > 0 ? static_cast<int>(scintilla->SendScintilla(
                                  QsciScintillaBase::SCI_GETLINESTATE, firstLine - 1))
                            : kAboveMarker;
  const long rangeStart =
      scintilla->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, firstLine);
  const long rangeEnd =
      lastLine + 1 < lineCount
          ? scintilla->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, lastLine + 1)
          : textLength;
  // The range is read in place; the editor moves its gap out of it once.
  const auto* text = reinterpret_cast<const char*>(static_cast<std::intptr_t>(
      scintilla->SendScintilla(QsciScintillaBase::SCI_GETRANGEPOINTER,
                               static_cast<unsigned long>(rangeStart), rangeEnd - rangeStart)));
  if (text == nullptr) return;

  // Sets where styling begins; each SCI_SETSTYLINGEX below goes on from where the last one
  // stopped, so the lines must be sent in order and without gaps.
  startStyling(static_cast<int>(rangeStart));
  std::vector<char> styles;
  long lineStart = rangeStart;
  for (long line = firstLine; line <= lastLine; ++line) {
    const long lineEnd =
        line + 1 < lineCount
            ? scintilla->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line + 1)
            : textLength;
    const std::string_view bytes(text + (lineStart - rangeStart),
                                 static_cast<std::size_t>(lineEnd - lineStart));
    styles.resize(bytes.size());
    state = StyleLine(bytes, state, styles);
    // An empty last line has no bytes to style, but its state is still stored below.
    if (!styles.empty()) {
      scintilla->SendScintilla(QsciScintillaBase::SCI_SETSTYLINGEX,
                               static_cast<unsigned long>(styles.size()),
                               static_cast<const char*>(styles.data()));
    }
    scintilla->SendScintilla(QsciScintillaBase::SCI_SETLINESTATE, line, static_cast<long>(state));
    lineStart = lineEnd;
  }
}

void MirvakLexer::SetCutShortAnswers(std::vector<int> numbers) {
  std::sort(numbers.begin(), numbers.end());
  // Compared after sorting, so the same numbers in another order cause no restyling.
  if (numbers == cutShort_) return;
  // Stored before the editor is looked for, so a lexer that has no editor yet uses the numbers
  // once it styles.
  cutShort_ = std::move(numbers);
  QsciScintilla* scintilla = editor();
  if (scintilla == nullptr) return;
  // Everything from the first line in the answers region is styled again when it is next shown.
  const long lineCount = scintilla->SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT);
  const long endStyled = scintilla->SendScintilla(QsciScintillaBase::SCI_GETENDSTYLED);
  // The search ends with the line that holds the end of styling, as states further down may not
  // match the text yet.
  const long styledLines = std::min(
      lineCount, scintilla->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, endStyled) + 1);
  // A styled line's state is kAboveMarker down to the marker's line and never again below it, so
  // the first line of the region is found by halving, not by visiting every line of a large
  // document.
  long low = 0;
  long high = styledLines;
  while (low < high) {
    const long middle = low + (high - low) / 2;
    if (scintilla->SendScintilla(QsciScintillaBase::SCI_GETLINESTATE, middle) == kAboveMarker) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  // No line searched is in the answers region; lines styled later read the new numbers anyway.
  if (low == styledLines) return;
  // Nothing is styled here: this only moves the styled end back to the marker's line, and the
  // repaint asked for below brings the editor to call styleText from there.
  startStyling(
      static_cast<int>(scintilla->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, low)));
  scintilla->viewport()->update();
}

}  // namespace mirvak
