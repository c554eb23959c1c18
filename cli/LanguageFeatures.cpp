/*
 * Turns one open document and its live answers into the JSON replies of an editor protocol. A
 * position from the client becomes a byte offset, is matched against the questions or the words of
 * the live text, and the ranges found are turned back into line and character by RangeJson.
 * Features about questions share QuestionTrimmed and AnswerLabel, so they agree on place and
 * wording; those about words start from WordAtPosition. Nothing is kept between calls.
 * CodeActionsOf stands apart: it parses the client's text again and runs it on an engine of its
 * own.
 */
#include "cli/LanguageFeatures.h"

#include <algorithm>
#include <map>
#include <vector>

#include "base/FoldCase.h"
#include "cli/AnswerOutput.h"
#include "document/AnswerExplanation.h"
#include "document/Document.h"
#include "document/DocumentCheck.h"
#include "document/DocumentWords.h"
#include "document/ExplanationText.h"
#include "document/RunCommand.h"
#include "engine/Explanation.h"

namespace mirvak {

namespace {

// These numbers are fixed by the Language Server Protocol (DiagnosticSeverity, SymbolKind and
// CompletionItemKind) and are sent as they are, so they cannot be renumbered.
constexpr int kSeverityWarning = 2;
constexpr int kSeverityInformation = 3;
constexpr int kSymbolClass = 5;
constexpr int kSymbolProperty = 7;
constexpr int kSymbolEvent = 24;
constexpr int kCompletionText = 1;
// A hover names at most this many statements in its sentence, and shows this many steps of a
// chain, as the window's tooltip keeps to a few.
constexpr std::size_t kHoverStatements = 8;
constexpr std::size_t kHoverSteps = 20;

Json PositionJson(TextPosition position) {
  return Json{{"line", position.Line}, {"character", position.Character}};
}

// Offset and length are in bytes of the live text. Both ends are mapped on their own, so a range
// may run over several lines; its end is exclusive, as the protocol wants it.
Json RangeJson(const OpenDocument& document, std::size_t offset, std::size_t length) {
  return Json{{"start", PositionJson(document.PositionOf(offset))},
              {"end", PositionJson(document.PositionOf(offset + length))}};
}

Json RangeJson(const OpenDocument& document, TextRange range) {
  return RangeJson(document, range.Offset, range.Length);
}

Json LocationJson(const OpenDocument& document, const std::string& uri, TextRange range) {
  return Json{{"uri", uri}, {"range", RangeJson(document, range)}};
}

// The offset of a 1-based line and column in characters, as the warnings give them.
std::size_t OffsetOfLineColumn(const OpenDocument& document, int line, int column) {
  const std::string& text = document.Live().Text();
  // A line below 1 is taken as the first and a line past the end as the last. The document must
  // have at least one line, or the subtraction would wrap around.
  const std::size_t index = std::min(static_cast<std::size_t>(std::max(line, 1) - 1),
                                     document.LineCount() - 1);
  std::size_t at = document.LineStart(index);
  // Each step passes one character: its first byte, then the UTF-8 continuation bytes (10xxxxxx).
  // In "é b" column 3 gives offset 3, since "é" takes two bytes. The walk stops at the line break,
  // so a column that is too large gives the end of the line.
  for (int c = 1; c < column && at < text.size() && text[at] != '\r' && text[at] != '\n'; ++c) {
    ++at;
    while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
  }
  return at;
}

// Markdown that shows `text` as it is: every character Markdown could take for markup escaped.
// `text` as Markdown shows it, on one line: the characters that would start emphasis, code, a
// link or HTML are escaped anywhere, and those that would start a heading, a list or a rule only
// where the text begins, so the hover reads as plain words in a client that shows the source.
std::string EscapeMarkdown(std::string_view text) {
  std::string escaped;
  std::size_t digits = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool anywhere = std::string_view("\\`*_[]<>!~|").find(c) != std::string_view::npos;
    // "12. a*b" becomes "12\. a\*b": two leading digits make index 2 the place where a "." would
    // start a numbered list. In "a 12. b" there are no leading digits, so its "." stays as it is.
    const bool leading = (i == 0 && std::string_view("#+-=").find(c) != std::string_view::npos) ||
                         (i == digits && digits > 0 && (c == '.' || c == ')'));
    if (anywhere || leading) escaped += '\\';
    escaped += c;
  }
  return escaped;
}

// The result points into `text` and is valid only as long as that is. An offset past the end
// throws, while a length past the end is cut.
std::string_view Slice(std::string_view text, TextRange range) {
  return text.substr(range.Offset, range.Length);
}

// The question whose sentence holds `offset`, if any.
std::optional<std::size_t> QuestionAt(const OpenDocument& document, std::size_t offset) {
  const std::span<const LiveQuestion> questions = document.Live().Questions();
  // Relies on the questions standing in ascending order of offset. The search finds the first
  // question that begins after `offset`, so the one before it is the only candidate.
  const auto after = std::upper_bound(
      questions.begin(), questions.end(), offset,
      [](std::size_t at, const LiveQuestion& question) { return at < question.Offset; });
  if (after == questions.begin()) return std::nullopt;
  const LiveQuestion& question = *(after - 1);
  // The end itself still counts, so a cursor right behind the sentence finds it: a question at 10
  // with length 5 is found from 10 to 15. If the next question begins at 15, that one wins there.
  if (offset > question.Offset + question.Length) return std::nullopt;
  return static_cast<std::size_t>(after - 1 - questions.begin());
}

// `q` counts from 0, while the number and the line in the outcome count from 1. `trimmed` must be
// the range that QuestionTrimmed gives for the same `q`.
QuestionOutcome OutcomeOf(const OpenDocument& document, std::size_t q, TextRange trimmed) {
  QuestionOutcome outcome;
  outcome.Number = static_cast<int>(q + 1);
  const TextPosition at = document.PositionOf(trimmed.Offset);
  outcome.Line = static_cast<int>(at.Line + 1);
  outcome.Text = Slice(document.Live().Text(), trimmed);
  outcome.Answer = document.Live().Questions()[q].Answer;
  return outcome;
}

// Question q's sentence without its blank ends, where the live document says it stands.
TextRange QuestionTrimmed(const OpenDocument& document, std::size_t q) {
  const std::string_view text = document.Live().Text();
  const LiveQuestion& question = document.Live().Questions()[q];
  const std::string_view trimmed = TrimSentence(text.substr(question.Offset, question.Length));
  // The difference of the pointers is an offset only because TrimSentence returns a view into the
  // text it was given; a trimmed copy would break this.
  return TextRange{static_cast<std::size_t>(trimmed.data() - text.data()), trimmed.size()};
}

// Hints, lenses, hover and symbols take their label from here, so a change of wording reaches them
// together.
std::string AnswerLabel(QuestionAnswer answer) {
  std::string label(VerdictWord(answer.Verdict));
  if (answer.CutShort) label += " (cut short)";
  return label;
}

// The word at `position` and its index in the vocabulary, when it is a content word the engine read.
struct PointedWord {
  TextRange Range;
  WordIndex Index = -1;
};

// Gives nothing in three cases: no word at the position, a link word, or a word that is not in the
// engine's vocabulary. Callers can therefore use the index without testing it for -1.
std::optional<PointedWord> WordAtPosition(const OpenDocument& document, TextPosition position) {
  const std::string& text = document.Live().Text();
  const TextRange range = WordAt(text, document.OffsetOf(position));
  if (range.Length == 0) return std::nullopt;
  const std::string_view word = Slice(text, range);
  // The lowered copy serves only the test for link words; the vocabulary is asked with the word as
  // it is spelled in the text.
  std::string lowered(word);
  for (char& c : lowered) c = LowerAToZ(c);
  if (IsLinkWord(lowered)) return std::nullopt;
  const WordIndex index = document.Live().Engine().Words.IndexOf(word);
  if (index < 0) return std::nullopt;
  return PointedWord{range, index};
}

// Where the text the run reads ends: at the answers marker line, or at the end.
std::size_t UserEnd(const OpenDocument& document) {
  // References and rename stop here, so words in the answers below the marker are neither listed
  // nor changed.
  return AnswersMarkerOffset(document.Live().Text());
}

// line 2 "mammals are animals."
std::string StatementLine(const OpenDocument& document, std::size_t statement) {
  const TextRange range =
      StatementRange(document.Live().Engine(), document.Live().Text(), statement);
  return "line " + std::to_string(document.PositionOf(range.Offset).Line + 1) + " \"" +
         std::string(Slice(document.Live().Text(), range)) + "\"";
}

}  // namespace

