// The rule engine: knowledge base, sentence reader, matching, expansion, verdicts and the run.
//
// A sentence becomes a rule: the word indices of its content words. A statement (s0, s1, ..., sk)
// lets s0 be rewritten into s1 ... sk wherever it stands in a rule. A question is answered by
// rewriting its rule through the statements depth first and taking the first marker met: TrueMarker
// when a statement states the rewritten rule forwards ("yes"), SometimesMarker when one states it
// backwards ("sometimes"), and "maybe" when none does.
//
// The reader files the sentences straight from the text into flat storage: the statements' words
// in one array (StatementList), the questions as a rule index and an offset each
// (QuestionList), the words in one arena (Vocabulary). Nothing is made on the heap per
// sentence or per word, so a run's memory follows the size of its document. Rule, a rule that
// owns its words, is what the literal model (Expand, Judge) works on; StatementRef reads either
// kind in place.
//
// Invariants after every run:
//  - QuestionTexts and QuestionOffsets have one entry per question, and entry i is question i's.
//  - Every entry of a rule of Facts and Questions is an index into Words (never the wildcard).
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
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/OffsetList.h"
#include "engine/Vocabulary.h"

namespace mirvak {

using WordIndex = std::int32_t;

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
inline constexpr WordIndex kWildcard = -1;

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
class Rule {
 public:
  Rule() = default;
  explicit Rule(std::vector<WordIndex> items) : Items(std::move(items)) {}
  Rule(std::initializer_list<WordIndex> items) : Items(items) {}
  virtual ~Rule() = default;

  Rule(const Rule&) = default;
  Rule& operator=(const Rule&) = default;

  std::size_t Count() const { return Items.size(); }

  std::vector<WordIndex> Items;
};

// Markers hold no entries; their class is their meaning.
class TrueMarker final : public Rule {};
class MaybeMarker final : public Rule {};
class SometimesMarker final : public Rule {};
class HierarchyStepMarker final : public Rule {};

// An expansion list, or any list that owns its rules.
using RuleList = std::vector<std::unique_ptr<Rule>>;

// How one question came out, for callers that want more than the report line.
enum class Verdict : std::uint8_t { Yes, Sometimes, Maybe };

// The bound that cut a search short. RecordCount stands for every bound of one question's steps:
// too many records, or too much work on them. RunBudget: the run had spent its work budget on the
// questions before this one, which was therefore not searched at all.
enum class SearchBound : std::uint8_t { None, RuleLength, RecordCount, RunBudget };

// One byte, as a run may hold an answer for each of millions of questions.
struct QuestionAnswer {
  mirvak::Verdict Verdict : 2 = mirvak::Verdict::Maybe;
  // The search met a bound (rule length, record count or work) before any marker and stopped
  // there; the verdict is then Maybe.
  bool CutShort : 1 = false;
  // Which bound: the first one met, where the search stopped.
  SearchBound CutBy : 2 = SearchBound::None;
};
static_assert(static_cast<int>(SearchBound::RunBudget) < 4, "QuestionAnswer::CutBy holds two bits");

// The answer of a question that the run's work budget left unsearched.
inline constexpr QuestionAnswer kBudgetSpentAnswer{Verdict::Maybe, true, SearchBound::RunBudget};
static_assert(sizeof(QuestionAnswer) == 1);

// A forward iterator over a list that gives its entries by value, through operator[], as the flat
// lists below do: there is no object per entry to refer to.
template <typename List, typename Value>
class IndexIterator {
 public:
  using value_type = Value;
  using difference_type = std::ptrdiff_t;
  IndexIterator() = default;
  IndexIterator(const List* list, std::size_t at) : list_(list), at_(at) {}
  Value operator*() const { return (*list_)[at_]; }
  IndexIterator& operator++() {
    ++at_;
    return *this;
  }
  IndexIterator operator++(int) {
    IndexIterator before = *this;
    ++at_;
    return before;
  }
  bool operator==(const IndexIterator& other) const { return at_ == other.at_; }

 private:
  const List* list_ = nullptr;
  std::size_t at_ = 0;
};

// A statement's words, read in place: a view of a rule's words, whether the rule is a Rule or
// an entry of the statement list. Dereferences to itself, so that a list entry reads as a pointer
// to its rule would (`(*facts[i]).Items`, `facts[i]->Items`).
struct StatementRef {
  StatementRef() = default;
  StatementRef(std::span<const WordIndex> items) : Items(items) {}
  StatementRef(const Rule& rule) : Items(rule.Items) {}

