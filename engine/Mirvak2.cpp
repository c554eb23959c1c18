#include "engine/Mirvak2.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <future>
#include <mutex>
#include <new>
#include <optional>
#include <set>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "base/ByteScan.h"
#include "base/FoldCase.h"
#include "base/KeyedHash.h"
#include "base/LargeBlocks.h"
#include "base/LineBreaks.h"
#include "engine/Explanation.h"
#include "engine/VerdictSearch.h"

namespace mirvak {

namespace {

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

struct WordLetters {
  bool upper = false;        // holds a letter A to Z
  bool beyondAscii = false;  // holds a byte of 0x80 or above
};

// Looks at eight bytes at a time: words are short and there are millions of them.
WordLetters LettersOf(std::string_view word) {
  constexpr std::uint64_t kHigh = 0x8080808080808080ull;
  constexpr std::uint64_t kFromA = 0x3F3F3F3F3F3F3F3Full;    // 0x80 - 'A'
  constexpr std::uint64_t kBeyondZ = 0x2525252525252525ull;  // 0x80 - ('Z' + 1)
  WordLetters letters;
  std::uint64_t upper = 0;
  for (std::size_t at = 0; at < word.size(); at += 8) {
    const std::uint64_t block =
        LoadUpTo8(word.data() + at, std::min<std::size_t>(8, word.size() - at));
    if ((block & kHigh) != 0) {
      letters.beyondAscii = true;
      letters.upper =
          std::any_of(word.begin(), word.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
      return letters;
    }
    // With every byte below 0x80 no sum carries into the next byte: a byte's top bit is set in
    // the first sum when it is at least 'A', in the second when it is beyond 'Z'.
    upper |= (block + kFromA) & ~(block + kBeyondZ) & kHigh;
  }
  letters.upper = upper != 0;
  return letters;
}

template <typename List>
std::unique_ptr<Rule> JudgeList(const List& list) {
  enum class State { Maybe, Sometimes, Yes } state = State::Maybe;
  for (const auto& entry : list) {
    const Rule* rule = &*entry;
    if (dynamic_cast<const HierarchyStepMarker*>(rule) != nullptr) {
      if (state != State::Maybe) break;
    } else if (dynamic_cast<const TrueMarker*>(rule) != nullptr) {
      state = State::Yes;
      break;
    } else if (dynamic_cast<const SometimesMarker*>(rule) != nullptr) {
      state = State::Sometimes;
    }
  }
  switch (state) {
    case State::Yes:
      return std::make_unique<TrueMarker>();
    case State::Sometimes:
      return std::make_unique<SometimesMarker>();
    case State::Maybe:
      break;
  }
  return std::make_unique<MaybeMarker>();
}

}  // namespace

void SplitSentences(std::string_view text, std::vector<std::string_view>& sentences) {
  // Counting first lets the list be made once at its final size: on a large text, growing it by
  // doubling would touch about twice the memory.
  std::size_t count = 0;
  for (const char delimiter : {'\r', '.', '?'}) {
    for (const char* at = text.data(); at != nullptr;) {
      const std::size_t left = static_cast<std::size_t>(text.data() + text.size() - at);
      at = static_cast<const char*>(left == 0 ? nullptr : std::memchr(at, delimiter, left));
      if (at != nullptr) {
        ++count;
        ++at;
      }
    }
  }
  sentences.reserve(sentences.size() + count);
  NextByteOf<3> delimiters(text, {'\r', '.', '?'});
  std::size_t start = 0;
  for (std::size_t at = delimiters.From(0); at < text.size(); at = delimiters.From(at + 1)) {
    sentences.push_back(text.substr(start, at + 1 - start));
    start = at + 1;
  }
}

std::string_view SentenceAt(std::string_view text, std::size_t offset) {
  // A plain walk: a sentence is short, while a scan for a delimiter that the rest of the text
  // lacks would run to its end.
  if (offset >= text.size()) return {};
  std::size_t end = offset;
  while (end < text.size() && text[end] != '\r' && text[end] != '.' && text[end] != '?') ++end;
  return text.substr(offset, end + 1 - offset);  // substr stops at the text's end
}

std::string_view TrimSentence(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

std::string_view VerdictWord(Verdict verdict) {
  switch (verdict) {
    case Verdict::Yes:
      return "yes";
    case Verdict::Sometimes:
      return "sometimes";
    case Verdict::Maybe:
      break;
  }
  return "maybe";
}

StatementRef StatementList::at(std::size_t i) const {
  if (i >= size()) throw std::out_of_range("StatementList::at");
  return (*this)[i];
}

void StatementList::Add(std::span<const WordIndex> words) {
  words_.insert(words_.end(), words.begin(), words.end());
  starts_.push_back(words_.size());
}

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

void StatementList::Replace(std::size_t first, std::size_t count, const StatementList& with) {
  assert(first + count <= size());
  const std::uint64_t begin = starts_[first];
  const std::uint64_t end = starts_[first + count];
  bool sameLengths = with.size() == count;
  for (std::size_t i = 0; sameLengths && i < count; ++i) {
    sameLengths = starts_[first + i + 1] - begin == with.starts_[i + 1];
  }
  if (sameLengths) {  // as typing in a statement leaves it: the words are written over
    std::copy(with.words_.begin(), with.words_.end(),
              words_.begin() + static_cast<std::ptrdiff_t>(begin));
    return;
  }
  // Words and starts are moved in place, as one edit of a large list is a move of its tail.
  const std::size_t oldWords = end - begin;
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
  starts_.Replace(first + 1, count, starts,
                  static_cast<std::int64_t>(newWords) - static_cast<std::int64_t>(oldWords));
}

void StatementList::Reserve(std::size_t statements, std::size_t words) {
  starts_.reserve(starts_.size() + statements);
  words_.reserve(words_.size() + words);
}

void StatementList::AppendMapped(const StatementList& other, std::span<const WordIndex> map) {
  const std::size_t base = words_.size();
  words_.resize(base + other.words_.size());
  WordIndex* out = words_.data() + base;
  for (const WordIndex word : other.words_) *out++ = map[static_cast<std::size_t>(word)];
  starts_.reserve(starts_.size() + other.size());
  for (std::size_t i = 1; i < other.starts_.size(); ++i) starts_.push_back(base + other.starts_[i]);
}

void StatementList::clear() {
  LargeVector<WordIndex>().swap(words_);
  starts_ = StartAtZero();
}

Rule QuestionList::operator[](std::size_t i) const {
  const std::span<const WordIndex> words = Words(i);
  return Rule(std::vector<WordIndex>(words.begin(), words.end()));
}

std::string_view QuestionList::Text(std::size_t i) const {
  if (viewing_) return SentenceAt(text_, offsets_[i]);
  const std::uint64_t begin = sentenceStarts_[i];
  return std::string_view(sentences_).substr(begin, sentenceStarts_[i + 1] - begin);
}

std::span<const WordIndex> QuestionList::RuleWords(std::size_t rule) const {
  const std::uint64_t begin = ruleStarts_[rule];
  return std::span<const WordIndex>(words_).subspan(begin, ruleStarts_[rule + 1] - begin);
}

void QuestionList::ViewText(std::string_view text) {
  assert(empty());
  viewing_ = true;
  text_ = text;
}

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
    if (!inText) Hold();
  }
  ruleOf_.push_back(FindOrAddRule(rule));
  offsets_.push_back(offset);
  if (!viewing_) {
    sentences_.append(sentence);
    sentenceStarts_.push_back(sentences_.size());
  }
}

std::uint32_t QuestionList::FindOrAddRule(std::span<const WordIndex> rule) {
  const auto keyOf = [](std::span<const WordIndex> words) {
    return SipHash13(ProcessHashKey(), std::string_view(reinterpret_cast<const char*>(words.data()),
                                                        words.size() * sizeof(WordIndex)));
  };
  // The table stays at most half full, so a probe ends soon at an empty slot.
  if ((RuleCount() + 1) * 2 > ruleSlots_.size()) {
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
    if (std::equal(held.begin(), held.end(), rule.begin(), rule.end())) return r;
  }
  const auto added = static_cast<std::uint32_t>(RuleCount());
  words_.insert(words_.end(), rule.begin(), rule.end());
  ruleStarts_.push_back(words_.size());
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
  offsets_.Replace(first, 0, {}, delta);
}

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

void AppendAnswerLine(std::string& report, std::string_view question, Verdict verdict) {
  report.push_back('\n');
  report.append(question);
  report.append(" - ");
  report.append(VerdictWord(verdict));
}

std::size_t AnswerLineLength(std::string_view question, Verdict verdict) {
  return 1 + question.size() + 3 + VerdictWord(verdict).size();
}

Reasoner::Reasoner() = default;

Reasoner::~Reasoner() { Clear(); }

void Reasoner::Clear() {
  Facts.clear();
  Questions.clear();
  FactOffsets.clear();
}

namespace {

// Link words join content words and never enter a rule. The comparison is exact: the normal form
// has already lowered A to Z, so "Is" and "IS" are link words too.
bool IsContentWord(std::string_view word) { return !IsLinkWord(word); }

}  // namespace

namespace {

// Room in the lists for the sentences of `text`, counted ahead so that each list is made once at
// its final size: on a large text, growing by doubling would touch about twice the memory.
// Every "?" ends a question. A statement ends with "." or with a CR, and one that ends with a CR
// and is not blank holds the start of a word; a statement's words are among the word starts.
struct ReadRoom {
  std::size_t Questions = 0;
  std::size_t Statements = 0;
  std::size_t Words = 0;
};

ReadRoom RoomFor(std::string_view text) {
  const SentenceByteCounts counts = CountSentenceBytes(text);
  return ReadRoom{counts.questionMarks,
                    counts.fullStops + std::min(counts.carriageReturnsAfterText, counts.wordStarts),
                    counts.wordStarts};
}

// A text of this many bytes or more is read with its mid-size blocks in small pages.
constexpr std::size_t kUnpooledTextBytes = std::size_t{4} << 20;

// A part is read and handed on in pieces of about this many bytes of text.
constexpr std::size_t kReadPieceBytes = std::size_t{1} << 20;
// A part's thread judges how many of its words are new only after reading this many.
constexpr std::size_t kWordsBeforeGivingUp = std::size_t{1} << 16;

bool IsDelimiter(char c) { return c == '\r' || c == '.' || c == '?'; }

// The first place at or after `at` that follows a delimiter, or the end of `text`: where the
// one-thread reader starts a sentence too.
std::size_t NextCut(std::string_view text, std::size_t at) {
  while (at < text.size() && !IsDelimiter(text[at])) ++at;
  return at < text.size() ? at + 1 : text.size();
}

}  // namespace

// What a part's thread has read of one piece of its part, with the part's own word numbers, and
// the words of the part first met in it.
struct Reasoner::ReadPiece {
  StatementList Facts;
  OffsetList FactOffsets;
  QuestionList Questions;
  std::string NewWords;                    // one after another
  std::vector<std::uint32_t> NewWordEnds;  // where each ends in NewWords
};

// A part of a text read on a thread of its own. The thread alone touches Words; the pieces pass
// to the merging thread through the queue, so that a piece's memory goes as soon as it is merged
// and the part never holds much more than what the merge has yet to catch up with.
struct Reasoner::ReaderPart {
  Vocabulary Words;
  std::size_t Begin = 0;
  std::size_t End = 0;
  std::promise<ReadRoom> Room;  // the part's bytes counted, given before it is read
  std::mutex Mutex;
  std::condition_variable Changed;
  std::deque<std::unique_ptr<ReadPiece>> Ready;
  bool Done = false;
  std::exception_ptr Failure;
  std::atomic<bool> Stop{false};
  // Where the merging thread goes on reading the part itself: the end, unless the part's thread
  // gave up early.
  std::size_t ResumeAt = 0;
};

void Reasoner::Compile(const std::vector<std::string_view>& sentences, std::string_view text) {
  Words.Add("?");
  ReaderScratch scratch;
  const ReadInto into{Words, Facts, FactOffsets, Questions};
  for (const std::string_view sentence : sentences) {
    CompileSentence(into, sentence, text, scratch);
  }
}

void Reasoner::CompileRange(const ReadInto& into, std::string_view text, std::size_t begin,
                            std::size_t end) {
  ReaderScratch scratch;
  const std::string_view range = text.substr(begin, end - begin);
  NextByteOf<3> delimiters(range, {'\r', '.', '?'});
  std::size_t start = 0;
  for (std::size_t at = delimiters.From(0); at < range.size(); at = delimiters.From(at + 1)) {
    CompileSentence(into, range.substr(start, at + 1 - start), text, scratch, true);
    start = at + 1;
  }
}

void Reasoner::CompileText(std::string_view text, const RunControl* control) {
  Words.Add("?");
  if (Questions.empty()) Questions.ViewText(text);
  const ReadInto into{Words, Facts, FactOffsets, Questions};
  // The shared huge pages spare a text of a few megabytes most of its page faults: its lists and
  // tables are mid-size blocks, which they take whole. A larger text's lists are large blocks
  // anyway; its vocabulary's steps of growth would pin slabs that are mostly empty, and such a
  // text is where memory counts most.
  const UnpooledBlocks unpooled(text.size() >= kUnpooledTextBytes);

  // The parts: as many as there are threads, each of at least ReadPartBytes, each starting just
  // after a delimiter, where the one-thread reader starts a sentence too. A sentence longer than
  // a part puts the next cut past its end, so a part may come out empty.
  std::size_t partCount = 1;
  if (control != nullptr && control->ReadPartBytes > 0) {
    partCount = std::min<std::size_t>(control->ThreadCount(), text.size() / control->ReadPartBytes);
    partCount = std::max<std::size_t>(partCount, 1);
  }
  if (partCount == 1) {
    const ReadRoom room = RoomFor(text);
    Questions.Reserve(room.Questions);
    Facts.Reserve(room.Statements, room.Words);
    FactOffsets.reserve(FactOffsets.size() + room.Statements);
    CompileRange(into, text, 0, text.size());
    return;
  }

  // Part 0 is read by the thread that merges the others afterwards, so it is given three parts in
  // four of an even share: the merge takes about a quarter of the time the reading of its part
  // took, and so the merging thread and the others end at about the same time.
  std::vector<std::size_t> cuts(partCount + 1, text.size());
  cuts[0] = 0;
  const std::size_t quarters = 4 * partCount - 1;
  for (std::size_t p = 1; p < partCount; ++p) {
    const std::size_t share = text.size() / quarters * (4 * p - 1);
    cuts[p] = NextCut(text, std::max(cuts[p - 1], share));
  }
  const std::size_t pieceBytes = std::min(kReadPieceBytes, control->ReadPartBytes);

  // Part 0 is read here, straight into the engine's lists; every other part on a thread of its
  // own, merged in text order once part 0 is done. Each part counts its own bytes first, and the
  // engine's lists are made once for the whole text from the sum.
  std::vector<std::unique_ptr<ReaderPart>> parts;
  for (std::size_t p = 1; p < partCount; ++p) {
    parts.push_back(std::make_unique<ReaderPart>());
    parts.back()->Begin = cuts[p];
    parts.back()->End = cuts[p + 1];
    parts.back()->ResumeAt = cuts[p + 1];
  }
  std::vector<std::future<ReadRoom>> rooms;
  for (const std::unique_ptr<ReaderPart>& part : parts) rooms.push_back(part->Room.get_future());
  // Whatever way this ends, the threads are told to stop and joined before the parts go.
  struct StopAndJoin {
    std::vector<std::unique_ptr<ReaderPart>>& parts;
    std::vector<std::jthread> threads;
    ~StopAndJoin() {
      for (const std::unique_ptr<ReaderPart>& part : parts) part->Stop = true;
      threads.clear();
    }
  } workers{parts, {}};
  workers.threads.reserve(parts.size());
  for (std::size_t p = 0; p < parts.size(); ++p) {
    try {
      workers.threads.emplace_back(
          [&text, &part = *parts[p], pieceBytes] { ReadPart(part, text, pieceBytes); });
    } catch (const std::system_error&) {
      // No thread to be had: this part and the ones after it are read here, in their turn.
      for (; p < parts.size(); ++p) {
        ReaderPart& part = *parts[p];
        part.Room.set_value(RoomFor(text.substr(part.Begin, part.End - part.Begin)));
        part.ResumeAt = part.Begin;
        part.Done = true;
      }
    }
  }

  ReadRoom total = RoomFor(text.substr(0, cuts[1]));
  for (std::future<ReadRoom>& room : rooms) {
    const ReadRoom counted = room.get();
    total.Questions += counted.Questions;
    total.Statements += counted.Statements;
    total.Words += counted.Words;
  }
  Questions.Reserve(total.Questions);
  Facts.Reserve(total.Statements, total.Words);
  FactOffsets.reserve(FactOffsets.size() + total.Statements);
  CompileRange(into, text, 0, cuts[1]);
  for (const std::unique_ptr<ReaderPart>& part : parts) MergePart(*part, text);
}

void Reasoner::ReadPart(ReaderPart& part, std::string_view text, std::size_t pieceBytes) {
  // The pieces wait for the merge, up to a few tenths of the text at once, in lists grown as they
  // fill: in small pages they cost what they hold, not the blocks they take.
  const UnpooledBlocks unpooled;
  bool counted = false;
  try {
    part.Room.set_value(RoomFor(text.substr(part.Begin, part.End - part.Begin)));
    counted = true;
    std::size_t wordsRead = 0;
    for (std::size_t begin = part.Begin; begin < part.End && !part.Stop;) {
      // A text where most words are new (a long chain of names) gains nothing from the split:
      // the merge would look every new word up once more, and the part's own vocabulary would
      // hold them twice. The merging thread then reads the rest of the part itself.
      if (wordsRead >= kWordsBeforeGivingUp && part.Words.size() * 4 > wordsRead) {
        const std::lock_guard lock(part.Mutex);
        part.ResumeAt = begin;
        break;
      }
      const std::size_t end = std::min(part.End, NextCut(text, begin + pieceBytes - 1));
      auto piece = std::make_unique<ReadPiece>();
      piece->Questions.ViewText(text);
      const std::size_t known = part.Words.size();
      CompileRange(ReadInto{part.Words, piece->Facts, piece->FactOffsets, piece->Questions}, text,
                   begin, end);
      for (std::size_t w = known; w < part.Words.size(); ++w) {
        piece->NewWords.append(part.Words[static_cast<std::int32_t>(w)]);
        piece->NewWordEnds.push_back(static_cast<std::uint32_t>(piece->NewWords.size()));
      }
      wordsRead += piece->Facts.WordCount() + piece->Questions.size();
      {
        const std::lock_guard lock(part.Mutex);
        part.Ready.push_back(std::move(piece));
      }
      part.Changed.notify_one();
      begin = end;
    }
  } catch (...) {
    const std::lock_guard lock(part.Mutex);
    part.Failure = std::current_exception();
  }
  if (!counted) part.Room.set_value(ReadRoom{});
  {
    const std::lock_guard lock(part.Mutex);
    part.Done = true;
  }
  part.Changed.notify_one();
}

void Reasoner::MergePart(ReaderPart& part, std::string_view text) {
  std::vector<WordIndex> map;  // the part's word number -> the engine's
  std::vector<WordIndex> rule;
  for (;;) {
    std::unique_ptr<ReadPiece> piece;
    {
      std::unique_lock lock(part.Mutex);
      part.Changed.wait(lock, [&part] { return !part.Ready.empty() || part.Done; });
      if (part.Ready.empty()) {
        if (part.Failure) std::rethrow_exception(part.Failure);
        break;
      }
      piece = std::move(part.Ready.front());
      part.Ready.pop_front();
    }
    std::size_t from = 0;
    for (const std::uint32_t end : piece->NewWordEnds) {
      map.push_back(Words.FindOrAdd(std::string_view(piece->NewWords).substr(from, end - from)));
      from = end;
    }
    Facts.AppendMapped(piece->Facts, map);
    for (std::size_t i = 0; i < piece->FactOffsets.size(); ++i) {
      FactOffsets.push_back(piece->FactOffsets[i]);
    }
    for (std::size_t q = 0; q < piece->Questions.size(); ++q) {
      const std::span<const WordIndex> words = piece->Questions.Words(q);
      rule.resize(words.size());
      for (std::size_t i = 0; i < words.size(); ++i) {
        rule[i] = map[static_cast<std::size_t>(words[i])];
      }
      Questions.Add(rule, piece->Questions.Text(q), piece->Questions.Offset(q));
    }
  }
  if (part.ResumeAt < part.End) {
    CompileRange(ReadInto{Words, Facts, FactOffsets, Questions}, text, part.ResumeAt, part.End);
  }
}

void Reasoner::CompileSentence(const ReadInto& into, std::string_view sentence,
                               std::string_view text, ReaderScratch& scratch, bool split) {
  const std::string_view trimmed = TrimSentence(sentence);
  if (trimmed.empty() || trimmed == kAnswersMarker) return;

  // The words of the normal form (the sentence lowered, trimmed, one space appended) are the
  // trimmed runs between spaces, "." and "?". A sentence cut at its delimiter (`split`, as
  // SplitSentences cuts) holds "." or "?" only as that delimiter, at its end, so its words are the
  // runs between the spaces of the sentence without that delimiter; any other sentence has its
  // inner "." and "?" turned into spaces first. Lowering touches only A to Z, which are neither
  // delimiters nor trimmed, so each word is lowered on its own, and only when it holds such a
  // letter; a word of ASCII alone is then its own folded key.
  std::vector<WordIndex>& items = scratch.Items;
  items.clear();
  std::string_view body = trimmed;
  bool question = body.back() == '?';
  if (question || body.back() == '.') body.remove_suffix(1);
  assert(!split || (std::memchr(body.data(), '.', body.size()) == nullptr &&
                    std::memchr(body.data(), '?', body.size()) == nullptr));
  if (!split && (std::memchr(body.data(), '.', body.size()) != nullptr ||
                 std::memchr(body.data(), '?', body.size()) != nullptr)) {
    scratch.Spaced.assign(body);
    for (char& c : scratch.Spaced) {
      if (c == '?') question = true;
      if (c == '.' || c == '?') c = ' ';
    }
    body = scratch.Spaced;
  }
  // The lowered words of the sentence lie one after another in a buffer with room for the whole
  // sentence, so it never moves while the words that view it wait.
  scratch.Lowered.clear();
  scratch.Lowered.reserve(body.size());

  // The words are looked up a few at a time: each one's slot of the vocabulary is asked for
  // ahead, so that the cache misses of the few overlap, and then they are looked up in the order
  // they stand, which is the order a new word gets its index in. A word beyond ASCII is folded
  // as it is looked up.
  struct PendingWord {
    std::string_view word;
    std::uint64_t hash;  // taken only when ascii
    bool ascii;
  };
  constexpr std::size_t kLookAhead = 8;
  std::array<PendingWord, kLookAhead> pending;
  std::size_t waiting = 0;
  const auto lookUp = [&] {
    for (std::size_t i = 0; i < waiting; ++i) {
      const PendingWord& word = pending[i];
      const std::int32_t index = word.ascii ? into.Words.FindOrAddFolded(word.word, word.hash)
                                            : into.Words.FindOrAdd(word.word);
      if (IsContentWord(word.word)) items.push_back(index);
    }
    waiting = 0;
  };
  for (std::size_t begin = 0;;) {
    const std::size_t space = NextByte(body, begin, ' ');
    std::string_view word = TrimSentence(body.substr(begin, space - begin));
    if (!word.empty()) {
      const WordLetters letters = LettersOf(word);
      if (letters.upper) {
        const std::size_t at = scratch.Lowered.size();
        assert(at + word.size() <= scratch.Lowered.capacity());
        scratch.Lowered.append(word);
        for (std::size_t i = at; i < scratch.Lowered.size(); ++i) {
          scratch.Lowered[i] = LowerAToZ(scratch.Lowered[i]);
        }
        word = std::string_view(scratch.Lowered).substr(at);
      }
      PendingWord& next = pending[waiting++];
      next.word = word;
      next.ascii = !letters.beyondAscii;
      if (next.ascii) {
        next.hash = into.Words.HashOfKey(word);
        into.Words.Prefetch(next.hash);
      }
      if (waiting == kLookAhead) lookUp();
    }
    if (space == body.size()) break;
    begin = space + 1;
  }
  lookUp();

  // Addresses compared as numbers: the sentence need not lie in `text` at all.
  const auto at = reinterpret_cast<std::uintptr_t>(sentence.data());
  const auto begin = reinterpret_cast<std::uintptr_t>(text.data());
  const bool inText = !text.empty() && at >= begin && at - begin <= text.size();
  const std::size_t offset = inText ? static_cast<std::size_t>(at - begin) : 0;
  if (question) {
    into.Questions.Add(items, sentence, offset);
  } else {
    into.FactOffsets.push_back(offset);
    into.Facts.Add(items);
  }
}

Reasoner::SentenceKind Reasoner::ReadSentence(std::string_view sentence,
                                              std::vector<WordIndex>& words) {
  StatementList facts;
  OffsetList factOffsets;
  QuestionList questions;
  ReaderScratch scratch;
  CompileSentence(ReadInto{Words, facts, factOffsets, questions}, sentence, {}, scratch);
  if (!facts.empty()) {
    words.assign(facts[0].Items.begin(), facts[0].Items.end());
    return SentenceKind::Statement;
  }
  if (!questions.empty()) {
    const std::span<const WordIndex> rule = questions.Words(0);
    words.assign(rule.begin(), rule.end());
    return SentenceKind::Question;
  }
  words.clear();
  return SentenceKind::None;
}

bool Reasoner::RuleMatches(StatementRef rule, StatementRef pattern) {
  const std::size_t n = pattern.Items.size();
  for (std::size_t i = 0; i < n; ++i) {
    const WordIndex entry = pattern.Items[i];
    if (entry != kWildcard && i < rule.Items.size() && rule.Items[i] != entry) return false;
    if (i == n - 1 && entry != kWildcard && rule.Items.size() != n) return false;
  }
  return true;
}

std::vector<StatementRef> Reasoner::FindFacts(const Rule& pattern) const {
  std::vector<StatementRef> found;
  for (const StatementRef fact : Facts) {
    if (RuleMatches(fact, pattern)) found.push_back(fact);
  }
  return found;
}

RuleList Reasoner::Expand(const Rule& rule, ExpandBounds* bounds,
                            std::size_t maxRecords) const {
  struct Frame {
    std::vector<WordIndex> rule;
    std::size_t position = 0;
    std::vector<StatementRef> matches;
    std::size_t next = 0;
  };
  RuleList output;
  ExpandBounds met;
  std::size_t records = 0;
  // The rules from the input down to the one being expanded. They are distinct, since a rule
  // equal to one of them is never expanded.
  std::set<std::vector<WordIndex>> path;
  std::vector<Frame> stack;

  const auto matchesAt = [this](const std::vector<WordIndex>& items, std::size_t p) {
    return FindFacts(Rule{items[p], kWildcard});
  };
  const auto push = [&](std::vector<WordIndex> items) {
    path.insert(items);
    Frame frame;
    frame.matches = matchesAt(items, 0);
    frame.rule = std::move(items);
    stack.push_back(std::move(frame));
  };
  if (!rule.Items.empty()) push(rule.Items);

  while (!stack.empty() && !met.RecordLimit) {
    Frame& frame = stack.back();
    const std::size_t n = frame.rule.size();
    if (frame.next == frame.matches.size()) {
      if (++frame.position < n) {
        frame.matches = matchesAt(frame.rule, frame.position);
        frame.next = 0;
      } else {
        path.erase(frame.rule);
        stack.pop_back();
      }
      continue;
    }
    if (records == maxRecords) {
      met.RecordLimit = true;
      break;
    }
    ++records;

    const std::size_t p = frame.position;
    const StatementRef fact = frame.matches[frame.next++];
    Rule tail;
    if (fact.Items.size() > 1) tail.Items.assign(fact.Items.begin() + 1, fact.Items.end());

    auto rewritten = std::make_unique<Rule>(frame.rule);
    rewritten->Items.erase(rewritten->Items.begin() + static_cast<std::ptrdiff_t>(p));
    rewritten->Items.insert(rewritten->Items.begin() + static_cast<std::ptrdiff_t>(p),
                            tail.Items.begin(), tail.Items.end());
    std::vector<WordIndex> child = rewritten->Items;
    output.push_back(std::move(rewritten));

    if (p == 0 || p == n - 1) {
      Rule remainder;
      if (p == 0) remainder.Items.assign(frame.rule.begin() + 1, frame.rule.end());
      if (p == n - 1)
        remainder.Items.insert(remainder.Items.end(), frame.rule.begin(), frame.rule.end() - 1);
      if (RuleMatches(remainder, tail)) {
        if (p == 0) output.push_back(std::make_unique<TrueMarker>());
        if (p == n - 1) output.push_back(std::make_unique<SometimesMarker>());
      }
    }
    output.push_back(std::make_unique<HierarchyStepMarker>());

    if (child.empty() || path.count(child) != 0) continue;
    if (child.size() > kMaxExpandedRuleLength) {
      met.RuleTooLong = true;
      continue;
    }
    push(std::move(child));  // invalidates `frame`
  }
  if (bounds != nullptr) *bounds = met;
  return output;
}

std::unique_ptr<Rule> Reasoner::Judge(const RuleList& list) const { return JudgeList(list); }

std::unique_ptr<Rule> Reasoner::Judge(const std::vector<const Rule*>& list) const {
  return JudgeList(list);
}

namespace {

// Answers are handed on in chunks of this many, so that a run of millions of questions holds none
// of them for long and a sink sees few calls.
constexpr std::size_t kAnswerChunk = 4096;

// A search of one distinct rule of the questions. The rule is copied into a Rule that the
// searcher reuses, so no question keeps a Rule of its own.
class RuleSearcher {
 public:
  explicit RuleSearcher(const StatementLayout& layout) : search_(layout) {}
  void SetCancel(const std::atomic<bool>* cancel) { search_.SetCancel(cancel); }
  // The rule likely to be searched after the next one, whose first lines are fetched meanwhile.
  void SetAfterNext(std::span<const WordIndex> words) { search_.SetAfterNext(words); }
  QuestionAnswer Search(std::span<const WordIndex> words, Explanation* explanation) {
    rule_.Items.assign(words.begin(), words.end());
    search_.SetExplanation(explanation);
    return search_.Search(rule_);
  }
  // The work the last Search spent, which the run's budget is charged.
  std::uint64_t WorkSpent() const { return search_.WorkSpent(); }