Json DiagnosticsOf(const OpenDocument& document) {
  Json diagnostics = Json::array();
  const LiveDocument& live = document.Live();
  for (const DocumentWarning& warning : CheckDocument(live.Text(), &live.Engine())) {
    const std::size_t start = OffsetOfLineColumn(document, warning.Line, warning.Column);
    const std::size_t end = OffsetOfLineColumn(document, warning.Line, warning.EndColumn);
    // The length is an unsigned difference, so a warning's EndColumn must not lie before its
    // Column.
    diagnostics.push_back(Json{{"range", RangeJson(document, start, end - start)},
                               {"severity", kSeverityWarning},
                               {"code", std::string(warning.Code)},
                               {"source", "mirvak"},
                               {"message", warning.Message}});
  }
  // A second pass, over the answers instead of the text: a question cut short is reported as
  // information, not as a warning, because it concerns the search and not what was written.
  for (std::size_t q = 0; q < live.Questions().size(); ++q) {
    if (!live.Questions()[q].Answer.CutShort) continue;
    const TextRange trimmed = QuestionTrimmed(document, q);
    // The notice is asked for in UTF-8 because nlohmann::json expects its strings in that encoding
    // and by default throws when it writes out others.
    diagnostics.push_back(
        Json{{"range", RangeJson(document, trimmed)},
             {"severity", kSeverityInformation},
             {"code", "cut-short"},
             {"source", "mirvak"},
             {"message", CutShortNotice(OutcomeOf(document, q, trimmed), TextEncoding::Utf8)}});
  }
  return diagnostics;
}

