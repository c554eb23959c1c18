/*
 * Stores statements and questions flat: the word indices of all rules lie end to end in one array,
 * and a list of starts with a leading 0 and one more entry per rule marks where each begins and
 * ends. Edits must therefore move words and starts together. Questions with equal rules share one
 * stored rule, found through a hash table, while offsets and sentences stay per question. A
 * question's sentence is either viewed in the caller's text or copied into the list; Hold turns
 * the first state into the second, and Add does so itself when a sentence does not fit the view.
 */
#include "engine/RuleLists.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <stdexcept>

#include "base/KeyedHash.h"
#include "engine/Syntax.h"

namespace mirvak {

StatementRef StatementList::at(std::size_t i) const {
  if (i >= size()) throw std::out_of_range("StatementList::at");
  return (*this)[i];
}

void StatementList::Add(std::span<const WordIndex> words) {
  words_.insert(words_.end(), words.begin(), words.end());
  starts_.push_back(words_.size());
}

// Makes room before statement `at` and rebuilds the starts. With starts 0, 2, 5, inserting three
// words at 1 puts them at word 2 and gives 0, 2, 5, 8: starts up to `at` stay, later ones grow by
// three.
void StatementList::Insert(std::size_t at, std::span<const WordIndex> words) {
  assert(at <= size());
  if (at == size()) {
    Add(words);
    return;
  }
  const std::uint64_t begin = starts_[at];
  words_.insert(words_.begin() + static_cast<std::ptrdiff_t>(begin), words.begin(), words.end());
  OffsetList starts = StartAtZero();
  starts.reserve(starts_.size() + 1);
  for (std::size_t i = 1; i <= at; ++i) starts.push_back(starts_[i]);
  starts.push_back(begin + words.size());
  for (std::size_t i = at + 1; i < starts_.size(); ++i) starts.push_back(starts_[i] + words.size());
  starts_ = std::move(starts);
}

// Puts the statements of `with` in place of `count` statements from `first`; the two counts may
// differ, and a count of 0 only inserts.
void StatementList::Replace(std::size_t first, std::size_t count, const StatementList& with) {
  assert(first + count <= size());
  const std::uint64_t begin = starts_[first];
  const std::uint64_t end = starts_[first + count];
  bool sameLengths = with.size() == count;
  for (std::size_t i = 0; sameLengths && i < count; ++i) {
    // Both sides are ends relative to their first word, so equality at every i means each
    // statement keeps its length and no start has to change.
    sameLengths = starts_[first + i + 1] - begin == with.starts_[i + 1];
  }
  if (sameLengths) {  // as typing in a statement leaves it: the words are written over
    std::copy(with.words_.begin(), with.words_.end(),
              words_.begin() + static_cast<std::ptrdiff_t>(begin));
    return;
  }
  // Words and starts are moved in place, as one edit of a large list is a move of its tail.
  const std::size_t oldWords = end - begin;
  // Only the difference in length moves the tail: surplus old words are erased, or the words of
  // `with` past the old length are inserted. The copy below then overwrites the part both lengths
  // share. With 5 old and 3 new words, two are erased and three copied.
  const std::size_t newWords = with.words_.size();
  const auto at = words_.begin() + static_cast<std::ptrdiff_t>(begin);
  if (newWords < oldWords) {
    words_.erase(at + static_cast<std::ptrdiff_t>(newWords), at + static_cast<std::ptrdiff_t>(oldWords));
  } else {
    words_.insert(at + static_cast<std::ptrdiff_t>(oldWords),
                  with.words_.begin() + static_cast<std::ptrdiff_t>(oldWords), with.words_.end());
  }
  std::copy(with.words_.begin(),
            with.words_.begin() + static_cast<std::ptrdiff_t>(std::min(oldWords, newWords)),
            words_.begin() + static_cast<std::ptrdiff_t>(begin));
  std::vector<std::uint64_t> starts(with.size());
  for (std::size_t i = 0; i < with.size(); ++i) starts[i] = begin + with.starts_[i + 1];
  // The start at `first` itself stays, so replacing begins one entry later; the last argument is
  // the change in word count, which the starts behind the edit must follow.
  starts_.Replace(first + 1, count, starts,
                  static_cast<std::int64_t>(newWords) - static_cast<std::int64_t>(oldWords));
}

void StatementList::Reserve(std::size_t statements, std::size_t words) {
  starts_.reserve(starts_.size() + statements);
  words_.reserve(words_.size() + words);
}

// Appends another list whose word indices belong to a different numbering: map[w] is this list's
// index for the other's word w. Each word of `other` must lie within `map`, so a wildcard may not
// occur there.
void StatementList::AppendMapped(const StatementList& other, std::span<const WordIndex> map) {
  const std::size_t base = words_.size();
  words_.resize(base + other.words_.size());
  WordIndex* out = words_.data() + base;
  for (const WordIndex word : other.words_) *out++ = map[static_cast<std::size_t>(word)];
  starts_.reserve(starts_.size() + other.size());
  // Entry 0 is skipped because this list's last start already marks that place. With 5 words here,
  // other starts 0, 2, 3 append 7 and 8.
  for (std::size_t i = 1; i < other.starts_.size(); ++i) starts_.push_back(base + other.starts_[i]);
}

// Swapping with an empty temporary gives the memory back, where clearing the vector would keep its
// capacity.
void StatementList::clear() {
  LargeVector<WordIndex>().swap(words_);
  starts_ = StartAtZero();
}

Rule QuestionList::operator[](std::size_t i) const {
  const std::span<const WordIndex> words = Words(i);
  return Rule(std::vector<WordIndex>(words.begin(), words.end()));
}

std::string_view QuestionList::Text(std::size_t i) const {
  // While viewing, only the offset is kept, and the sentence's end is found again on each call;
  // the viewed text must stay alive and unchanged.
  if (viewing_) return SentenceAt(text_, offsets_[i]);
  const std::uint64_t begin = sentenceStarts_[i];
  return std::string_view(sentences_).substr(begin, sentenceStarts_[i + 1] - begin);
}

std::span<const WordIndex> QuestionList::RuleWords(std::size_t rule) const {
  const std::uint64_t begin = ruleStarts_[rule];
  return std::span<const WordIndex>(words_).subspan(begin, ruleStarts_[rule + 1] - begin);
}

// Must come before the first question, since the earlier ones would have copied sentences that
// Text no longer looks at.
void QuestionList::ViewText(std::string_view text) {
  assert(empty());
  viewing_ = true;
  text_ = text;
}

// Does nothing when the sentences are already copied. The copies are built in locals because Text
// reads through the view until viewing_ is switched off, which therefore comes last.
void QuestionList::Hold() {
  if (!viewing_) return;
  std::size_t size = 0;
  for (std::size_t q = 0; q < this->size(); ++q) size += Text(q).size();
  std::string sentences;
  sentences.reserve(size);
  OffsetList starts = StartAtZero();
  starts.reserve(this->size() + 1);
  for (std::size_t q = 0; q < this->size(); ++q) {
    sentences.append(Text(q));
    starts.push_back(sentences.size());
  }
  sentences_.swap(sentences);
  sentenceStarts_ = std::move(starts);
  viewing_ = false;
  text_ = {};
}

void QuestionList::Add(std::span<const WordIndex> rule, std::string_view sentence,
                       std::uint64_t offset) {
  assert(size() < UINT32_MAX);
  if (viewing_) {
    // Compared as addresses: the sentence need not lie in the text at all.
    const bool inText = offset < text_.size() && sentence.data() == text_.data() + offset &&
                        SentenceAt(text_, offset).size() == sentence.size();
    // This has to precede the push to offsets_: Hold reads the sentence of every question listed,
    // and the new one's offset does not lead to its sentence in the viewed text. Afterwards the
    // new sentence is copied like the others.
    if (!inText) Hold();
  }
  ruleOf_.push_back(FindOrAddRule(rule));
  offsets_.push_back(offset);
  if (!viewing_) {
    sentences_.append(sentence);
    sentenceStarts_.push_back(sentences_.size());
  }
}

// Returns the number of the stored rule equal to `rule`, storing it first if there is none. A slot
// holds a rule number plus one, so that 0 can mean empty.
std::uint32_t QuestionList::FindOrAddRule(std::span<const WordIndex> rule) {
  const auto keyOf = [](std::span<const WordIndex> words) {
    return SipHash13(ProcessHashKey(), std::string_view(reinterpret_cast<const char*>(words.data()),
                                                        words.size() * sizeof(WordIndex)));
  };
  // The table stays at most half full, so a probe ends soon at an empty slot.
  if ((RuleCount() + 1) * 2 > ruleSlots_.size()) {
    // Doubling from 16 keeps the size a power of two, which the mask needs. The ninth distinct
    // rule makes (8 + 1) * 2 = 18 exceed 16 and grows the table to 32; stored rules are placed
    // anew, as their slots depend on the mask.
    LargeVector<std::uint32_t> slots(std::max<std::size_t>(16, ruleSlots_.size() * 2), 0);
    const std::size_t mask = slots.size() - 1;
    for (std::size_t r = 0; r < RuleCount(); ++r) {
      std::size_t at = keyOf(RuleWords(r)) & mask;
      while (slots[at] != 0) at = (at + 1) & mask;
      slots[at] = static_cast<std::uint32_t>(r + 1);
    }
    ruleSlots_.swap(slots);
  }
  const std::size_t mask = ruleSlots_.size() - 1;
  std::size_t at = keyOf(rule) & mask;
  for (; ruleSlots_[at] != 0; at = (at + 1) & mask) {
    const std::uint32_t r = ruleSlots_[at] - 1;
    const std::span<const WordIndex> held = RuleWords(r);
    // The words themselves are compared, since different rules can meet in one probe run.
    if (std::equal(held.begin(), held.end(), rule.begin(), rule.end())) return r;
  }
  const auto added = static_cast<std::uint32_t>(RuleCount());
  words_.insert(words_.end(), rule.begin(), rule.end());
  ruleStarts_.push_back(words_.size());
  // `at` is the empty slot where the probe ended, so later probes for this rule reach it before
  // any gap.
  ruleSlots_[at] = added + 1;
  return added;
}

void QuestionList::Reserve(std::size_t questions) {
  ruleOf_.reserve(ruleOf_.size() + questions);
  offsets_.reserve(offsets_.size() + questions);
  if (!viewing_) sentenceStarts_.reserve(sentenceStarts_.size() + questions);
}

void QuestionList::swap(QuestionList& other) {
  words_.swap(other.words_);
  std::swap(ruleStarts_, other.ruleStarts_);
  ruleSlots_.swap(other.ruleSlots_);
  ruleOf_.swap(other.ruleOf_);
  std::swap(offsets_, other.offsets_);
  std::swap(viewing_, other.viewing_);
  std::swap(text_, other.text_);
  sentences_.swap(other.sentences_);
  std::swap(sentenceStarts_, other.sentenceStarts_);
}

void QuestionList::ShiftOffsets(std::size_t first, std::int64_t delta) {
  assert(!viewing_);  // a viewed sentence is found again by its offset in the viewed text
  if (delta == 0 || first >= size()) return;
  // Replaces no entries, so this only moves the offsets from `first` on by `delta`; rules and
  // copied sentences do not depend on them.
  offsets_.Replace(first, 0, {}, delta);
}

// Also ends viewing, so ViewText must be called again before a new text's questions are to be
// viewed.
void QuestionList::clear() {
  LargeVector<WordIndex>().swap(words_);
  ruleStarts_ = StartAtZero();
  LargeVector<std::uint32_t>().swap(ruleSlots_);
  LargeVector<std::uint32_t>().swap(ruleOf_);
  offsets_.clear();
  viewing_ = false;
  text_ = {};
  std::string().swap(sentences_);
  sentenceStarts_ = StartAtZero();
}

}  // namespace mirvak