  std::size_t Count() const { return Items.size(); }
  const StatementRef* operator->() const { return this; }
  const StatementRef& operator*() const { return *this; }

  std::span<const WordIndex> Items;
};

// The statements of a run (Facts), held flat: the words of every statement one after another in
// one array, and where each statement starts in it. Nothing is on the heap per statement, so a
// document of a million empty statements costs four bytes for each.
//
// Invariant: statement i is Words[starts[i], starts[i + 1]), and the starts never decrease.
class StatementList {
 public:
  StatementList() = default;
  StatementList(const StatementList&) = delete;
  StatementList& operator=(const StatementList&) = delete;

  std::size_t size() const { return starts_.size() - 1; }
  bool empty() const { return size() == 0; }
  StatementRef operator[](std::size_t i) const {
    const std::uint64_t begin = starts_[i];
    return StatementRef(std::span<const WordIndex>(words_).subspan(begin, starts_[i + 1] - begin));
  }
  StatementRef at(std::size_t i) const;

  // Appends a statement.
  void Add(std::span<const WordIndex> words);
  // Puts a statement before statement `at` (at == size() appends); moves the ones after it.
  void Insert(std::size_t at, std::span<const WordIndex> words);
  // Puts the statements of `with` in place of the `count` statements from `first` on, in one pass
  // over the list however many there are.
  void Replace(std::size_t first, std::size_t count, const StatementList& with);
  // Room for `statements` more statements of `words` words in all.
  void Reserve(std::size_t statements, std::size_t words = 0);
  // Appends every statement of `other`, each word w written as map[w].
  void AppendMapped(const StatementList& other, std::span<const WordIndex> map);
  // The words of all statements together.
  std::size_t WordCount() const { return words_.size(); }
  void clear();

  using Iterator = IndexIterator<StatementList, StatementRef>;
  Iterator begin() const { return Iterator(this, 0); }
  Iterator end() const { return Iterator(this, size()); }

 private:
  static OffsetList StartAtZero() {
    OffsetList list;
    list.push_back(0);
    return list;
  }

  LargeVector<WordIndex> words_;
  OffsetList starts_{StartAtZero()};
};

// The questions of a run, held flat: nothing on the heap per question.
//
// A question is two small entries: the index of its rule among the distinct rules, and where its
// sentence starts in the text it was read from. The distinct rules' words lie one after another in
// one array; a question that repeats an earlier question's rule shares it (a hash table of the
// distinct rules finds it), so a document of ten million "?" holds one empty rule and eight bytes
// per question.
//
// The sentences are read from the text itself while the list views it (ViewText): a sentence of
// the text runs from its offset to the next delimiter, so the offset alone finds it again. A
// sentence that does not lie in the viewed text, and every sentence once Hold is called, is
// copied into one buffer of the list's, with where it starts there.
//
// Invariants: every index of RuleOf is below RuleCount; the distinct rules are pairwise
// different; sentence i is question i's, in the order the questions were added; while the list
// views a text, every question's sentence is the one of that text at its offset.
class QuestionList {
 public:
  QuestionList() = default;
  QuestionList(const QuestionList&) = delete;
  QuestionList& operator=(const QuestionList&) = delete;

  std::size_t size() const { return ruleOf_.size(); }
  bool empty() const { return ruleOf_.empty(); }
  // A copy of question i's rule, for the literal model (Expand) and for tests.
  Rule operator[](std::size_t i) const;
  // Question i's words, without a copy.
  std::span<const WordIndex> Words(std::size_t i) const { return RuleWords(ruleOf_[i]); }
  // Question i's sentence exactly as it was split.
  std::string_view Text(std::size_t i) const;
  // Where question i's sentence starts in the text it was read from (0 when it was not).
  std::uint64_t Offset(std::size_t i) const { return offsets_[i]; }

  // The distinct rules, in the order of their first question.
  std::size_t RuleCount() const { return ruleStarts_.size() - 1; }
  std::span<const WordIndex> RuleWords(std::size_t rule) const;
  std::uint32_t RuleOf(std::size_t i) const { return ruleOf_[i]; }

