#include "bench/Documents.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <string>
#include <unordered_set>
#include <vector>

#include "bench/Random.h"

namespace mirvak {

namespace {

constexpr std::string_view kConsonants = "bdfgklmnprstvz";
constexpr std::string_view kVowels = "aeiou";
constexpr std::uint64_t kSyllables = 14 * 5;

// Buffers the text and counts what was written.
class TextSink {
 public:
  TextSink(std::FILE* file, GeneratedCounts& counts) : file_(file), counts_(counts) {}

  void Append(std::string_view text) {
    buffer_.append(text);
    if (buffer_.size() >= (1u << 20)) Flush();
  }
  void Statement(std::string_view line) {
    Append(line);
    Append("\n");
    ++counts_.Statements;
  }
  void Question(std::string_view line) {
    Append(line);
    Append("\n");
    ++counts_.Questions;
  }
  void CountStatements(std::uint64_t count) { counts_.Statements += count; }
  std::uint64_t Written() const { return counts_.Bytes + buffer_.size(); }
  bool Finish() {
    Flush();
    return ok_ && std::fflush(file_) == 0;
  }

 private:
  void Flush() {
    if (!buffer_.empty() &&
        std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size()) {
      ok_ = false;
    }
    counts_.Bytes += buffer_.size();
    buffer_.clear();
  }