 private:
  VerdictSearch search_;
  Rule rule_;
};

// The threads that search the questions of one Answer, taking the distinct rules in turn from a
// shared counter, each with a search of its own over the one layout. The thread that called
// Answer is one of them: while it waits for the answers in question order, it takes rules from
// the counter too, and blocks only when every rule is taken and the one it needs is still being
// searched. So a run of `jobs` searchers has `jobs` threads, and the others never wake it but for
// that answer: a third thread woken for each answer would take turns with the searchers on the
// cores and slow them. Stops and joins its threads when it goes, on every way out.
//
// A thread that cannot be started is no failure: the rules are taken from the counter by
// whichever searchers there are, the calling thread at least, and the answers are the same. Nor is
// a searcher that runs out of memory: it gives its rule back and ends, and the rule is searched
// again by another searcher, the calling thread at least, once the failed one's memory is free.
// Only a failure of the calling thread's own search, or one that is not for want of memory,
// fails the run.
//
// The run's budget is charged by the caller, in rule order (see RunControl::Budget), from the
// work each search reports. The searchers only stop taking rules once the searches finished so far
// have spent the budget between them: the rules are taken in order, so those searches all belong
// to rules below the counter, and so does the first rule that the budget leaves unsearched.
class AnswerWorkers {
 public:
  // With `explained` (one slot per rule), each searcher also fills the explanation of each rule it
  // searches; a slot is written by one searcher and read only after Wait has seen it done.
  AnswerWorkers(const StatementLayout& layout, const QuestionList& questions,
                  const RunControl* control, unsigned jobs, const StatementList& facts,
                  Explanation* explained, std::uint64_t budget)
      : questions_(questions),
        control_(control),
        facts_(facts),
        explained_(explained),
        found_(questions.RuleCount()),
        work_(questions.RuleCount(), 0),
        done_(questions.RuleCount(), 0),
        jobs_(jobs),
        budget_(budget),
        own_(layout) {
    own_.SetCancel(control_ != nullptr ? control_->Cancel : nullptr);
    // Each searcher but the calling thread can give back one rule at most.
    abandoned_.reserve(jobs);
    threads_.reserve(jobs - 1);
    for (unsigned j = 1; j < jobs; ++j) {
      try {
        threads_.emplace_back([this, &layout] { Work(layout); });
      } catch (const std::system_error&) {
        break;  // the system has no more threads to give: answer on those there are
      }
    }
  }
  ~AnswerWorkers() {
    stop_ = true;
    threads_.clear();  // joins
  }
  AnswerWorkers(const AnswerWorkers&) = delete;
  AnswerWorkers& operator=(const AnswerWorkers&) = delete;

