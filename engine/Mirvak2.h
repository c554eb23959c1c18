// The rule engine: knowledge base, sentence reader, matching, expansion, verdicts and the run.
//
// A sentence becomes a rule: the word indices of its content words. A statement (s0, s1, ..., sk)
// lets s0 be rewritten into s1 ... sk wherever it stands in a rule. A question is answered by
// rewriting its rule through the statements depth first and taking the first marker met: TmTrue
// when a statement states the rewritten rule forwards ("yes"), TmSometimes when one states it
// backwards ("sometimes"), and "maybe" when none does.
//
// Invariants after every run:
//  - QuestionTexts has one entry per rule of Questions, and entry i refers to Questions[i].
//  - Every rule of Facts and Questions is a plain TmRule owned by exactly one of the two lists,
//    and every entry of it is an index into Words (never the wildcard).
//  - Words only grows; an index names the same word for the life of the engine.
// The engine raises nothing of its own: every text is valid input.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Vocabulary.h"

using TmWord = std::int32_t;

// The line below which the answers stand. The reader skips a sentence that is exactly this line.
inline constexpr std::string_view kAnswersMarker = "--------answers---------";

// True for a link word, which joins content words and never enters a rule. This is the one list
// of them, for the reader and for anything that shows the document as the reader sees it. The
// comparison is exact, byte for byte; a caller lowers A to Z first, as the reader's normal form
// does.
inline bool IsLinkWord(std::string_view word) {
  static constexpr std::array<std::string_view, 11> kLinkWords = {
      "?", "is", "are", "be", "mean", "means", "a", "the", "to", "does", "do"};
  if (word.size() > 5) return false;
  return std::find(kLinkWords.begin(), kLinkWords.end(), word) != kLinkWords.end();
}

// The wildcard entry of a pattern; no word has this index.
inline constexpr TmWord kWildcard = -1;

// A rewritten rule longer than this is not expanded, so that a statement that rewrites a word
// into several copies of itself cannot grow rules without end. Expand records such a rule and goes
// on; the verdict search stops there and answers the question "maybe", cut short.
inline constexpr std::size_t kMaxExpandedRuleLength = 1024;

// One question's search looks at no more expansion records than this; past it the question is
// answered "maybe" and reported as cut short.
inline constexpr std::size_t kMaxRecordsPerQuestion = 2'000'000;

// A rule: word indices in the order the words stand. Also a pattern (entries may be kWildcard),
// a rewritten rule of an expansion, and, through its subclasses, a marker or a verdict.
// Kinds are told apart by class alone (dynamic_cast), never by a field.
class TmRule {
 public:
  TmRule() = default;
  explicit TmRule(std::vector<TmWord> items) : Items(std::move(items)) {}
  TmRule(std::initializer_list<TmWord> items) : Items(items) {}
  virtual ~TmRule() = default;

  TmRule(const TmRule&) = default;
  TmRule& operator=(const TmRule&) = default;

  std::size_t Count() const { return Items.size(); }

  std::vector<TmWord> Items;
};

// Markers hold no entries; their class is their meaning.
class TmTrue final : public TmRule {};
class TmMaybe final : public TmRule {};
class TmSometimes final : public TmRule {};
class TmHierarhyStep final : public TmRule {};

// An expansion list, or any list that owns its rules.
using TmRuleList = std::vector<std::unique_ptr<TmRule>>;

// A question's sentence exactly as it was split from the text, and the question's rule. The text
// is a view of the engine's own copy of its questions' sentences (one buffer per Compile, not one
// string per question), valid until the engine is cleared or run again.
struct TmQuestionText {
  std::string_view Text;
  TmRule* Rule = nullptr;
};

// How one question came out, for callers that want more than the report line. One byte each, as
// a run keeps an answer for each of possibly millions of questions.
enum class TmVerdict : std::uint8_t { Yes, Sometimes, Maybe };

// The bound that cut a search short. RecordCount stands for every bound of steps: too many
// records, or too much work on them.
enum class TmBound : std::uint8_t { None, RuleLength, RecordCount };

struct TmAnswer {
  TmVerdict Verdict = TmVerdict::Maybe;
  // The search met a bound (rule length, record count or work) before any marker and stopped
  // there; the verdict is then Maybe.
  bool CutShort = false;
  // Which bound: the first one met, where the search stopped.
  TmBound CutBy = TmBound::None;
};

struct TmExplanation;

// What a caller may ask of a run while it goes on: to stop it, to hear how far it got, and on
// how many threads to answer. Only `Cancel` may be set from another thread.
struct TmRunControl {
  // Once set, the run stops soon: it is looked at between questions and every few thousand
  // records inside one question's search. A stopped run's answers are incomplete.
  const std::atomic<bool>* Cancel = nullptr;
  // Called on the run's thread before question `index` (0-based) of `total` is answered, and
  // once more with index == total when all are answered.
  std::function<void(std::size_t index, std::size_t total)> Progress;
  // When set, receives one explanation per question, in the order of Questions (see
  // engine/Explanation.h). Without it a run spends nothing on explanations.
  std::vector<TmExplanation>* Explanations = nullptr;

  // Threads that answer the questions at once; 0 for one per core. The questions are searched
  // in parallel over the same statements, each thread with its own search; the report, the
  // answers and their order are the same for every count. Progress is still called on the run's
  // thread, in question order. A run without a control answers on one thread.
  unsigned Jobs = 0;

