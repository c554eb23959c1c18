// The reader: Compile and CompileText file a text's sentences as statements and questions, on the
// run's thread or, for a large text, on several, whose parts are merged so that the statements,
// questions and word numbering come out as one thread would make them.
#include <algorithm>
#include <array>
#include <cassert>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <future>
#include <mutex>
#include <system_error>
#include <thread>

#include "base/ByteScan.h"
#include "base/FoldCase.h"
#include "base/LargeBlocks.h"
#include "engine/Reasoner.h"

namespace mirvak {

namespace {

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

}  // namespace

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
  NextByteOf<3> delimiters(range, kSentenceDelimiters);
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
  ForEachWord(body, [&](std::string_view word) {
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
  });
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

void Reasoner::Read(std::string_view text, const RunControl* control) {
  Clear();
  CompileText(text, control);
  HoldQuestionTexts();
}

void Reasoner::ReleaseReaderMemory() {
  // An index of a few megabytes is kept, as making it again would cost the next run more than
  // holding it does; a large one is the largest thing the reader leaves behind, and no step of
  // answering looks a word up.
  constexpr std::size_t kKeptIndexBytes = std::size_t{8} << 20;
  if (Words.IndexBytes() > kKeptIndexBytes) Words.ReleaseIndex();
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

}  // namespace mirvak
