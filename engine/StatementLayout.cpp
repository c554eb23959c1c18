/*
 * Builds and patches, for each word, the ordered list of statements that begin with it, kept as
 * one entry in the word's head and the rest in a shared array. The constructor makes the lists by
 * a counting sort, then copies the longer tails in word order. Replace first gathers the new lists
 * of the affected words from the old layout and the inserted statements, and only then writes them
 * back, in place or by rebuilding the shared array. Both rely on a word's range ending where the
 * next head's begins.
 */
#include "engine/StatementLayout.h"

#include <algorithm>
#include <cassert>
#include <vector>

namespace mirvak {

StatementLayout::StatementLayout(const StatementList& facts, std::int32_t wordCount) {
  const auto words = static_cast<std::size_t>(std::max<std::int32_t>(wordCount, 0));
  Heads.assign(words + 1, Head{Match{kNoStatement, 0, 0}, 0});
  std::size_t longTailWords = 0;
  std::size_t empties = 0;
  // Each word's first statement goes into its head; the others are counted for More.
  for (std::size_t f = 0; f < facts.size(); ++f) {
    const std::span<const WordIndex> items = facts[f].Items;
    const std::size_t count = items.size();
    if (count == 0) {
      ++empties;
      continue;
    }
    ++StartingCount;
    TailWords += count - 1;
    if (count - 1 > 1) longTailWords += count - 1;
    Head& head = Heads[static_cast<std::size_t>(items[0])];
    if (head.first.statement == kNoStatement) {
      head.first.statement = static_cast<std::int32_t>(f);
      head.first.tailLength = static_cast<std::uint32_t>(count - 1);
      head.first.tail = count == 2 ? items[1] : 0;
    } else {
      // Counted one head further on, so that the running sum below leaves each word's start, not
      // its end, in its own head.
      ++Heads[static_cast<std::size_t>(items[0]) + 1].More;
    }
  }
  // With three words and statements 0 to 3 beginning with words 1, 1, 2, 1, the heads take
  // statements 0 and 2, the four starts become 0, 0, 2, 2, and More holds statements 1 and 3.
  for (std::size_t w = 0; w < words; ++w) Heads[w + 1].More += Heads[w].More;
  More.resize(Heads[words].More);
  Empty.reserve(empties);
  std::vector<std::uint32_t> fill(words);
  for (std::size_t w = 0; w < words; ++w) fill[w] = Heads[w].More;
  for (std::size_t f = 0; f < facts.size(); ++f) {
    const std::span<const WordIndex> items = facts[f].Items;
    if (items.empty()) {
      Empty.push_back(Match{static_cast<std::int32_t>(f), 0, 0});
      continue;
    }
    const auto w = static_cast<std::size_t>(items[0]);
    // The head already holds this one; a slot spent on it would push the word's last entry into
    // the next word's range.
    if (Heads[w].first.statement == static_cast<std::int32_t>(f)) continue;
    Match& match = More[fill[w]++];
    match.statement = static_cast<std::int32_t>(f);
    match.tailLength = static_cast<std::uint32_t>(items.size() - 1);
    match.tail = match.tailLength == 1 ? items[1] : 0;
  }
  fill = {};
  // The tails of two words or more, word by word, each word's in statement order.
  Tails.reserve(longTailWords);
  const auto placeTail = [&](Match& match) {
    LongestTail = std::max<std::size_t>(LongestTail, match.tailLength);
    if (match.tailLength <= 1) return;
    const std::span<const WordIndex> items = facts[static_cast<std::size_t>(match.statement)].Items;
    // An offset past 2^31 wraps into the negative and back again, so four billion words fit.
    match.tail = static_cast<WordIndex>(static_cast<std::uint32_t>(Tails.size()));
    Tails.insert(Tails.end(), items.begin() + 1, items.end());
  };
  for (std::size_t w = 0; w < words; ++w) {
    if (Heads[w].first.statement == kNoStatement) continue;
    placeTail(Heads[w].first);
    for (std::uint32_t i = Heads[w].More; i < Heads[w + 1].More; ++i) placeTail(More[i]);
  }
}

// The removed statements are no longer in `facts`, so their first words must come from the caller:
// a word left out of `firstWords` would keep its removed entries.
void StatementLayout::Replace(const StatementList& facts, std::size_t first, std::size_t removed,
                              std::size_t inserted, std::span<const WordIndex> firstWords,
                              bool empties, std::int32_t wordCount) {
  const auto words = static_cast<std::size_t>(std::max<std::int32_t>(wordCount, 0));
  if (Heads.size() < words + 1) {  // new words begin no statement yet
    // New heads go in before the closing one and copy its start, so their ranges are empty and the
    // last old word's range still ends in the right place.
    const Head none{Match{kNoStatement, 0, 0}, Heads.back().More};
    Heads.insert(Heads.end() - 1, words + 1 - Heads.size(), none);
  }
  const std::int64_t shift =
      static_cast<std::int64_t>(inserted) - static_cast<std::int64_t>(removed);
  const auto removedEnd = static_cast<std::int64_t>(first + removed);
  // Compares against places from before the edit, so it must be applied just once to an entry.
  // With first 2, one statement removed and three inserted, statement 3 becomes 5 and statement 1
  // stays.
  const auto moved = [&](Match match) {
    if (match.statement >= removedEnd) {
      match.statement = static_cast<std::int32_t>(match.statement + shift);
    }
    return match;
  };

  std::vector<WordIndex> affected(firstWords.begin(), firstWords.end());
  std::sort(affected.begin(), affected.end());
  affected.erase(std::unique(affected.begin(), affected.end()), affected.end());
  // The inserted statements by first word, each word's in statement order.
  std::vector<std::pair<WordIndex, std::int32_t>> added;
  for (std::size_t f = first; f < first + inserted; ++f) {
    const std::span<const WordIndex> items = facts[f].Items;
    if (!items.empty()) added.emplace_back(items[0], static_cast<std::int32_t>(f));
  }
  std::sort(added.begin(), added.end());

  // The affected words' lists as they now are, one after another.
  std::vector<Match> lists;
  std::vector<std::size_t> listEnds;
  std::vector<Match> after;
  bool sameLengths = shift == 0;
  auto next = added.begin();
  for (const WordIndex w : affected) {
    const std::size_t begin = lists.size();
    after.clear();
    std::size_t oldCount = 0;
    for (std::uint32_t k = 0;; ++k) {
      // Reads the old list, which is why Heads and More stay untouched until every affected list
      // is gathered.
      const Match* match = Starting(w, k);
      if (match == nullptr) break;
      ++oldCount;
      if (match->statement < static_cast<std::int64_t>(first)) {
        lists.push_back(*match);
      } else if (match->statement >= removedEnd) {
        after.push_back(moved(*match));
      } else {
        --StartingCount;
        TailWords -= match->tailLength;
        // A tail of one word lives in its entry and leaves nothing behind in Tails.
        if (match->tailLength > 1) UnusedTailWords += match->tailLength;
      }
    }
    // Both sides are sorted by word, so one pass over `added` serves all affected words. The
    // inserted statements stand between the kept earlier ones and the later ones, which keeps the
    // list in statement order.
    for (; next != added.end() && next->first <= w; ++next) {
      if (next->first < w) continue;
      const std::span<const WordIndex> items = facts[static_cast<std::size_t>(next->second)].Items;
      Match match{next->second, 0, static_cast<std::uint32_t>(items.size() - 1)};
      if (match.tailLength == 1) {
        match.tail = items[1];
      } else if (match.tailLength > 1) {
        // Appending leaves the tail offsets of all other entries valid.
        match.tail = static_cast<WordIndex>(static_cast<std::uint32_t>(Tails.size()));
        Tails.insert(Tails.end(), items.begin() + 1, items.end());
      }
      ++StartingCount;
      TailWords += match.tailLength;
      LongestTail = std::max<std::size_t>(LongestTail, match.tailLength);
      lists.push_back(match);
    }
    lists.insert(lists.end(), after.begin(), after.end());
    listEnds.push_back(lists.size());
    // An unchanged statement count is not enough: replacing a statement that begins with word 5 by
    // one that begins with word 7 shortens one list and lengthens the other, which moves the
    // ranges after them.
    if (lists.size() - begin != oldCount) sameLengths = false;
  }
  assert(next == added.end() || !std::binary_search(affected.begin(), affected.end(), next->first));

  const Match none{kNoStatement, 0, 0};
  if (sameLengths) {
    // No statement moved and every list kept its length: each is written over itself.
    std::size_t begin = 0;
    for (std::size_t a = 0; a < affected.size(); ++a) {
      Head& head = Heads[static_cast<std::size_t>(affected[a])];
      // A list that is empty now was empty before, so its head already says so.
      if (listEnds[a] > begin) {
        head.first = lists[begin];
        std::copy(lists.begin() + static_cast<std::ptrdiff_t>(begin + 1),
                  lists.begin() + static_cast<std::ptrdiff_t>(listEnds[a]),
                  More.begin() + head.More);
      }
      begin = listEnds[a];
    }
  } else {
    LargeVector<Match> more;
    // An inserted statement adds at most one entry to More, so this is room enough.
    more.reserve(More.size() + inserted);
    std::size_t a = 0;
    std::size_t begin = 0;
    for (std::size_t w = 0; w < words; ++w) {
      Head& head = Heads[w];
      const std::uint32_t oldBegin = head.More;
      // The next head still holds its old start here, since the loop overwrites a head only when
      // it reaches it; the closing head is therefore set after the loop.
      const std::uint32_t oldEnd = Heads[w + 1].More;
      head.More = static_cast<std::uint32_t>(more.size());
      if (a < affected.size() && static_cast<std::size_t>(affected[a]) == w) {
        head.first = listEnds[a] > begin ? lists[begin] : none;
        if (listEnds[a] > begin) {
          more.insert(more.end(), lists.begin() + static_cast<std::ptrdiff_t>(begin + 1),
                      lists.begin() + static_cast<std::ptrdiff_t>(listEnds[a]));
        }
        begin = listEnds[a];
        ++a;
        continue;
      }
      if (head.first.statement != kNoStatement) head.first = moved(head.first);
      for (std::uint32_t i = oldBegin; i < oldEnd; ++i) more.push_back(moved(More[i]));
    }
    Heads[words].More = static_cast<std::uint32_t>(more.size());
    More.swap(more);
  }

  // The word lists never hold empty statements, so these are found again by a scan of `facts`.
  // When none came or went, moving their places is enough.
  if (empties) {
    Empty.clear();
    for (std::size_t f = 0; f < facts.size(); ++f) {
      if (facts[f].Items.empty()) Empty.push_back(Match{static_cast<std::int32_t>(f), 0, 0});
    }
  } else if (shift != 0) {
    for (Match& match : Empty) match = moved(match);
  }
}

}  // namespace mirvak
