#include "engine/LiveDocument.h"

#include <algorithm>
#include <cassert>
#include <functional>
#include <thread>
#include <vector>

#include "base/LineBreaks.h"
#include "engine/Syntax.h"
#include "engine/VerdictSearch.h"

namespace mirvak {

namespace {

// Where the text that the run command reads ends after an edit that replaced old[begin, oldEnd)
// by text[begin, newEnd), given where it ended before: the start of the first marker line, or
// the end of the text. Only the lines the edit touched are looked at, and the rest of the text
// only when the old marker line was among them.
std::size_t ReadEndAfter(std::string_view text, std::size_t begin, std::size_t oldEnd,
                         std::size_t newEnd, std::size_t oldReadEnd) {
  std::size_t lineStart = begin;
  while (lineStart > 0 && !IsLineBreakByte(text[lineStart - 1])) --lineStart;
  if (oldReadEnd < lineStart) return oldReadEnd;  // its line lies before the edit, unchanged
  std::size_t lineEnd = newEnd;
  while (lineEnd < text.size() && !IsLineBreakByte(text[lineEnd])) ++lineEnd;
  const std::size_t touched = FirstAnswersMarkerLine(text, lineStart, lineEnd);
  if (touched != std::string_view::npos) return touched;
  // The lines after the touched ones are the old ones, moved.
  const std::size_t oldLineEnd = lineEnd - newEnd + oldEnd;
  const std::size_t oldSize = text.size() - newEnd + oldEnd;
  if (oldReadEnd > oldLineEnd || oldReadEnd == oldSize) return oldReadEnd - oldEnd + newEnd;
  const std::size_t after = FirstAnswersMarkerLine(text, lineEnd, text.size());
  return after != std::string_view::npos ? after : text.size();
}

// What follows the last delimiter of the text read, as the run command reads it: ended by the CR
// of the line break that it puts before its marker. The copy is made in `last`.
std::string_view EndedByLineBreak(std::string_view rest, std::string& last) {
  last.assign(rest);
  last.push_back('\r');
  return last;
}

// The first index of `offsets` (ascending) at or past `offset`.
template <typename OffsetOf>
std::size_t FirstAtOrPast(std::size_t count, std::uint64_t offset, const OffsetOf& offsetOf) {
  std::size_t low = 0;
  std::size_t high = count;
  while (low < high) {
    const std::size_t mid = low + (high - low) / 2;
    if (offsetOf(mid) < offset) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  return low;
}

#ifndef NDEBUG
// True when two layouts hand the walk the same statements: the same matches for every word, in
// the same order, with the same tails, and the same empty statements. Where the tails lie in
// Tails may differ.
bool SameLayout(const StatementLayout& a, const StatementLayout& b) {
  if (a.Heads.size() != b.Heads.size() || a.Empty.size() != b.Empty.size()) return false;
  const auto same = [&](const StatementLayout::Match* x, const StatementLayout::Match* y) {
    if ((x == nullptr) != (y == nullptr)) return false;
    if (x == nullptr) return true;
    if (x->statement != y->statement || x->tailLength != y->tailLength) return false;
    return std::equal(a.TailOf(*x), a.TailOf(*x) + x->tailLength, b.TailOf(*y));
  };
  for (std::size_t w = 0; w + 1 < a.Heads.size(); ++w) {
    for (std::uint32_t k = 0;; ++k) {
      const StatementLayout::Match* x = a.Starting(static_cast<WordIndex>(w), k);
      if (!same(x, b.Starting(static_cast<WordIndex>(w), k))) return false;
      if (x == nullptr) break;
    }
  }
  for (std::size_t e = 0; e < a.Empty.size(); ++e) {
    if (a.Empty[e].statement != b.Empty[e].statement) return false;
  }
  return a.LongestTail >= b.LongestTail;
}
#endif

// What is known of one distinct rule of the questions: its answer, the work its search spent, and
// the first words that search consulted. Valid while no statement beginning with one of those
// words, and no empty statement, has changed since.
struct RuleEntry {
  QuestionAnswer Answer;
  bool Known = false;
  std::uint64_t Work = 0;
  std::vector<WordIndex> Consulted;
};

}  // namespace

struct LiveDocument::State {
  std::string text;
  Reasoner engine;
  unsigned jobs = 0;
  std::uint64_t budget = kDefaultRunBudget;