  struct Found {
    QuestionAnswer answer;
    std::uint64_t work;
  };

  // The answer for rule `index` and the work its search spent, once a searcher has it; nothing
  // when the run was stopped first. A failure of another searcher (out of memory) is raised here,
  // on the caller's thread.
  std::optional<Found> Wait(std::size_t index) {
    for (;;) {
      {
        const std::lock_guard lock(mutex_);
        if (failure_) std::rethrow_exception(failure_);
        if (done_[index]) return Found{found_[index], work_[index]};
      }
      if (control_ != nullptr && control_->Cancelled()) return std::nullopt;
      if (!SearchNext(own_)) break;
    }
    // Every rule is taken: the one asked for is being searched on another thread.
    std::unique_lock lock(mutex_);
    waitingFor_ = index;
    while (!done_[index] && !failure_) {
      if (!abandoned_.empty()) {  // a searcher gave its rule back: search it here
        waitingFor_ = kNobodyWaits;
        lock.unlock();
        SearchNext(own_);
        lock.lock();
        waitingFor_ = index;
        continue;
      }
      // Woken by that answer, or by a rule given back; looks at the cancel flag at least every
      // 10 ms meanwhile.
      changed_.wait_for(lock, std::chrono::milliseconds(10));
      if (control_ != nullptr && control_->Cancelled()) return std::nullopt;
    }
    waitingFor_ = kNobodyWaits;
    if (failure_) std::rethrow_exception(failure_);
    return Found{found_[index], work_[index]};
  }