Json InlayHintsOf(const OpenDocument& document) {
  Json hints = Json::array();
  for (std::size_t q = 0; q < document.Live().Questions().size(); ++q) {
    const TextRange trimmed = QuestionTrimmed(document, q);
    // The hint stands at the end of the trimmed sentence, not behind its trailing blanks. With the
    // padding and the "- " it reads like a printed answer line: question, " - ", answer.
    hints.push_back(Json{
        {"position", PositionJson(document.PositionOf(trimmed.Offset + trimmed.Length))},
        {"label", "- " + AnswerLabel(document.Live().Questions()[q].Answer)},
        {"paddingLeft", true}});
  }
  return hints;
}

Json CodeLensesOf(const OpenDocument& document) {
  Json lenses = Json::array();
  for (std::size_t q = 0; q < document.Live().Questions().size(); ++q) {
    // A client shows the title of a lens's command, so the answer goes there. The protocol takes a
    // lens without a command as not yet resolved, so one is given although only the title matters.
    lenses.push_back(Json{
        {"range", RangeJson(document, QuestionTrimmed(document, q))},
        {"command",
         {{"title", AnswerLabel(document.Live().Questions()[q].Answer)},
          {"command", kShowAnswerCommand}}}});
  }
  return lenses;
}

Json HoverAt(const OpenDocument& document, TextPosition position) {
  const LiveDocument& live = document.Live();
  const std::string& text = live.Text();
  const std::size_t offset = document.OffsetOf(position);
  std::string markdown;
  TextRange range;
  // Questions are tried before words, so a word inside a question shows the explanation of that
  // question and not the statements that begin with the word.
  if (const std::optional<std::size_t> q = QuestionAt(document, offset)) {
    range = QuestionTrimmed(document, *q);
    const QuestionOutcome outcome = OutcomeOf(document, *q, range);
    markdown = "line " + std::to_string(outcome.Line) + " \"" + EscapeMarkdown(outcome.Text) +
               "\" is answered **" + AnswerLabel(outcome.Answer) + "**\n\n";
    // The list holds just this one explanation, which is why the calls below ask for index 0 and
    // not for the question's own index.
    std::vector<Explanation> explanations{live.Explain(*q)};
    const ExplainedRun run = DescribeExplanations(live.Engine(), text, std::move(explanations));
    // First in plain words, then step by step, as the window's Why panel says it; then the
    // explanation as mirvak --explain writes it, indented by four spaces: a block of code to
    // Markdown, shown as it is.
    markdown += EscapeMarkdown(PlainExplanation(outcome, run, 0, kHoverStatements)) + "\n\n";
    for (const ExplanationRow& row : ExplanationRows(outcome, run, 0, kHoverSteps)) {
      markdown += "- " + EscapeMarkdown(row.Text) + "\n";
    }
    markdown += "\n";
    AppendExplanation(markdown, run, 0);
  } else if (const std::optional<PointedWord> word = WordAtPosition(document, position)) {
    range = word->Range;
    const std::vector<std::size_t> statements =
        StatementsBeginningWith(live.Engine(), word->Index);
    const std::string name = EscapeMarkdown(Slice(text, word->Range));
    if (statements.empty()) {
      // The word is known to the engine but stands first in no statement, for example because it
      // occurs only later in sentences. This still gets a reply, unlike a position without a word.
      markdown = "No statement begins with **" + name + "**.";
    } else {
      markdown = "The statements that begin with **" + name + "**:\n\n";
      // Four spaces make these lines a block of code, so the statements go in without escaping.
      // The empty line before them is needed, as an indented block cannot interrupt a paragraph.
      for (std::size_t f : statements) markdown += "    " + StatementLine(document, f) + "\n";
    }
  } else {
    // Becomes JSON null, which tells the client that there is nothing to show here.
    return nullptr;
  }
  return Json{{"contents", {{"kind", "markdown"}, {"value", markdown}}},
              {"range", RangeJson(document, range)}};
}