  // From now on the sentences that lie in `text` at their offsets are read from it, not copied:
  // `text` must then outlive the list's use or a call of Hold. The list must be empty.
  void ViewText(std::string_view text);
  // Copies the sentences into the list, so they outlive the text they were split from.
  void Hold();
  // Files a question: its rule, its sentence and its offset in the text.
  void Add(std::span<const WordIndex> rule, std::string_view sentence, std::uint64_t offset = 0);
  // Room for `questions` more questions.
  void Reserve(std::size_t questions);
  // Exchanges the contents of two lists.
  void swap(QuestionList& other);
  // Moves the offsets of the questions from `first` on by `delta` bytes, as an edit before them
  // moves their sentences in the text; no offset may fall below zero.
  void ShiftOffsets(std::size_t first, std::int64_t delta);
  void clear();

  // The list of offsets, for those who want it whole.
  const OffsetList& Offsets() const { return offsets_; }

 private:
  std::uint32_t FindOrAddRule(std::span<const WordIndex> rule);

  LargeVector<WordIndex> words_;             // the distinct rules' words, one rule after another
  OffsetList ruleStarts_{StartAtZero()};  // rule r is words_[ruleStarts_[r], ruleStarts_[r + 1])
  LargeVector<std::uint32_t> ruleSlots_;  // open addressing over the rules: r + 1, or 0 for none
  LargeVector<std::uint32_t> ruleOf_;     // question -> its distinct rule
  OffsetList offsets_;
  bool viewing_ = false;
  std::string_view text_;  // the text viewed, while viewing_
  std::string sentences_;  // the sentences copied, one after another, while not viewing_
  OffsetList sentenceStarts_{StartAtZero()};  // copy i is [starts[i], starts[i + 1])

  static OffsetList StartAtZero() {
    OffsetList list;
    list.push_back(0);
    return list;
  }
};

// A question's sentence exactly as it was split from the text, and the question's rule. The text
// is a view of the text the engine last ran over or of its own copy of it (see QuestionList);
// the rule a view of the question list: valid until the engine compiles, is cleared or runs again,
// and, for a run over a text without HoldQuestionTexts, while that text lives unchanged.
struct QuestionText {
  std::string_view Text;
  std::span<const WordIndex> Rule;
};

// QuestionTexts: entry i is question i's sentence and rule, read from the question list.
class QuestionTextList {
 public:
  explicit QuestionTextList(const QuestionList& questions) : questions_(&questions) {}
  QuestionTextList(const QuestionTextList&) = delete;
  QuestionTextList& operator=(const QuestionTextList&) = delete;

  std::size_t size() const { return questions_->size(); }
  bool empty() const { return questions_->empty(); }
  QuestionText operator[](std::size_t i) const {
    return QuestionText{questions_->Text(i), questions_->Words(i)};
  }

  using Iterator = IndexIterator<QuestionTextList, QuestionText>;
  Iterator begin() const { return Iterator(this, 0); }
  Iterator end() const { return Iterator(this, size()); }

 private:
  const QuestionList* questions_;
};

// Receives the answers of a run in question order, a chunk at a time: the first chunk starts at
// question 0 and each one goes on where the one before ended.
using AnswerSink = std::function<void(std::span<const QuestionAnswer> answers)>;

struct Explanation;

// No budget for the run: every question is searched, each within its own bounds.
inline constexpr std::uint64_t kNoRunBudget = static_cast<std::uint64_t>(-1);
// The run's budget when the caller names none: about fourteen times the work of all the searches
// of a taxonomy of a million statements and a hundred thousand questions, and about eighty
// questions that each run into their own work bound (some seconds of searching in all), so that
// no document of questions that never end keeps the user waiting for minutes.
inline constexpr std::uint64_t kDefaultRunBudget = 1'000'000'000;

// What a caller may ask of a run while it goes on: to stop it, to hear how far it got, and on
// how many threads to answer. Only `Cancel` may be set from another thread.
struct RunControl {
  // Once set, the run stops soon: it is looked at between questions and every few thousand
  // records inside one question's search. A stopped run's answers are incomplete.
  const std::atomic<bool>* Cancel = nullptr;
  // Called on the run's thread before question `index` (0-based) of `total` is answered, and
  // once more with index == total when all are answered.
  std::function<void(std::size_t index, std::size_t total)> Progress;
  // When set, receives one explanation per question, in the order of Questions (see
  // engine/Explanation.h). Without it a run spends nothing on explanations.
  std::vector<Explanation>* Explanations = nullptr;