 private:
  static constexpr std::size_t kNobodyWaits = static_cast<std::size_t>(-1);

  // Takes the next rule from the counter and searches it; false when every rule is taken, or
  // when the searches so far have spent the run's budget.
  bool SearchNext(RuleSearcher& search) {
    std::size_t index = kNobodyWaits;
    if (anyAbandoned_.load(std::memory_order_acquire)) {
      const std::lock_guard lock(mutex_);
      if (!abandoned_.empty()) {
        index = abandoned_.back();
        abandoned_.pop_back();
        anyAbandoned_ = !abandoned_.empty();
      }
    }
    if (index == kNobodyWaits) {
      if (spent_.load(std::memory_order_relaxed) >= budget_) return false;
      index = next_.fetch_add(1);
      if (index >= questions_.RuleCount()) return false;
    }
    Explanation* const explanation = explained_ != nullptr ? &explained_[index] : nullptr;
    // The searchers take the rules in turn, so this one's next is most often `jobs` on, and the
    // one after it twice that.
    if (index + 2 * jobs_ < questions_.RuleCount()) {
      search.SetAfterNext(questions_.RuleWords(index + 2 * jobs_));
    }
    QuestionAnswer answer;
    try {
      answer = search.Search(questions_.RuleWords(index), explanation);
    } catch (const std::bad_alloc&) {
      const std::lock_guard lock(mutex_);
      abandoned_.push_back(index);  // reserved room: giving a rule back never allocates
      anyAbandoned_ = true;
      changed_.notify_all();
      throw;
    }
    if (explanation != nullptr && !(control_ != nullptr && control_->Cancelled())) {
      CompleteExplanation(facts_, *explanation);
    }
    const std::uint64_t work = search.WorkSpent();
    spent_.fetch_add(work, std::memory_order_relaxed);
    const std::lock_guard lock(mutex_);
    found_[index] = answer;
    work_[index] = work;
    done_[index] = 1;
    if (waitingFor_ == index) changed_.notify_one();
    return true;
  }

