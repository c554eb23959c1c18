// The rules of a run, held flat: the statements' words in one array (StatementList), the
// questions as a rule index and an offset each (QuestionList), and their sentences read in place.
//
// The reader files the sentences straight from the text into these lists, and the words into one
// arena (Vocabulary). Nothing is made on the heap per sentence or per word, so a run's memory
// follows the size of its document. Rule, a rule that owns its words, is what the literal model
// (Expand, Judge) works on; StatementRef reads either kind in place.
//
// Invariants: every entry of a rule of either list is an index into the run's words (never the
// wildcard); question i's sentence, offset and rule are entry i of each of the question list's
// parts, in the order the questions were added.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/LargeBlocks.h"
#include "base/OffsetList.h"
#include "engine/Rule.h"

namespace mirvak {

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

  LargeVector<WordIndex> words_;          // the distinct rules' words, one rule after another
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

}  // namespace mirvak
