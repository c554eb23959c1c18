#include "document/RunCommand.h"

#include <algorithm>
#include <cassert>
#include <functional>
#include <optional>

#include "base/LineBreaks.h"
#include "document/LineList.h"

namespace mirvak {

namespace {

// What the held form does with the text of a finished run (the user's lines and the marker line,
// taken from the list). It must put the text back into the list, changed or not.
using FinishRun = std::function<void(std::string& text, RunSummary& summary)>;

// Steps 1 to 3, with the answers handed to `sink`; `finish` then gets the text of a finished run.
// A run that stops or fails gives the text back unchanged.
RunSummary RunSteps(Reasoner& engine, TextLineList& lines, const AnswerSink& sink,
                    const RunControl* control, const FinishRun& finish) {
  const auto started = std::chrono::steady_clock::now();
  const MarkerPlace marker = PutAnswersMarker(lines);

  // The text is taken out of the list rather than copied, and goes back unchanged when the run
  // does not finish, so the lines then hold the user's lines and the marker.
  std::string text = lines.TakeText();
  const std::size_t userSize = text.size();
  RunSummary summary;
  summary.Marker = marker;
  try {
    if (!engine.Run(text, sink, control)) {
      lines.ReturnText(std::move(text));
      summary.Cancelled = true;
      summary.Elapsed = std::chrono::steady_clock::now() - started;
      return summary;
    }
    summary.Statements = engine.Facts.size();
    summary.Questions = engine.Questions.size();
    if (control != nullptr && control->Explanations != nullptr) {
      summary.Explanations = DescribeExplanations(engine, text, std::move(*control->Explanations));
    }
    finish(text, summary);
  } catch (...) {
    engine.Clear();  // nothing of it may view the text that goes back
    text.resize(std::min(text.size(), userSize));
    lines.ReturnText(std::move(text));
    throw;
  }
  summary.Elapsed = std::chrono::steady_clock::now() - started;
  return summary;
}

}  // namespace

bool IsAnswersMarker(std::string_view line) { return IsAnswersMarkerLine(line); }

int FindAnswersMarker(const TextLineList& lines) { return lines.FindLine(kAnswersMarker); }

MarkerPlace PutAnswersMarker(TextLineList& lines) {
  MarkerPlace place;
  const int marker = FindAnswersMarker(lines);
  if (marker >= 0) {
    for (int i = lines.Count() - 1; i >= marker; --i) lines.DeleteLine(i);
  }
  lines.AppendLine(kAnswersMarker);
  place.Line = lines.Count() - 1;
  place.Found = marker >= 0;
  return place;
}

std::size_t AnswersMarkerOffset(std::string_view text) {
  return std::min(FirstAnswersMarkerLine(text, 0, text.size()), text.size());
}

std::string TextARunReads(std::string_view text) {
  std::string held;
  const std::string_view runText = TextARunReads(text, AnswersMarkerOffset(text), held);
  return runText.data() == held.data() ? std::move(held) : std::string(runText);
}

std::string_view TextARunReads(std::string_view text, std::size_t markerOffset, std::string& held) {
  assert(markerOffset == AnswersMarkerOffset(text));
  // The lines are joined by CR LF already, so the lines above the marker are the bytes before it
  // as they stand (the load rule, TextLineList::FromFileText, would change none of them).
  assert(CountLineBreaks(text) * kCrLf.size() ==
         static_cast<std::size_t>(std::count(text.begin(), text.end(), '\r') +
                                  std::count(text.begin(), text.end(), '\n')));
  const std::size_t lineEnd = NextLineBreak(text, markerOffset);
  const std::string_view markerLine = text.substr(markerOffset, lineEnd - markerOffset);
  if (markerLine == kAnswersMarker) return text.substr(0, markerOffset + markerLine.size());
  // Steps 1 and 2 as PutAnswersMarker takes them: the marker line and all below it go, and the
  // marker comes after the last line that stays, if any.
  const bool found = markerOffset < text.size();
  held.clear();
  held.reserve(markerOffset + kCrLf.size() + kAnswersMarker.size());
  held.append(text.substr(0, markerOffset));
  if (!found && !text.empty()) held.append(kCrLf);
  held.append(kAnswersMarker);
  return held;
}

RunSummary RunCommand(Reasoner& engine, TextLineList& lines, const AnswerSink& sink,
                      const RunControl* control) {
  return RunSteps(engine, lines, sink, control, [&lines](std::string& text, RunSummary&) {
    // The list takes the very buffer back, so the question texts that view it stay valid.
    [[maybe_unused]] const char* const held = text.data();
    lines.ReturnText(std::move(text));
    assert(lines.Text().data() == held);
  });
}

void AppendAnswerLines(Reasoner& engine, std::span<const QuestionAnswer> answers,
                       TextLineList& lines, std::vector<QuestionOutcome>* outcomes) {
  // The outcomes view the question texts, which must outlive the text that is about to change.
  engine.HoldQuestionTexts();
  if (outcomes != nullptr)
    OutcomeReader(engine, lines.Text(), answers).Next(answers.size(), *outcomes);
  if (answers.empty()) return;
  // The answer lines go after the text itself, so they are never held twice: each after a break,
  // which the writer puts after each line instead.
  std::string text = lines.TakeText();
  std::size_t size = text.size();
  for (std::size_t q = 0; q < answers.size(); ++q) {
    size += AnswerLineLength(engine.QuestionTexts[q].Text, answers[q].Verdict) + 1;
  }
  text.reserve(size);
  text += kCrLf;
  WriteAnswerLines(engine, answers, kCrLf, TextEncoding::Utf8, [&text](std::string_view piece) {
    text += piece;
    return true;
  });
  text.resize(text.size() - kCrLf.size());
  lines.GiveText(std::move(text));
}

RunSummary RunCommand(Reasoner& engine, TextLineList& lines, const RunControl* control) {
  std::vector<QuestionAnswer> answers;
  const AnswerSink keep = [&answers](std::span<const QuestionAnswer> chunk) {
    answers.insert(answers.end(), chunk.begin(), chunk.end());
  };
  return RunSteps(engine, lines, keep, control, [&](std::string& text, RunSummary& summary) {
    lines.ReturnText(std::move(text));
    AppendAnswerLines(engine, answers, lines, &summary.Outcomes);
  });
}

OutcomeReader::OutcomeReader(const Reasoner& engine, std::string_view userText,
                             std::span<const QuestionAnswer> answers)
    : engine_(engine), userText_(userText), answers_(answers), positions_(userText) {
  assert(answers.size() == engine.Questions.size());
}

bool OutcomeReader::Next(std::size_t count, std::vector<QuestionOutcome>& outcomes) {
  outcomes.clear();
  const std::size_t end = std::min(answers_.size(), next_ + count);
  if (next_ == end) return false;
  // The text ends with the marker line, so its breaks count the lines before the marker. Counted
  // when the first outcome is asked for: a document without questions never needs it.
  if (next_ == 0) answerLine_ = static_cast<int>(CountLineBreaks(userText_));
  outcomes.resize(end - next_);
  for (std::size_t q = next_; q < end; ++q) {
    QuestionOutcome& outcome = outcomes[q - next_];
    const std::string_view sentence = engine_.QuestionTexts[q].Text;
    outcome.Number = static_cast<int>(q + 1);
    outcome.Text = TrimSentence(sentence);
    outcome.Answer = answers_[q];
    // Each answer line begins with a line feed, and the question's text brings the one of its own
    // line break when it starts a line.
    answerLine_ += 1 + static_cast<int>(CountLineBreaks(sentence));
    outcome.AnswerLine = answerLine_;
    // The line on which its first character above a space stands; the questions come in text
    // order, so one sweep over the text counts the breaks for all.
    positions_.MoveTo(engine_.QuestionOffsets[q] +
                      static_cast<std::size_t>(outcome.Text.data() - sentence.data()));
    outcome.Line = positions_.Line();
    outcome.Column = positions_.Column();
  }
  next_ = end;
  return true;
}

std::optional<AnswerLineParts> ReadAnswerLine(std::string_view line) {
  constexpr std::string_view kSeparator = " - ";
  const std::size_t separator = line.rfind(kSeparator);
  if (separator == std::string_view::npos) return std::nullopt;
  AnswerLineParts parts;
  parts.Question = line.substr(0, separator);
  parts.VerdictStart = separator + kSeparator.size();
  const std::string_view word = line.substr(parts.VerdictStart);
  for (const Verdict verdict : {Verdict::Yes, Verdict::Sometimes, Verdict::Maybe}) {
    if (word == VerdictWord(verdict)) {
      parts.Answer = verdict;
      return parts;
    }
  }
  return std::nullopt;
}

bool WriteAnswerLines(const Reasoner& engine, std::span<const QuestionAnswer> answers,
                      std::string_view lineBreak, TextEncoding encoding, const ByteWriter& write) {
  assert(answers.size() == engine.Questions.size());
  // A piece of the report, without the line feed that ends the line before it, with its breaks
  // made `lineBreak` in one pass and one more after its last line: a piece ends with a verdict's
  // word, so no line break is split between two pieces.
  constexpr std::size_t kPieceQuestions = 4096;
  const bool asHeld = encoding == TextEncoding::Utf8 || encoding == TextEncoding::Utf8WithMark;
  std::string piece;
  for (std::size_t first = 0; first < answers.size(); first += kPieceQuestions) {
    piece.clear();
    const std::size_t end = std::min(answers.size(), first + kPieceQuestions);
    for (std::size_t q = first; q < end; ++q) {
      AppendAnswerLine(piece, engine.QuestionTexts[q].Text, answers[q].Verdict);
    }
    std::string lines = ConvertLineBreaks(std::string_view(piece).substr(1), lineBreak);
    lines += lineBreak;
    if (asHeld) {
      if (!write(lines)) return false;
      continue;
    }
    const std::optional<std::string> encoded = EncodeText(lines, encoding);
    if (!encoded || !write(*encoded)) return false;
  }
  return true;
}

}  // namespace mirvak