Json CompletionAt(const OpenDocument& document, TextPosition position) {
  const std::string& text = document.Live().Text();
  // The range of the word being typed; its text selects the items.
  const TextRange typed = CompletedWord(text, document.OffsetOf(position));
  Json items = Json::array();
  for (std::string_view word : CompletionItems(document.Live().Engine().Words, Slice(text, typed))) {
    items.push_back(Json{{"label", std::string(word)}, {"kind", kCompletionText}});
  }
  // Marked as complete, so the client may narrow the list by itself while typing goes on, without
  // asking again for each letter.
  return Json{{"isIncomplete", false}, {"items", items}};
}

Json DefinitionAt(const OpenDocument& document, const std::string& uri, TextPosition position) {
  const std::optional<PointedWord> word = WordAtPosition(document, position);
  // Null means that no usable word was pointed at. A known word that begins no statement gives an
  // empty array instead.
  if (!word) return nullptr;
  Json locations = Json::array();
  const Reasoner& engine = document.Live().Engine();
  for (std::size_t f : StatementsBeginningWith(engine, word->Index)) {
    locations.push_back(
        LocationJson(document, uri, StatementRange(engine, document.Live().Text(), f)));
  }
  return locations;
}

Json ReferencesAt(const OpenDocument& document, const std::string& uri, TextPosition position) {
  const std::optional<PointedWord> word = WordAtPosition(document, position);
  if (!word) return nullptr;
  const std::string& text = document.Live().Text();
  Json locations = Json::array();
  // Goes through the text and not through the engine's statements, so the result is not limited to
  // places where the word comes first, as definitions are.
  for (const TextRange& range : WordOccurrences(text, UserEnd(document), Slice(text, word->Range))) {
    locations.push_back(LocationJson(document, uri, range));
  }
  return locations;
}

Json RenameAt(const OpenDocument& document, const std::string& uri, TextPosition position,
              const std::string& newName, std::optional<FeatureProblem>& problem) {
  const std::optional<PointedWord> word = WordAtPosition(document, position);
  // Tested before the new name: where there is nothing to rename, the result is null without a
  // problem, even if the name is bad as well.
  if (!word) return nullptr;
  std::string lowered(newName);
  for (char& c : lowered) c = LowerAToZ(c);
  // The word found at offset 0 must cover the whole name. "big cats" has 8 bytes but its first
  // word only 3, so it is refused; an empty name is ruled out first.
  const bool oneWord = !newName.empty() && WordAt(newName, 0).Length == newName.size();
  if (!oneWord || IsLinkWord(lowered)) {
    // Both failures return null, so the caller has to look at `problem` to tell a refused name
    // from a position without a word.
    problem = FeatureProblem{"\"" + newName +
                             "\" is not one word of content: a word holds no space, \".\", \"?\" "
                             "or line break, and is no link word"};
    return nullptr;
  }
  const std::string& text = document.Live().Text();
  Json edits = Json::array();
  // The ranges all refer to the text before the rename, as the protocol requires for edits sent
  // together; they are not shifted for the length of the new name.
  for (const TextRange& range : WordOccurrences(text, UserEnd(document), Slice(text, word->Range))) {
    edits.push_back(Json{{"range", RangeJson(document, range)}, {"newText", newName}});
  }
  // nlohmann::json reads a list of pairs that begin with a string as an object, so the inner
  // braces give an object with the document's URI as its key.
  return Json{{"changes", {{uri, edits}}}};
}