  bool Cancelled() const { return Cancel != nullptr && Cancel->load(std::memory_order_relaxed); }
  // Jobs, with 0 turned into the number of cores.
  unsigned ThreadCount() const;
};

// What a bounded expansion met on its way.
struct TmExpandBounds {
  bool RuleTooLong = false;  // some rewritten rule was longer than kMaxExpandedRuleLength
  bool RecordLimit = false;  // the expansion stopped at its record limit
};

// Splits `text` into sentences: each runs up to and including the next carriage return, "." or
// "?". What follows the last delimiter forms no sentence. The views point into `text` and are
// appended to `sentences`.
void SplitSentences(std::string_view text, std::vector<std::string_view>& sentences);

// The sentence of `text` that begins at `offset`: up to and including the next delimiter, as
// SplitSentences cuts it (to the end of `text` when none follows).
std::string_view SentenceAt(std::string_view text, std::size_t offset);

// `text` without the characters of code 32 or below at both ends, as the reader trims.
std::string_view TrimSentence(std::string_view text);

// The word that a verdict is written as in the report.
std::string_view VerdictWord(TmVerdict verdict);

class TMirvak2 {
 public:
  TMirvak2();
  virtual ~TMirvak2();
  TMirvak2(const TMirvak2&) = delete;
  TMirvak2& operator=(const TMirvak2&) = delete;

  // Empties Facts, Questions and QuestionTexts; Words stays.
  void Clear();

  // Reads the sentences into rules: appends "?" to Words, then files each sentence that is not
  // blank and not the answers marker as a statement or a question. When the sentences are views
  // into `text`, the byte offset of each question in it is kept in QuestionOffsets.
  void Compile(const std::vector<std::string_view>& sentences, std::string_view text = {});

  // True when `rule` matches `pattern` (entry test at every pattern position, length test at the
  // last one unless it is the wildcard). Reads no field.
  static bool RuleMatches(const TmRule& rule, const TmRule& pattern);

  // Every statement of Facts that matches `pattern`, in the order of Facts. The list refers to
  // statements that Facts owns.
  std::vector<TmRule*> FindFacts(const TmRule& pattern) const;

  // The depth-first expansion of `rule` through the statements: for every position and matching
  // statement, the rewritten rule, its markers, a TmHierarhyStep, then the rewritten rule's own
  // expansion. A rewritten rule equal to one on the path from `rule` down to it, or longer than
  // kMaxExpandedRuleLength, is recorded but not expanded; at most `maxRecords` records are made.
  TmRuleList Expand(const TmRule& rule, TmExpandBounds* bounds = nullptr,
                    std::size_t maxRecords = kMaxRecordsPerQuestion) const;

  // The verdict of a list of rules and markers: a new TmTrue, TmSometimes or TmMaybe.
  std::unique_ptr<TmRule> Judge(const TmRuleList& list) const;
  std::unique_ptr<TmRule> Judge(const std::vector<const TmRule*>& list) const;

  // Appends one answer line per question to `report`: "\n", the question's text, " - " and the
  // verdict's word. Changes no field. `answers`, when given, receives one entry per question.
  // Returns false when `control` stopped it; the report and answers then hold only the questions
  // answered before the stop.
  bool Answer(std::string& report, std::vector<TmAnswer>* answers = nullptr,
              const TmRunControl* control = nullptr) const;

  // One whole run over `text` (the lines joined by CR LF): Clear, split, Compile, Answer. Returns
  // false when `control` stopped it. `text` is read only before the first answer is appended, so
  // `report` may be the very string that `text` views: the answers then follow the text in place
  // of a separate report that would be copied after it.
  bool Run(std::string_view text, std::string& report, std::vector<TmAnswer>* answers = nullptr,
           const TmRunControl* control = nullptr);
  // The same over lines, joined by CR LF with no break after the last one, as an editor holds them.
  bool Run(const std::vector<std::string>& lines, std::string& report,
           std::vector<TmAnswer>* answers = nullptr, const TmRunControl* control = nullptr);

  TmRuleList Facts;
  TmRuleList Questions;
  std::vector<TmQuestionText> QuestionTexts;
  TmVocabulary Words;
  // Byte offset of each question's sentence in the text of the last run, parallel to Questions.
  std::vector<std::size_t> QuestionOffsets;
  // The same for each statement, parallel to Facts, so that an explanation can quote it.
  std::vector<std::size_t> FactOffsets;

 private:
  // Buffers the reader reuses from one sentence to the next.
  struct TmReaderScratch {
    std::vector<TmWord> Items;
    std::string Lowered;
    std::string Spaced;
  };

  // Splits `text` and compiles each sentence as it is split: Compile over SplitSentences without
  // the list of sentences.
  void CompileText(std::string_view text);
  // Files one sentence as a statement or a question, unless it is blank or the answers marker.
  // A question's entry of QuestionTexts views `sentence` until HoldQuestionTexts.
  void CompileSentence(std::string_view sentence, std::string_view text, TmReaderScratch& scratch);
  // Copies the sentences of QuestionTexts from entry `first` on into one buffer of the engine's
  // and points the entries there, so they outlive the text they were split from.
  void HoldQuestionTexts(std::size_t first);

  // The buffers that QuestionTexts views; each is made once at its size and never changes.
  std::vector<std::unique_ptr<char[]>> heldQuestionTexts_;
};