  std::FILE* file_;
  GeneratedCounts& counts_;
  std::string buffer_;
  bool ok_ = true;
};

std::uint64_t Power(std::uint64_t base, int exponent) {
  std::uint64_t result = 1;
  for (int i = 0; i < exponent; ++i) result *= base;
  return result;
}

// `count` distinct pseudo-words of `syllables` syllables in a seeded order.
std::vector<std::string> ClassNames(std::size_t count, int syllables, BenchRandom& random) {
  std::vector<std::uint32_t> numbers(Power(kSyllables, syllables));
  assert(count <= numbers.size());
  for (std::size_t i = 0; i < numbers.size(); ++i) numbers[i] = static_cast<std::uint32_t>(i);
  random.Shuffle(numbers);
  std::vector<std::string> names;
  names.reserve(count);
  for (std::size_t i = 0; i < count; ++i) names.push_back(PseudoWord(numbers[i], syllables));
  return names;
}

std::string AreLine(std::string_view subject, std::string_view object, char delimiter) {
  std::string line;
  if (delimiter == '?') line.append("are ");
  line.append(subject);
  line.append(delimiter == '?' ? " " : " are ");
  line.append(object);
  line.push_back(delimiter);
  return line;
}

// The taxonomy's size: T has 100,000 classes and 10,000 questions, M ten times both. Both are
// forests of 40 trees 16 levels deep, so M's trees are bushier, not deeper, and a question
// searches about as many records in either: the records of a run grow with its questions.
struct TaxonomySize {
  std::size_t Classes;
  std::size_t Questions;
  int Syllables;  // of the class names: 70^3 names are too few for a million classes
};
constexpr TaxonomySize kTaxonomy{100'000, 10'000, 3};
constexpr TaxonomySize kLargeTaxonomy{1'000'000, 100'000, 4};

// T and M. Level sizes grow geometrically from the roots so that the forest is exactly 16 levels
// deep and holds exactly the classes asked for. Every class below the roots has its parent on the
// level above; one class in ten (among those two or more levels down) has a second parent on any
// higher level of its own tree. The trees stay disjoint, so a question across two trees can only
// be answered "maybe". All first-parent statements come before the second-parent ones, so the
// search climbs the first-parent chain first.
void WriteTaxonomy(std::uint64_t seed, const TaxonomySize& taxonomy, TextSink& sink) {
  const std::size_t classes = taxonomy.Classes;
  constexpr int kLevels = 16;
  constexpr std::size_t kRoots = 40;
  const std::size_t questions = taxonomy.Questions;
  BenchRandom random(seed);

  double low = 1.0;
  double high = 4.0;
  for (int i = 0; i < 100; ++i) {
    const double growth = (low + high) / 2;
    double total = 0;
    for (int level = 0; level < kLevels; ++level) total += kRoots * std::pow(growth, level);
    (total < classes ? low : high) = growth;
  }
  std::array<std::size_t, kLevels> levelSize{};
  std::size_t assigned = 0;
  for (int level = 0; level < kLevels - 1; ++level) {
    levelSize[level] = static_cast<std::size_t>(std::llround(kRoots * std::pow(low, level)));
    assigned += levelSize[level];
  }
  levelSize[kLevels - 1] = classes - assigned;

  std::vector<int> levelOf(classes);
  std::vector<std::int32_t> treeOf(classes);
  std::vector<std::int32_t> parentOf(classes, -1);
  std::vector<std::int32_t> secondOf(classes, -1);
  std::vector<std::array<std::vector<std::int32_t>, kLevels>> byTreeLevel(kRoots);
  std::vector<std::vector<std::int32_t>> treeClasses(kRoots);
  std::int32_t next = 0;
  std::int32_t levelBegin = 0;
  for (int level = 0; level < kLevels; ++level) {
    const std::int32_t previousBegin = levelBegin;
    levelBegin = next;
    for (std::size_t i = 0; i < levelSize[level]; ++i, ++next) {
      levelOf[next] = level;
      if (level == 0) {
        treeOf[next] = next;
      } else {
        parentOf[next] = previousBegin +
                         static_cast<std::int32_t>(
                             random.Below(static_cast<std::uint64_t>(levelBegin - previousBegin)));
        treeOf[next] = treeOf[parentOf[next]];
      }
      byTreeLevel[treeOf[next]][level].push_back(next);
      treeClasses[treeOf[next]].push_back(next);
    }
  }

  std::vector<std::int32_t> candidates;
  for (std::int32_t c = 0; c < next; ++c) {
    if (levelOf[c] >= 2) candidates.push_back(c);
  }
  random.Shuffle(candidates);
  for (std::size_t i = 0; i < classes / 10; ++i) {
    const std::int32_t c = candidates[i];
    std::int32_t second = -1;
    while (second < 0 || second == parentOf[c]) {
      const auto level = static_cast<int>(random.Below(static_cast<std::uint64_t>(levelOf[c])));
      second = random.Pick(byTreeLevel[treeOf[c]][level]);
    }
    secondOf[c] = second;
  }

  const std::vector<std::string> names = ClassNames(classes, taxonomy.Syllables, random);
  std::vector<std::int32_t> order;
  for (std::int32_t c = 0; c < next; ++c) {
    if (parentOf[c] >= 0) order.push_back(c);
  }
  random.Shuffle(order);
  for (std::int32_t c : order) sink.Statement(AreLine(names[c], names[parentOf[c]], '.'));
  std::vector<std::int32_t> seconds(candidates.begin(), candidates.begin() + classes / 10);
  random.Shuffle(seconds);
  for (std::int32_t c : seconds) sink.Statement(AreLine(names[c], names[secondOf[c]], '.'));

  const auto onChain = [&](std::int32_t c, std::int32_t ancestor) {
    for (std::int32_t a = c; a >= 0; a = parentOf[a]) {
      if (a == ancestor) return true;
    }
    return false;
  };
  for (std::size_t q = 0; q < questions; ++q) {
    std::int32_t x = static_cast<std::int32_t>(random.Below(classes));
    std::int32_t y = -1;
    switch (q % 3) {
      case 0: {  // an ancestor on the first-parent chain: "yes"
        while (levelOf[x] == 0) x = static_cast<std::int32_t>(random.Below(classes));
        y = x;
        for (auto steps = random.Between(1, levelOf[x]); steps > 0; --steps) y = parentOf[y];
        break;
      }
      case 1: {  // the same tree, off the chain: mostly "sometimes"
        while (treeClasses[treeOf[x]].size() < 3)
          x = static_cast<std::int32_t>(random.Below(classes));
        do {
          y = random.Pick(treeClasses[treeOf[x]]);
        } while (onChain(x, y));
        break;
      }
      default: {  // another tree: "maybe"
        do {
          y = static_cast<std::int32_t>(random.Below(classes));
        } while (treeOf[y] == treeOf[x]);
        break;
      }
    }
    sink.Question(AreLine(names[x], names[y], '?'));
  }
}

// L. Level 0 is the top; every class of level l is a child of both classes of level l - 1, so a
// bottom class has 2^24 paths to the top. "w0" stands outside the lattice: a question about it
// must search the whole lattice before it is answered "maybe". The lattice has no random part;
// the seed is accepted for a uniform command line and changes nothing.
void WriteLattice(std::uint64_t /*seed*/, TextSink& sink) {
  constexpr int kLevels = 25;
  const auto name = [](char side, int level) { return side + std::to_string(level); };
  for (int level = 1; level < kLevels; ++level) {
    for (char child : {'x', 'y'}) {
      for (char parent : {'x', 'y'}) {
        sink.Statement(AreLine(name(child, level), name(parent, level - 1), '.'));
      }
    }
  }
  const int bottom = kLevels - 1;
  for (char child : {'x', 'y'}) {
    for (char parent : {'x', 'y'})
      sink.Question(AreLine(name(child, bottom), name(parent, 0), '?'));
  }
  sink.Question(AreLine("x0", name('x', bottom), '?'));
  sink.Question(AreLine("y0", name('y', bottom), '?'));
  sink.Question(AreLine(name('x', bottom), name('y', bottom), '?'));
  sink.Question(AreLine(name('x', bottom), "w0", '?'));
  sink.Question(AreLine(name('y', bottom), "w0", '?'));
  sink.Question(AreLine("w0", name('x', bottom), '?'));
}

// C. Each question's search stays below the record bound of one question (the longest walks the
// chain one and a half times); "c1000001" stands outside the chain and gives the "maybe"s. The
// chain has no random part; the seed changes nothing.
void WriteChain(std::uint64_t /*seed*/, TextSink& sink) {
  constexpr int kLast = 1'000'000;
  char line[40];
  for (int i = 0; i < kLast; ++i) {
    const int length = std::snprintf(line, sizeof line, "c%d are c%d.", i, i + 1);
    sink.Statement(std::string_view(line, static_cast<std::size_t>(length)));
  }
  const char* const questions[] = {
      "are c0 c1000000?",      "are c1000000 c0?",      "are c0 c500000?",
      "are c500000 c1000000?", "are c1000000 c500000?", "are c500000 c0?",
      "are c0 c1000001?",      "are c500000 c1000001?", "are c1000000 c1000001?",
  };
  for (const char* question : questions) sink.Question(question);
}

// P. Sentences of 4 to 34 words (12 on average) drawn from a Zipf-distributed vocabulary of about
// 20,000 words, the link words and a few other short words among the most frequent; the first
// word capitalised, a comma now and then; one to seven sentences per line and now and then an
// empty line. It holds no "?", so every sentence is a statement.
void WriteProse(std::uint64_t seed, TextSink& sink) {
  constexpr std::uint64_t kTargetBytes = 50'000'000;
  constexpr std::size_t kVocabulary = 20'000;
  BenchRandom random(seed);

  std::vector<std::string> words = {"the", "a",    "is",   "of",   "and",   "to",  "are",
                                    "in",  "that", "be",   "with", "for",   "as",  "on",
                                    "not", "by",   "does", "do",   "means", "mean"};
  std::vector<std::string> invented;
  for (std::uint64_t i = 0; i < kSyllables; ++i) invented.push_back(PseudoWord(i, 1));
  for (std::uint64_t i = 0; i < kSyllables * kSyllables; ++i) invented.push_back(PseudoWord(i, 2));
  std::vector<std::uint32_t> longer(Power(kSyllables, 3));
  for (std::size_t i = 0; i < longer.size(); ++i) longer[i] = static_cast<std::uint32_t>(i);
  random.Shuffle(longer);
  for (std::size_t i = 0; invented.size() < kVocabulary; ++i) {
    invented.push_back(PseudoWord(longer[i], 3));
  }
  random.Shuffle(invented);
  words.insert(words.end(), invented.begin(), invented.end());

  std::vector<double> cumulative(words.size());
  double total = 0;
  for (std::size_t rank = 0; rank < words.size(); ++rank) {
    total += 1.0 / static_cast<double>(rank + 1);
    cumulative[rank] = total;
  }
  const auto drawWord = [&]() -> const std::string& {
    const double u = random.Unit() * total;
    const auto at = std::upper_bound(cumulative.begin(), cumulative.end(), u) - cumulative.begin();
    return words[std::min<std::size_t>(static_cast<std::size_t>(at), words.size() - 1)];
  };

  std::string line;
  std::string word;
  while (sink.Written() < kTargetBytes) {
    line.clear();
    const auto sentences = random.Between(1, 7);
    for (std::int64_t s = 0; s < sentences; ++s) {
      if (s != 0) line.push_back(' ');
      std::int64_t length = 4 + random.Between(0, 7) + random.Between(0, 8);
      if (random.Chance(0.05)) length += random.Between(1, 14);
      for (std::int64_t w = 0; w < length; ++w) {
        word = drawWord();
        if (w == 0) word[0] = static_cast<char>(word[0] - 'a' + 'A');
        line.append(word);
        if (w + 1 < length) line.append(random.Chance(0.06) ? ", " : " ");
      }
      line.push_back('.');
    }
    sink.CountStatements(static_cast<std::uint64_t>(sentences));
    sink.Append(line);
    sink.Append("\n");
    if (random.Chance(0.3)) sink.Append("\n");
  }
}

// Y. Classes come in groups of one, two or three; the members of a group of two or three form a
// two- or three-cycle ("a are b. b are a." or "a are b. b are c. c are a."). Every group below
// the roots has one member point to a member of a parent group one level up, and now and then a
// second member to a member of the grandparent group. Groups stay within their tree and levels
// stay below 8, so every class reaches a few dozen others and the trees stay disjoint. The
// statements are shuffled, so a cycle's statements stand apart.
void WriteCycles(std::uint64_t seed, TextSink& sink) {
  constexpr std::size_t kStatements = 10'000;
  constexpr std::size_t kQuestions = 1'000;
  constexpr std::size_t kRoots = 30;
  constexpr int kMaxLevel = 7;
  BenchRandom random(seed);

  struct Group {
    int level = 0;
    std::int32_t tree = 0;
    std::int32_t parent = -1;
    std::vector<std::int32_t> members;
  };
  std::vector<Group> groups;
  std::vector<std::int32_t> groupOf;
  std::vector<std::pair<std::int32_t, std::int32_t>> statements;
  std::vector<std::int32_t> open;  // groups that may have children
  const auto member = [&](std::int32_t g) { return random.Pick(groups[g].members); };
  const auto grandparentEdge = [&](std::int32_t g) {
    const std::int32_t grandparent = groups[groups[g].parent].parent;
    statements.emplace_back(member(g), member(grandparent));
  };

  for (;;) {
    const double draw = random.Unit();
    const std::size_t size = draw < 0.3 ? 1 : (draw < 0.65 ? 2 : 3);
    const bool root = groups.size() < kRoots;
    const std::size_t needed = (size == 1 ? 0 : size) + (root ? 0 : 1);
    if (statements.size() + needed > kStatements) break;
    Group group;
    const auto g = static_cast<std::int32_t>(groups.size());
    if (root) {
      group.tree = g;
    } else {
      group.parent = random.Pick(open);
      group.level = groups[group.parent].level + 1;
      group.tree = groups[group.parent].tree;
    }
    for (std::size_t i = 0; i < size; ++i) {
      group.members.push_back(static_cast<std::int32_t>(groupOf.size()));
      groupOf.push_back(g);
    }
    groups.push_back(group);
    if (size > 1) {
      for (std::size_t i = 0; i < size; ++i) {
        statements.emplace_back(group.members[i], group.members[(i + 1) % size]);
      }
    }
    if (!root) statements.emplace_back(member(g), member(group.parent));
    if (group.level >= 2 && statements.size() < kStatements && random.Chance(0.15)) {
      grandparentEdge(g);
    }
    if (group.level < kMaxLevel) open.push_back(g);
  }
  std::vector<std::int32_t> deep;
  for (std::size_t g = 0; g < groups.size(); ++g) {
    if (groups[g].level >= 2) deep.push_back(static_cast<std::int32_t>(g));
  }
  while (statements.size() < kStatements) grandparentEdge(random.Pick(deep));

  const std::vector<std::string> names = ClassNames(groupOf.size(), 3, random);
  random.Shuffle(statements);
  for (const auto& [child, parent] : statements) {
    sink.Statement(AreLine(names[child], names[parent], '.'));
  }

  std::vector<std::vector<std::int32_t>> treeClasses(kRoots);
  for (std::size_t c = 0; c < groupOf.size(); ++c) {
    treeClasses[groups[groupOf[c]].tree].push_back(static_cast<std::int32_t>(c));
  }
  const auto classCount = static_cast<std::uint64_t>(groupOf.size());
  const auto ancestorGroup = [&](std::int32_t g, std::int32_t ancestor) {
    for (; g >= 0; g = groups[g].parent) {
      if (g == ancestor) return true;
    }
    return false;
  };
  for (std::size_t q = 0; q < kQuestions; ++q) {
    auto x = static_cast<std::int32_t>(random.Below(classCount));
    std::int32_t y = -1;
    switch (q % 3) {
      case 0: {  // a member of an ancestor group
        while (groups[groupOf[x]].level == 0)
          x = static_cast<std::int32_t>(random.Below(classCount));
        std::int32_t g = groupOf[x];
        for (auto steps = random.Between(1, groups[g].level); steps > 0; --steps)
          g = groups[g].parent;
        y = member(g);
        break;
      }
      case 1: {  // the same tree, outside the ancestor groups
        while (treeClasses[groups[groupOf[x]].tree].size() < 8) {
          x = static_cast<std::int32_t>(random.Below(classCount));
        }
        do {
          y = random.Pick(treeClasses[groups[groupOf[x]].tree]);
        } while (ancestorGroup(groupOf[x], groupOf[y]));
        break;
      }
      default: {  // another tree
        do {
          y = static_cast<std::int32_t>(random.Below(classCount));
        } while (groups[groupOf[y]].tree == groups[groupOf[x]].tree);
        break;
      }
    }
    sink.Question(AreLine(names[x], names[y], '?'));
  }
}

// ---- Vocabulary flood and its floor -------------------------------------------------------------

constexpr std::size_t kFloodWords = 200'000;
constexpr int kFloodWordsPerStatement = 10;

// The hash the vocabulary's index once used, fixed and unkeyed: kept here only to craft words
// that collide under it. For a word of eight bytes it is a bijection of the word, so words differ
// in their hashes, but a table takes only the low bits, and those can be made to agree.
std::uint64_t FixedWordHash(std::uint64_t eightBytes) {
  constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
  std::uint64_t hash = 0xA0761D6478BD642Full ^ (8 * kMultiplier);
  hash = (hash ^ eightBytes) * kMultiplier;
  hash ^= hash >> 32;
  hash ^= hash >> 29;
  hash *= 0xBF58476D1CE4E5B9ull;
  hash ^= hash >> 32;
  return hash;
}

// Eight letters or digits from the bytes of `bits` (as the machine stores them, low byte first).
std::uint64_t WordBytes(std::uint64_t bits) {
  constexpr std::string_view kAlphabet = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::uint64_t word = 0;
  for (int i = 0; i < 8; ++i) {
    const std::uint64_t byte = (bits >> (8 * i)) & 0xFF;
    word |= static_cast<std::uint64_t>(kAlphabet[(byte * kAlphabet.size()) >> 8]) << (8 * i);
  }
  return word;
}

std::string WordText(std::uint64_t word) {
  std::string text(8, ' ');
  for (int i = 0; i < 8; ++i) text[i] = static_cast<char>((word >> (8 * i)) & 0xFF);
  return text;
}

// `kFloodWords` distinct eight-byte words; when `crafted`, only words whose fixed hash has its low
// twenty bits below 256, so that in any table of up to a million slots they all start within the
// first 256 and linear probing walks one ever longer run. Found by trying random words (about
// 4,096 tries per word kept).
void WriteWordList(std::uint64_t seed, bool crafted, TextSink& sink) {
  BenchRandom random(seed);
  std::unordered_set<std::uint64_t> seen;
  std::string line;
  int inLine = 0;
  while (seen.size() < kFloodWords) {
    const std::uint64_t word = WordBytes(random.Next());
    if (crafted && (FixedWordHash(word) & 0xFFFFF) >= 256) continue;
    if (!seen.insert(word).second) continue;
    if (inLine != 0) line.push_back(' ');
    line.append(WordText(word));
    if (++inLine == kFloodWordsPerStatement) {
      line.push_back('.');
      sink.Statement(line);
      line.clear();
      inLine = 0;
    }
  }
}

// ---- Searches without end -------------------------------------------------------------------

// "x are x x." and 100 distinct questions "are x zI?": x grows without end in every one.
void WriteRunaway(std::uint64_t /*seed*/, TextSink& sink) {
  sink.Statement("x are x x.");
  for (int i = 1; i <= 100; ++i) sink.Question("are x z" + std::to_string(i) + "?");
}

// One statement of 1,000 words that holds its own first word again in its middle, and 1,000
// questions about that word.
void WriteGrowing(std::uint64_t /*seed*/, TextSink& sink) {
  std::string line = "g0 are";
  for (int i = 1; i < 1000; ++i) {
    line.append(" g").append(std::to_string(i == 500 ? 0 : i));
  }
  line.push_back('.');
  sink.Statement(line);
  for (int i = 1; i <= 1000; ++i) sink.Question("are g0 q" + std::to_string(i) + "?");
}

}  // namespace

std::optional<BenchDocument> ParseBenchDocument(std::string_view letter) {
  if (letter.size() != 1) return std::nullopt;
  switch (letter[0]) {
    case 'T':
    case 't':
      return BenchDocument::Taxonomy;
    case 'M':
    case 'm':
      return BenchDocument::LargeTaxonomy;
    case 'L':
    case 'l':
      return BenchDocument::Lattice;
    case 'C':
    case 'c':
      return BenchDocument::Chain;
    case 'P':
    case 'p':
      return BenchDocument::Prose;
    case 'Y':
    case 'y':
      return BenchDocument::Cycles;
    case 'H':
    case 'h':
      return BenchDocument::Flood;
    case 'W':
    case 'w':
      return BenchDocument::Words;
    case 'X':
    case 'x':
      return BenchDocument::Runaway;
    case 'G':
    case 'g':
      return BenchDocument::Growing;
    default:
      return std::nullopt;
  }
}

char BenchDocumentLetter(BenchDocument document) {
  switch (document) {
    case BenchDocument::Taxonomy:
      return 'T';
    case BenchDocument::LargeTaxonomy:
      return 'M';
    case BenchDocument::Lattice:
      return 'L';
    case BenchDocument::Chain:
      return 'C';
    case BenchDocument::Prose:
      return 'P';
    case BenchDocument::Cycles:
      return 'Y';
    case BenchDocument::Flood:
      return 'H';
    case BenchDocument::Words:
      return 'W';
    case BenchDocument::Runaway:
      return 'X';
    case BenchDocument::Growing:
      return 'G';
  }
  return '?';
}

std::string PseudoWord(std::uint64_t index, int syllables) {
  std::string word;
  for (int i = 0; i < syllables; ++i) {
    const std::uint64_t syllable = index % kSyllables;
    index /= kSyllables;
    word.push_back(kConsonants[syllable / kVowels.size()]);
    word.push_back(kVowels[syllable % kVowels.size()]);
  }
  return word;
}

bool WriteBenchDocument(BenchDocument document, std::uint64_t seed, std::FILE* file,
                        GeneratedCounts& counts) {
  counts = GeneratedCounts{};
  TextSink sink(file, counts);
  switch (document) {
    case BenchDocument::Taxonomy:
      WriteTaxonomy(seed, kTaxonomy, sink);
      break;
    case BenchDocument::LargeTaxonomy:
      WriteTaxonomy(seed, kLargeTaxonomy, sink);
      break;
    case BenchDocument::Lattice:
      WriteLattice(seed, sink);
      break;
    case BenchDocument::Chain:
      WriteChain(seed, sink);
      break;
    case BenchDocument::Prose:
      WriteProse(seed, sink);
      break;
    case BenchDocument::Cycles:
      WriteCycles(seed, sink);
      break;
    case BenchDocument::Flood:
      WriteWordList(seed, true, sink);
      break;
    case BenchDocument::Words:
      WriteWordList(seed, false, sink);
      break;
    case BenchDocument::Runaway:
      WriteRunaway(seed, sink);
      break;
    case BenchDocument::Growing:
      WriteGrowing(seed, sink);
      break;
  }
  return sink.Finish();
}

bool WriteBenchDocumentFile(BenchDocument document, std::uint64_t seed, const char* path,
                            GeneratedCounts& counts) {
  std::FILE* file = std::fopen(path, "wb");
  if (file == nullptr) return false;
  const bool written = WriteBenchDocument(document, seed, file, counts);
  return std::fclose(file) == 0 && written;
}

}  // namespace mirvak