  // The text as last read, and the edits since: text[0, editBegin) is the text as last read up to
  // there, and text[editNewEnd, ...) is the text as last read from editOldEnd on.
  std::size_t readEnd = 0;  // of the text as last read
  bool pending = false;
  std::size_t editBegin = 0;
  std::size_t editOldEnd = 0;
  std::size_t editNewEnd = 0;

  std::unique_ptr<StatementLayout> layout;
  std::vector<RuleEntry> rules;  // by distinct rule of engine.Questions
  // By word: how many known rules' searches consulted it, so that an edit of statements that no
  // search consulted looks at no rule.
  std::vector<std::uint32_t> consultedBy;
  std::vector<std::uint8_t> changedWords;  // by word: 1 while a splice marks it
  std::vector<ConsultedWords> recorders;   // one per searching thread, kept from one Update on

  // The answers of the last Update that finished; `answered` says that they are those of the
  // engine's reading too.
  bool answered = true;
  std::vector<LiveQuestion> questions;
  std::size_t lastSearched = 0;
  bool budgetSpent = false;

  // Makes a rule unknown.
  void Forget(RuleEntry& entry) {
    if (entry.Known) {
      for (const WordIndex word : entry.Consulted) --consultedBy[static_cast<std::size_t>(word)];
    }
    entry = RuleEntry{};
  }