  // Threads that answer the questions at once; 0 for one per core. The questions are searched
  // in parallel over the same statements, each thread with its own search; the report, the
  // answers and their order are the same for every count. Progress is still called on the run's
  // thread, in question order. A run without a control answers on one thread.
  unsigned Jobs = 0;
  // The work the whole run may spend on its searches, in the units the searches count their work
  // in (see engine/VerdictSearch.h); kNoRunBudget for none. The distinct rules of the questions
  // are charged in the order of their first question: once the searches of the rules before one
  // have spent the budget, that rule and every later one is answered maybe, cut short by
  // SearchBound::RunBudget, without a search. The rule that passes the budget keeps its answer. Work is
  // counted, not time, so the same document gets the same answers on every machine and for every
  // number of threads.
  std::uint64_t Budget = kDefaultRunBudget;
  // The reader too splits a text among Jobs threads, at sentence ends, when each part would hold
  // at least this many bytes; a smaller text is read on the run's thread alone. The statements,
  // questions and word numbering come out the same for every count.
  std::size_t ReadPartBytes = std::size_t{4} << 20;

  bool Cancelled() const { return Cancel != nullptr && Cancel->load(std::memory_order_relaxed); }
  // Jobs, with 0 turned into the number of cores.
  unsigned ThreadCount() const;
};

// What a bounded expansion met on its way.
struct ExpandBounds {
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
std::string_view VerdictWord(Verdict verdict);

// Appends a question's answer line to a report: "\n", the question's sentence as it was split,
// " - " and the verdict's word.
void AppendAnswerLine(std::string& report, std::string_view question, Verdict verdict);
// The bytes AppendAnswerLine appends, for a caller that sizes a report before writing it.
std::size_t AnswerLineLength(std::string_view question, Verdict verdict);

class Reasoner {
 public:
  Reasoner();
  virtual ~Reasoner();
  Reasoner(const Reasoner&) = delete;
  Reasoner& operator=(const Reasoner&) = delete;

  // Empties Facts, Questions and QuestionTexts; Words stays.
  void Clear();

  // Copies the questions' sentences into the engine, so that QuestionTexts outlive the text of
  // the last run.
  void HoldQuestionTexts() { Questions.Hold(); }

  // Reads the sentences into rules: appends "?" to Words, then files each sentence that is not
  // blank and not the answers marker as a statement or a question. When the sentences are views
  // into `text`, the byte offset of each question in it is kept in QuestionOffsets. The questions'
  // sentences are copied, so QuestionTexts outlive the list.
  void Compile(const std::vector<std::string_view>& sentences, std::string_view text = {});

  // How the reader files one sentence: not at all (blank, or the answers marker), as a statement
  // or as a question.
  enum class SentenceKind : std::uint8_t { None, Statement, Question };
  // Reads one sentence as the reader reads it wherever it stands, into `words` (its content
  // words' indices, new words added to Words), without filing it anywhere.
  SentenceKind ReadSentence(std::string_view sentence, std::vector<WordIndex>& words);

  // True when `rule` matches `pattern` (entry test at every pattern position, length test at the
  // last one unless it is the wildcard). Reads no field.
  static bool RuleMatches(StatementRef rule, StatementRef pattern);

  // Every statement of Facts that matches `pattern`, in the order of Facts. The list views
  // statements of Facts.
  std::vector<StatementRef> FindFacts(const Rule& pattern) const;

  // The depth-first expansion of `rule` through the statements: for every position and matching
  // statement, the rewritten rule, its markers, a HierarchyStepMarker, then the rewritten rule's own
  // expansion. A rewritten rule equal to one on the path from `rule` down to it, or longer than
  // kMaxExpandedRuleLength, is recorded but not expanded; at most `maxRecords` records are made.
  RuleList Expand(const Rule& rule, ExpandBounds* bounds = nullptr,
                    std::size_t maxRecords = kMaxRecordsPerQuestion) const;