  void Work(const StatementLayout& layout) {
    try {
      RuleSearcher search(layout);
      search.SetCancel(control_ != nullptr ? control_->Cancel : nullptr);
      while (!stop_ && !(control_ != nullptr && control_->Cancelled())) {
        if (!SearchNext(search)) return;
      }
    } catch (const std::bad_alloc&) {
      // This searcher's rule, if it had one, was given back; the others go on without it.
    } catch (...) {
      {
        std::lock_guard lock(mutex_);
        if (!failure_) failure_ = std::current_exception();
      }
      stop_ = true;
      changed_.notify_all();
    }
  }

  const QuestionList& questions_;
  const RunControl* control_;
  const StatementList& facts_;
  Explanation* explained_;
  std::atomic<std::size_t> next_{0};
  std::atomic<bool> stop_{false};
  std::atomic<std::uint64_t> spent_{0};  // the work of every search finished, in any order
  std::vector<std::size_t> abandoned_;   // rules given back by searchers that ran out of memory
  std::atomic<bool> anyAbandoned_{false};
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<QuestionAnswer> found_;
  std::vector<std::uint64_t> work_;
  std::vector<char> done_;
  std::size_t jobs_;
  std::uint64_t budget_;
  std::size_t waitingFor_ = kNobodyWaits;  // the rule the calling thread is blocked on
  std::exception_ptr failure_;
  RuleSearcher own_;                 // the calling thread's search
  std::vector<std::jthread> threads_;  // last, so the threads end before what they use goes
};

}  // namespace

unsigned RunControl::ThreadCount() const {
  if (Jobs != 0) return Jobs;
  return std::max(1u, std::thread::hardware_concurrency());
}

bool Reasoner::Answer(const AnswerSink& sink, const RunControl* control) const {
  std::vector<Explanation>* const explanations =
      control != nullptr ? control->Explanations : nullptr;
  if (explanations != nullptr) {
    explanations->clear();
    explanations->reserve(Questions.size());
  }
  if (Questions.empty()) {
    if (control != nullptr && control->Progress) control->Progress(0, 0);
    return true;
  }

  // The same rule over the same statements always gets the same answer, so each distinct rule of
  // the questions is searched once; that matters when a search runs into its bounds.
  const std::size_t ruleCount = Questions.RuleCount();
  const StatementLayout layout(Facts, Words.Count());
  const unsigned jobs =
      control == nullptr
          ? 1u
          : static_cast<unsigned>(std::min<std::size_t>(control->ThreadCount(), ruleCount));
  const std::uint64_t budget = control != nullptr ? control->Budget : kDefaultRunBudget;
  // The budget is charged in rule order: rules are numbered in the order of their first question,
  // so each rule is met first right after every rule below it. `spent` is the work of the rules
  // below `nextRule`; `budgetFrom` is the first rule the budget left unsearched, once there is one:
  // every rule from it on is left unsearched too.
  std::uint64_t spent = 0;
  std::size_t nextRule = 0;
  std::size_t budgetFrom = ruleCount;
  // One thread: the searches run here, one after the other, each as its question comes.
  std::optional<RuleSearcher> search;
  std::vector<QuestionAnswer> found;
  std::vector<Explanation> explained;  // by distinct rule, when asked for
  std::optional<AnswerWorkers> workers;
  std::vector<std::uint32_t> lastAsked;  // by distinct rule, the last question that asks it
  if (explanations != nullptr) {
    explained.resize(ruleCount);
    lastAsked.resize(ruleCount);
    for (std::size_t i = 0; i < Questions.size(); ++i) {
      lastAsked[Questions.RuleOf(i)] = static_cast<std::uint32_t>(i);
    }
  }
  if (jobs <= 1) {
    search.emplace(layout);
    search->SetCancel(control != nullptr ? control->Cancel : nullptr);
  } else {
    workers.emplace(layout, Questions, control, jobs, Facts,
                    explanations != nullptr ? explained.data() : nullptr, budget);
  }
  found.resize(ruleCount);

  std::vector<QuestionAnswer> chunk;
  chunk.reserve(std::min(kAnswerChunk, Questions.size()));
  // A stopped run still hands on every answer it found before the stop.
  const auto stopped = [&] {
    if (!chunk.empty()) sink(chunk);
    return false;
  };
  for (std::size_t i = 0; i < Questions.size(); ++i) {
    if (control != nullptr) {
      if (control->Cancelled()) return stopped();
      if (control->Progress) control->Progress(i, Questions.size());
    }
    const std::uint32_t r = Questions.RuleOf(i);
    if (r == nextRule) {  // the rule's first question
      ++nextRule;
      if (spent >= budget) {
        budgetFrom = std::min<std::size_t>(budgetFrom, r);
        found[r] = kBudgetSpentAnswer;
      } else if (workers) {
        const std::optional<AnswerWorkers::Found> got = workers->Wait(r);
        if (!got) return stopped();
        found[r] = got->answer;
        spent += got->work;
      } else {
        Explanation* const explanation = explanations != nullptr ? &explained[r] : nullptr;
        if (i + 2 < Questions.size()) {
          search->SetAfterNext(Questions.RuleWords(Questions.RuleOf(i + 2)));
        }
        found[r] = search->Search(Questions.RuleWords(r), explanation);
        spent += search->WorkSpent();
        if (explanation != nullptr && !(control != nullptr && control->Cancelled())) {
          CompleteExplanation(Facts, *explanation);
        }
      }
    }
    assert(r < nextRule);
    const QuestionAnswer answer = found[r];
    // A search that was stopped has no verdict to report.
    if (control != nullptr && control->Cancelled()) return stopped();
    chunk.push_back(answer);
    if (explanations != nullptr) {
      // A rule's explanation is copied for each question that asks it but the last, which
      // takes it. A rule the budget left unsearched has its own: a searcher that took it before
      // the budget was known to be spent may still be writing the slot.
      if (r >= budgetFrom) {
        Explanation unsearched;
        const std::span<const WordIndex> words = Questions.RuleWords(r);
        unsearched.Rule.assign(words.begin(), words.end());
        unsearched.CutShortBy = SearchBound::RunBudget;
        explanations->push_back(std::move(unsearched));
      } else if (lastAsked[r] == i) {
        explanations->push_back(std::move(explained[r]));
      } else {
        explanations->push_back(explained[r]);
      }
    }
    if (chunk.size() == kAnswerChunk) {
      sink(chunk);
      chunk.clear();
    }
  }
  if (!chunk.empty()) sink(chunk);
  if (control != nullptr && control->Progress)
    control->Progress(Questions.size(), Questions.size());
  return true;
}

bool Reasoner::Answer(std::string& report, std::vector<QuestionAnswer>* answers,
                      const RunControl* control) const {
  // Made once at a size that no verdict's word can pass, so a run of millions of questions does
  // not copy its report while it grows.
  std::size_t reportSize = report.size();
  for (std::size_t q = 0; q < Questions.size(); ++q) {
    reportSize += AnswerLineLength(Questions.Text(q), Verdict::Sometimes);
  }
  report.reserve(reportSize);
  if (answers != nullptr) answers->reserve(answers->size() + Questions.size());
  std::size_t next = 0;
  return Answer(
      [&](std::span<const QuestionAnswer> chunk) {
        for (const QuestionAnswer answer : chunk) {
          AppendAnswerLine(report, Questions.Text(next++), answer.Verdict);
        }
        if (answers != nullptr) answers->insert(answers->end(), chunk.begin(), chunk.end());
      },
      control);
}

void Reasoner::ReleaseReaderMemory() {
  // An index of a few megabytes is kept, as making it again would cost the next run more than
  // holding it does; a large one is the largest thing the reader leaves behind, and no step of
  // answering looks a word up.
  constexpr std::size_t kKeptIndexBytes = std::size_t{8} << 20;
  if (Words.IndexBytes() > kKeptIndexBytes) Words.ReleaseIndex();
}

bool Reasoner::Run(std::string_view text, const AnswerSink& sink, const RunControl* control) {
  Clear();
  // The sentences are read as they are split, without a list of them: a text of millions of
  // empty lines would need more memory for the list than for itself.
  CompileText(text, control);
  ReleaseReaderMemory();
  return Answer(sink, control);
}

bool Reasoner::Run(std::string_view text, std::string& report, std::vector<QuestionAnswer>* answers,
                   const RunControl* control) {
  Clear();
  // The sentences are read as they are split, without a list of them: a text of millions of
  // empty lines would need more memory for the list than for itself.
  CompileText(text, control);
  ReleaseReaderMemory();
  // `report` may be the string that `text` views, so the answers must not read it.
  HoldQuestionTexts();
  return Answer(report, answers, control);
}

bool Reasoner::Run(const std::vector<std::string>& lines, std::string& report,
                   std::vector<QuestionAnswer>* answers, const RunControl* control) {
  return Run(JoinLinesCrLf(lines), report, answers, control);
}

}  // namespace mirvak