  // Re-reads the sentences the edits touched and splices them into the engine; marks the rules
  // whose searches consulted a changed first word as unknown.
  void Splice();
  // Reads text[0, readEnd) into the engine afresh, as a run reads it, with every rule unknown:
  // for a splice whose sentences are all of the text read, where nothing of the old reading
  // would be kept.
  void ReadAll(std::size_t readEnd);
  // Searches the rules that are not known, in rule order so the budget is charged as a run
  // charges it; false when cancelled.
  bool Answer(const std::atomic<bool>* cancel);
};

void LiveDocument::State::Splice() {
  const std::string_view now = text;
  std::size_t begin = editBegin;
  std::size_t oldEnd = editOldEnd;
  std::size_t newEnd = editNewEnd;
  const std::size_t oldReadEnd = readEnd;
  const std::size_t newReadEnd = ReadEndAfter(now, begin, oldEnd, newEnd, oldReadEnd);
  assert(newReadEnd == std::min(FirstAnswersMarkerLine(now, 0, now.size()), now.size()));
  pending = false;
  readEnd = newReadEnd;
  if (oldReadEnd <= begin && newReadEnd == oldReadEnd) return;  // only text below the marker
  const std::int64_t shift = static_cast<std::int64_t>(newEnd) - static_cast<std::int64_t>(oldEnd);
  const bool markerMoved =
      !(oldReadEnd >= oldEnd &&
        static_cast<std::int64_t>(newReadEnd) == static_cast<std::int64_t>(oldReadEnd) + shift);
  if (markerMoved) {
    // Which text is read changed: everything from the edit to the read end is read again. The
    // range grows at both ends alike, so the text after it still is the old text after it.
    const std::size_t grow =
        std::max({std::size_t{0}, oldReadEnd > oldEnd ? oldReadEnd - oldEnd : 0,
                  newReadEnd > newEnd ? newReadEnd - newEnd : 0});
    oldEnd += grow;
    newEnd += grow;
    begin = std::min({begin, oldReadEnd, newReadEnd});
  }

  // The sentences to read again: from the start of the one the edits begin in, to the end of the
  // first one that ends at or after the edits' end. Both are sentence boundaries of the old text
  // too, and the sentences after them are the old ones moved by `shift`.
  std::size_t readFrom = begin;
  while (readFrom > 0 && !IsDelimiter(now[readFrom - 1])) --readFrom;
  std::size_t readTo = std::max(newEnd, readFrom);
  while (readTo < newReadEnd && !IsDelimiter(now[readTo])) ++readTo;
  std::size_t oldReadTo;
  if (readTo < newReadEnd) {
    ++readTo;
    oldReadTo = static_cast<std::size_t>(static_cast<std::int64_t>(readTo) - shift);
  } else {
    readTo = newReadEnd;
    oldReadTo = oldReadEnd;
  }
  if (readFrom == 0 && readTo == newReadEnd) {
    // Every sentence is read again, so every question is filed again with its rule unknown: the
    // run's reader does it in bulk.
    ReadAll(newReadEnd);
    return;
  }

  // The old statements and questions of that range.
  const OffsetList& factOffsets = engine.FactOffsets;
  const auto factAt = [&](std::size_t i) { return factOffsets[i]; };
  const auto questionAt = [&](std::size_t i) { return engine.Questions.Offset(i); };
  const std::size_t firstFact = FirstAtOrPast(factOffsets.size(), readFrom, factAt);
  const std::size_t endFact = FirstAtOrPast(factOffsets.size(), oldReadTo, factAt);
  const std::size_t firstQuestion = FirstAtOrPast(engine.Questions.size(), readFrom, questionAt);
  const std::size_t endQuestion = FirstAtOrPast(engine.Questions.size(), oldReadTo, questionAt);

  // The new ones. What follows the last delimiter of the text read is a sentence that the run
  // command ends with the line break it puts before its marker.
  StatementList newFacts;
  std::vector<std::uint64_t> newFactOffsets;
  struct NewQuestion {
    std::vector<WordIndex> words;
    std::string_view sentence;
    std::uint64_t offset;
  };
  std::vector<NewQuestion> newQuestions;
  std::vector<WordIndex> words;
  std::string last;
  for (std::size_t at = readFrom; at < readTo;) {
    std::size_t end = at;
    while (end < readTo && !IsDelimiter(now[end])) ++end;
    std::string_view sentence;
    if (end < readTo) {
      sentence = now.substr(at, end + 1 - at);
    } else {
      assert(readTo == newReadEnd);
      sentence = EndedByLineBreak(now.substr(at, end - at), last);
    }
    switch (engine.ReadSentence(sentence, words)) {
      case Reasoner::SentenceKind::Statement:
        newFacts.Add(words);
        newFactOffsets.push_back(at);
        break;
      case Reasoner::SentenceKind::Question:
        assert(sentence.data() != last.data());  // a question ends with its own "?"
        newQuestions.push_back(NewQuestion{words, sentence, at});
        break;
      case Reasoner::SentenceKind::None:
        break;
    }
    at = std::min(end + 1, readTo);
  }

  // The statements that changed: the range without the ones it begins and ends with unchanged.
  // The others keep their order among the statements that begin with the same word, so only the
  // first words of the changed ones (old and new) change what a search meets.
  const std::size_t oldCount = endFact - firstFact;
  const std::size_t newCount = newFacts.size();
  const auto same = [&](std::size_t oldIndex, std::size_t newIndex) {
    const std::span<const WordIndex> a = engine.Facts[oldIndex].Items;
    const std::span<const WordIndex> b = newFacts[newIndex].Items;
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  };
  std::size_t head = 0;
  while (head < oldCount && head < newCount && same(firstFact + head, head)) ++head;
  std::size_t tail = 0;
  while (tail < oldCount - head && tail < newCount - head &&
         same(endFact - 1 - tail, newCount - 1 - tail)) {
    ++tail;
  }
  bool everything = false;
  std::vector<WordIndex> changed;
  const auto note = [&](StatementRef statement) {
    if (statement.Items.empty()) {
      everything = true;  // an empty statement matches at every position
    } else {
      changed.push_back(statement.Items[0]);
    }
  };
  for (std::size_t i = firstFact + head; i < endFact - tail; ++i) note(engine.Facts[i]);
  for (std::size_t i = head; i < newCount - tail; ++i) note(newFacts[i]);

  const bool factsChanged = head + tail < std::max(oldCount, newCount);
  const std::size_t removedFacts = oldCount - head - tail;
  const std::size_t insertedFacts = newCount - head - tail;
  if (factsChanged && head == 0 && tail == 0) {
    engine.Facts.Replace(firstFact, removedFacts, newFacts);
  } else if (factsChanged) {
    StatementList middle;
    for (std::size_t i = head; i < newCount - tail; ++i) middle.Add(newFacts[i].Items);
    engine.Facts.Replace(firstFact + head, removedFacts, middle);
  }
  newFacts.clear();  // read a whole document, it would stay beside the engine's own
  engine.FactOffsets.Replace(firstFact, oldCount, newFactOffsets, shift);
  std::vector<std::uint64_t>().swap(newFactOffsets);

  // The questions: moved when none changed, else filed again (cheap next to a search), each rule
  // keeping what is known of it.
  QuestionList& questionList = engine.Questions;
  if (firstQuestion == endQuestion && newQuestions.empty()) {
    questionList.ShiftOffsets(endQuestion, shift);
  } else {
    QuestionList filed;
    filed.Reserve(questionList.size() - (endQuestion - firstQuestion) + newQuestions.size());
    std::vector<RuleEntry> entries;
    // A kept question takes what is known of its rule along to its rule's new number.
    const auto keep = [&](std::size_t i, std::uint64_t offset) {
      filed.Add(questionList.Words(i), questionList.Text(i), offset);
      const std::uint32_t rule = filed.RuleOf(filed.size() - 1);
      if (rule == entries.size()) {
        RuleEntry& kept = rules[questionList.RuleOf(i)];
        entries.push_back(std::move(kept));
        kept = RuleEntry{};
      }
    };
    for (std::size_t i = 0; i < firstQuestion; ++i) keep(i, questionList.Offset(i));
    for (const NewQuestion& question : newQuestions) {
      filed.Add(question.words, question.sentence, question.offset);
      if (filed.RuleCount() > entries.size()) entries.emplace_back();
    }
    for (std::size_t i = endQuestion; i < questionList.size(); ++i) {
      keep(i,
           static_cast<std::uint64_t>(static_cast<std::int64_t>(questionList.Offset(i)) + shift));
    }
    for (RuleEntry& dropped : rules) Forget(dropped);  // the rules no question asks any more
    rules = std::move(entries);
    questionList.swap(filed);
  }
  assert(rules.size() == questionList.RuleCount());

  if (!factsChanged) {
    // New words (of questions alone) begin no statement: their heads are empty.
    layout->Replace(engine.Facts, 0, 0, 0, {}, false, engine.Words.Count());
  } else {
    // Patched rather than made again, which would cost a pass over every statement; made again
    // when much of the document changed, or once the tails it no longer uses would double it.
    if (layout->UnusedTailWords > layout->Tails.size() / 2 + 65536 ||
        (removedFacts + insertedFacts > 4096 &&
         (removedFacts + insertedFacts) * 8 > engine.Facts.size())) {
      layout = std::make_unique<StatementLayout>(engine.Facts, engine.Words.Count());
    } else {
      layout->Replace(engine.Facts, firstFact + head, removedFacts, insertedFacts, changed,
                      everything, engine.Words.Count());
      assert(SameLayout(*layout, StatementLayout(engine.Facts, engine.Words.Count())));
    }
    if (everything) {
      for (RuleEntry& entry : rules) entry = RuleEntry{};
      std::fill(consultedBy.begin(), consultedBy.end(), 0);
    } else {
      // The rules to forget are found by a scan that ends once the count of the rules that
      // consulted the changed words is used up: at once, when no search consulted them.
      changedWords.resize(static_cast<std::size_t>(engine.Words.Count()), 0);
      consultedBy.resize(changedWords.size(), 0);
      std::size_t left = 0;
      for (const WordIndex word : changed) {
        std::uint8_t& mark = changedWords[static_cast<std::size_t>(word)];
        if (mark == 0) left += consultedBy[static_cast<std::size_t>(word)];
        mark = 1;
      }
      for (std::size_t r = 0; r < rules.size() && left != 0; ++r) {
        RuleEntry& entry = rules[r];
        if (!entry.Known) continue;
        std::size_t met = 0;
        for (const WordIndex word : entry.Consulted)
          met += changedWords[static_cast<std::size_t>(word)];
        if (met == 0) continue;
        left -= met;
        Forget(entry);
      }
      assert(left == 0);
      for (const WordIndex word : changed) changedWords[static_cast<std::size_t>(word)] = 0;
    }
  }
  answered = false;
}

void LiveDocument::State::ReadAll(std::size_t readEnd) {
  rules.clear();
  const std::string_view read = std::string_view(text).substr(0, readEnd);
  RunControl control;
  control.Jobs = jobs;
  engine.Read(read, &control);
  // The reader leaves what follows the last delimiter unread; the run command ends it.
  std::size_t rest = readEnd;
  while (rest > 0 && !IsDelimiter(read[rest - 1])) --rest;
  if (rest < readEnd) {
    std::string last;
    std::vector<WordIndex> words;
    const Reasoner::SentenceKind kind =
        engine.ReadSentence(EndedByLineBreak(read.substr(rest), last), words);
    assert(kind != Reasoner::SentenceKind::Question);  // a question ends with its own "?"
    if (kind == Reasoner::SentenceKind::Statement) {
      engine.Facts.Add(words);
      engine.FactOffsets.push_back(rest);
    }
  }
  rules.resize(engine.Questions.RuleCount());
  consultedBy.assign(static_cast<std::size_t>(engine.Words.Count()), 0);
  layout = std::make_unique<StatementLayout>(engine.Facts, engine.Words.Count());
  answered = false;
}

bool LiveDocument::State::Answer(const std::atomic<bool>* cancel) {
  if (answered) return true;
  const QuestionList& questionList = engine.Questions;
  const std::size_t ruleCount = questionList.RuleCount();
  // The rules to search, in rule order, each with the work of the known rules before it: the
  // least the rules before it can have spent, so a rule past the budget by that alone is never
  // searched.
  std::vector<std::uint32_t> needed;
  std::vector<std::uint64_t> knownBefore;
  std::uint64_t known = 0;
  for (std::size_t r = 0; r < ruleCount; ++r) {
    if (rules[r].Known) {
      known += rules[r].Work;
    } else {
      needed.push_back(static_cast<std::uint32_t>(r));
      knownBefore.push_back(known);
    }
  }
  const auto cancelled = [cancel] {
    return cancel != nullptr && cancel->load(std::memory_order_relaxed);
  };

  // The searchers take the rules in order from a counter, so the searches finished when a rule is
  // taken are all of rules before it: with the known work before it, a floor of what the run
  // would have spent before it.
  std::atomic<std::size_t> next{0};
  std::atomic<std::uint64_t> finishedWork{0};
  std::vector<std::uint8_t> searched(ruleCount, 0);
  const std::int32_t wordCount = engine.Words.Count();
  RunControl control;
  control.Jobs = jobs;
  const std::size_t threads = std::min<std::size_t>(control.ThreadCount(), needed.size());
  const auto work = [&](ConsultedWords& consulted) {
    VerdictSearch search(*layout);
    search.SetCancel(cancel);
    search.SetConsulted(&consulted);
    Rule rule;
    for (;;) {
      if (cancelled()) return;
      const std::size_t k = next.fetch_add(1);
      if (k >= needed.size()) return;
      if (knownBefore[k] + finishedWork.load(std::memory_order_relaxed) >= budget) return;
      const std::uint32_t r = needed[k];
      // The searchers take the rules in turn, so this one's next is most often `threads` on, and
      // the one after it twice that.
      if (k + 2 * threads < needed.size()) {
        search.SetAfterNext(questionList.RuleWords(needed[k + 2 * threads]));
      }
      const std::span<const WordIndex> words = questionList.RuleWords(r);
      rule.Items.assign(words.begin(), words.end());
      consulted.Begin(static_cast<std::size_t>(wordCount));
      const QuestionAnswer answer = search.Search(rule);
      if (cancelled()) return;  // the search may have been stopped: its answer means nothing
      RuleEntry& entry = rules[r];
      entry.Answer = answer;
      entry.Work = search.WorkSpent();
      entry.Consulted.assign(consulted.Words().begin(), consulted.Words().end());
      entry.Known = true;
      searched[r] = 1;
      finishedWork.fetch_add(entry.Work, std::memory_order_relaxed);
    }
  };
  if (!needed.empty()) {
    if (recorders.size() < threads) recorders.resize(threads);
    std::vector<std::jthread> others;
    for (std::size_t t = 1; t < threads; ++t) {
      try {
        others.emplace_back(work, std::ref(recorders[t]));
      } catch (const std::system_error&) {
        break;  // no more threads to be had: those there are answer
      }
    }
    work(recorders[0]);
    others.clear();  // joins
  }
  consultedBy.resize(static_cast<std::size_t>(wordCount), 0);
  for (std::size_t r = 0; r < ruleCount; ++r) {
    if (searched[r] == 0) continue;
    for (const WordIndex word : rules[r].Consulted) ++consultedBy[static_cast<std::size_t>(word)];
  }
  if (cancelled()) return false;

  // The answers as a run gives them: each rule in turn charged its work, until the budget is spent.
  std::vector<QuestionAnswer> answers(ruleCount);
  std::uint64_t spent = 0;
  budgetSpent = false;
  for (std::size_t r = 0; r < ruleCount; ++r) {
    if (spent >= budget) {
      answers[r] = kBudgetSpentAnswer;
      budgetSpent = true;
      continue;
    }
    assert(rules[r].Known);
    answers[r] = rules[r].Answer;
    spent += rules[r].Work;
  }
  std::vector<LiveQuestion> answered(questionList.size());
  lastSearched = 0;
  for (std::size_t i = 0; i < questionList.size(); ++i) {
    const std::uint32_t r = questionList.RuleOf(i);
    answered[i] = LiveQuestion{questionList.Offset(i), questionList.Text(i).size(), answers[r]};
    lastSearched += searched[r];
  }
  questions = std::move(answered);
  this->answered = true;
  return true;
}

LiveDocument::LiveDocument() : state_(std::make_unique<State>()) {
  state_->layout = std::make_unique<StatementLayout>(state_->engine.Facts, 0);
}

LiveDocument::~LiveDocument() = default;

void LiveDocument::SetRunOptions(unsigned jobs, std::uint64_t budget) {
  // The budget decides answers: a change of it answers again, from what is known of each rule.
  if (budget != state_->budget) state_->answered = false;
  state_->jobs = jobs;
  state_->budget = budget;
}

void LiveDocument::SetText(std::string text) {
  // Taken over rather than copied: a large document would be held twice meanwhile.
  State& state = *state_;
  const std::size_t oldSize = state.text.size();
  const std::size_t newSize = text.size();
  state.text = std::move(text);
  if (!state.pending) {
    state.pending = true;
    state.editOldEnd = oldSize;
  } else {
    // The range of the edits before grows to the old text's end, which the new text replaces.
    state.editOldEnd += oldSize - state.editNewEnd;
  }
  state.editBegin = 0;
  state.editNewEnd = newSize;
}

void LiveDocument::Edit(std::size_t offset, std::size_t removed, std::string_view inserted) {
  State& state = *state_;
  offset = std::min(offset, state.text.size());
  removed = std::min(removed, state.text.size() - offset);
  state.text.replace(offset, removed, inserted);
  const std::size_t end = offset + removed;
  if (!state.pending) {
    state.pending = true;
    state.editBegin = offset;
    state.editOldEnd = end;
    state.editNewEnd = offset + inserted.size();
    return;
  }
  // One range covers all edits since the last reading: the text before its begin and after its
  // end is the text as last read.
  state.editBegin = std::min(state.editBegin, offset);
  if (end > state.editNewEnd) state.editOldEnd += end - state.editNewEnd;
  state.editNewEnd = std::max(state.editNewEnd, end) + inserted.size() - removed;
}

void LiveDocument::EditTo(std::string_view text) {
  const std::string_view before = Text();
  const std::size_t shorter = std::min(before.size(), text.size());
  std::size_t prefix = 0;
  while (prefix < shorter && before[prefix] == text[prefix]) ++prefix;
  std::size_t suffix = 0;
  while (suffix < shorter - prefix &&
         before[before.size() - 1 - suffix] == text[text.size() - 1 - suffix]) {
    ++suffix;
  }
  if (prefix == before.size() && prefix == text.size()) return;
  Edit(prefix, before.size() - prefix - suffix, text.substr(prefix, text.size() - prefix - suffix));
}

const std::string& LiveDocument::Text() const { return state_->text; }

bool LiveDocument::Update(const std::atomic<bool>* cancel) {
  if (state_->pending) state_->Splice();
  return state_->Answer(cancel);
}

bool LiveDocument::UpToDate() const { return !state_->pending && state_->answered; }

std::span<const LiveQuestion> LiveDocument::Questions() const { return state_->questions; }

Explanation LiveDocument::Explain(std::size_t question) const {
  const State& state = *state_;
  const std::span<const WordIndex> words = state.engine.Questions.Words(question);
  Explanation explanation;
  if (state.questions[question].Answer.CutBy == SearchBound::RunBudget) {
    explanation.Rule.assign(words.begin(), words.end());
    explanation.CutShortBy = SearchBound::RunBudget;
    return explanation;
  }
  // The search is made again: the same rule over the same statements takes the same path, and an
  // explanation names statements by their place, which edits before them move.
  VerdictSearch search(*state.layout);
  search.SetExplanation(&explanation);
  search.Search(Rule(std::vector<WordIndex>(words.begin(), words.end())));
  CompleteExplanation(state.engine.Facts, explanation);
  return explanation;
}

const Reasoner& LiveDocument::Engine() const { return state_->engine; }

std::size_t LiveDocument::LastSearched() const { return state_->lastSearched; }

bool LiveDocument::BudgetSpent() const { return state_->budgetSpent; }

}  // namespace mirvak