Json SymbolsOf(const OpenDocument& document) {
  const Reasoner& engine = document.Live().Engine();
  const std::string& text = document.Live().Text();
  // The statements grouped by their first word, the groups in the order of their first statement.
  std::vector<WordIndex> order;
  // The map sorts by word index, not by place in the text, so `order` keeps the sequence. First
  // words a, b, a give the order a, b and the groups a: 0, 2 and b: 1.
  std::map<WordIndex, std::vector<std::size_t>> groups;
  for (std::size_t f = 0; f < engine.Facts.size(); ++f) {
    const StatementRef statement = engine.Facts[f];
    // A statement without items is filed under kWildcard, which is shown below as "(no content
    // words)", so it still appears among the symbols.
    const WordIndex first = statement.Items.empty() ? kWildcard : statement.Items[0];
    auto& group = groups[first];
    if (group.empty()) order.push_back(first);
    group.push_back(f);
  }
  Json symbols = Json::array();
  for (WordIndex first : order) {
    const std::vector<std::size_t>& members = groups[first];
    Json children = Json::array();
    for (std::size_t f : members) {
      const TextRange range = StatementRange(engine, text, f);
      children.push_back(Json{{"name", std::string(Slice(text, range))},
                              {"kind", kSymbolProperty},
                              {"range", RangeJson(document, range)},
                              {"selectionRange", RangeJson(document, range)}});
    }
    const TextRange firstRange = StatementRange(engine, text, members.front());
    const TextRange lastRange = StatementRange(engine, text, members.back());
    // Runs from the start of the group's first statement to the end of its last, including
    // statements of other groups in between: a first at 0 and a last at 40 with length 12 give
    // length 52. This needs the facts in text order. The protocol wants the selection range inside
    // this range, and the first statement is.
    const Json whole =
        RangeJson(document, firstRange.Offset, lastRange.Offset + lastRange.Length - firstRange.Offset);
    symbols.push_back(Json{
        {"name", first == kWildcard ? std::string("(no content words)")
                                    : std::string(engine.Words[first])},
        {"detail", std::to_string(members.size()) +
                       (members.size() == 1 ? " statement" : " statements")},
        {"kind", kSymbolClass},
        {"range", whole},
        {"selectionRange", RangeJson(document, firstRange)},
        {"children", children}});
  }
  // Questions follow the groups at the top level, wherever they stand in the text, with the answer
  // as their detail.
  for (std::size_t q = 0; q < document.Live().Questions().size(); ++q) {
    const TextRange range = QuestionTrimmed(document, q);
    symbols.push_back(Json{{"name", std::string(Slice(text, range))},
                           {"detail", AnswerLabel(document.Live().Questions()[q].Answer)},
                           {"kind", kSymbolEvent},
                           {"range", RangeJson(document, range)},
                           {"selectionRange", RangeJson(document, range)}});
  }
  return symbols;
}

Json CodeActionsOf(const OpenDocument& document, const std::string& uri) {
  // The run command over the client's text, written as `mirvak --in-place` writes a file: the
  // same load rule, the same run, each line followed by the document's own line break. The
  // client keeps the file's encoding, so the text is given decoded.
  std::optional<Document> parsed = ParseDocument(document.ClientText());
  // Text that cannot be parsed gives an empty list, so the client simply offers no action.
  if (!parsed) return Json::array();
  // A separate engine, because the run needs one it can fill, while the live document is only read
  // here. The whole run is repeated for each request that gets this far.
  Reasoner engine;
  RunCommand(engine, parsed->Lines);
  std::string written;
  std::string error;
  // Gathers the output in memory instead of a file; returning true tells the writer to go on.
  const ByteWriter collect = [&written](std::string_view bytes) {
    written += bytes;
    return true;
  };
  if (!parsed->Lines.WriteLines(collect, parsed->LineBreak, parsed->Encoding, error)) {
    return Json::array();
  }
  // The byte-order mark is the client's affair, as is the encoding.
  if (written.starts_with("\xEF\xBB\xBF")) written.erase(0, 3);
  // Replaces the text from its first byte to its last. The new text holds the whole document with
  // its answers, so a smaller range would leave old lines standing beside the new ones.
  const Json edit{{"range", RangeJson(document, 0, document.Live().Text().size())},
                  {"newText", written}};
  // The edit travels inside the action, so the client can apply it without a further request. The
  // action is offered even when the new text equals the old.
  return Json::array({Json{{"title", "Write answers"},
                           {"kind", "source"},
                           {"edit", {{"changes", {{uri, Json::array({edit})}}}}}}});
}

}  // namespace mirvak