  // The verdict of a list of rules and markers: a new TrueMarker, SometimesMarker or MaybeMarker.
  std::unique_ptr<Rule> Judge(const RuleList& list) const;
  std::unique_ptr<Rule> Judge(const std::vector<const Rule*>& list) const;

  // Answers every question, in their order, into `sink`. Changes no field. Returns false when
  // `control` stopped it; the sink then had only the answers of the questions before the stop.
  // Nothing is held per question but the answer being handed on.
  bool Answer(const AnswerSink& sink, const RunControl* control = nullptr) const;

  // Appends one answer line per question to `report`: "\n", the question's text, " - " and the
  // verdict's word. Changes no field. `answers`, when given, receives one entry per question.
  // Returns false when `control` stopped it; the report and answers then hold only the questions
  // answered before the stop.
  bool Answer(std::string& report, std::vector<QuestionAnswer>* answers = nullptr,
              const RunControl* control = nullptr) const;

  // One whole run over `text` (the lines joined by CR LF): Clear, split, Compile, Answer into
  // `sink`. Returns false when `control` stopped it. The question texts then view `text` itself,
  // which must live unchanged while they are read, unless HoldQuestionTexts copies them first.
  bool Run(std::string_view text, const AnswerSink& sink, const RunControl* control = nullptr);
  // The same with the answer lines appended to `report`. `text` is read only before the first
  // answer is appended, so `report` may be the very string that `text` views: the answers then
  // follow the text in place of a separate report that would be copied after it.
  bool Run(std::string_view text, std::string& report, std::vector<QuestionAnswer>* answers = nullptr,
           const RunControl* control = nullptr);
  // The same over lines, joined by CR LF with no break after the last one, as an editor holds them.
  bool Run(const std::vector<std::string>& lines, std::string& report,
           std::vector<QuestionAnswer>* answers = nullptr, const RunControl* control = nullptr);

  StatementList Facts;
  QuestionList Questions;
  // Question i's sentence and rule, read from Questions.
  const QuestionTextList QuestionTexts{Questions};
  Vocabulary Words;
  // Byte offset of each question's sentence in the text of the last run, parallel to Questions.
  const OffsetList& QuestionOffsets = Questions.Offsets();
  // The same for each statement, parallel to Facts, so that an explanation can quote it.
  OffsetList FactOffsets;

 private:
  // Buffers the reader reuses from one sentence to the next.
  struct ReaderScratch {
    std::vector<WordIndex> Items;
    std::string Lowered;
    std::string Spaced;
  };

  // Where one part of a text is read into: the engine's own lists, or a part's lists that are
  // merged into them afterwards.
  struct ReadInto {
    Vocabulary& Words;
    StatementList& Facts;
    OffsetList& FactOffsets;
    QuestionList& Questions;
  };
  struct ReadPiece;
  struct ReaderPart;

  // Splits `text` and compiles each sentence as it is split: Compile over SplitSentences without
  // the list of sentences. With `control`, a large text is read on its Jobs threads.
  void CompileText(std::string_view text, const RunControl* control = nullptr);
  // Compiles the sentences of text[begin, end), where `begin` starts a sentence and `end` follows
  // a delimiter or is the end of `text`.
  static void CompileRange(const ReadInto& into, std::string_view text, std::size_t begin,
                           std::size_t end);
  // Reads a part on a thread of its own, a piece at a time, handing each piece on when it is read.
  static void ReadPart(ReaderPart& part, std::string_view text, std::size_t pieceBytes);
  // Appends a part read on its own, each piece as soon as it is read: its words get the engine's
  // numbers (an existing word's, or the next new one in the part's order of first appearance),
  // its statements and questions follow the engine's. Reads here what the part's thread left.
  void MergePart(ReaderPart& part, std::string_view text);
  // Files one sentence as a statement or a question, unless it is blank or the answers marker.
  // `split` says that the sentence was cut from its text at its delimiter, so it holds "." or
  // "?" at its end alone.
  static void CompileSentence(const ReadInto& into, std::string_view sentence,
                              std::string_view text, ReaderScratch& scratch, bool split = false);
  // Gives back what only reading needed, before the answers, whose searches need the memory.
  void ReleaseReaderMemory();
};

}  // namespace mirvak
