// The sentence reader: the split into sentences, and what each sentence becomes in Words, Facts,
// Questions and QuestionTexts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "base/ByteScan.h"
#include "engine/Reasoner.h"
#include "tests/engine/EngineTestSupport.h"

namespace mirvak {

using namespace std::string_view_literals;
using mirvak_test::RenderList;
using mirvak_test::RenderQuestionTexts;
using mirvak_test::RenderWords;
using mirvak_test::Visible;

namespace {

// The brackets make the cuts visible, including a sentence that is only a line break character,
// and an empty list gives the empty string.
std::string RenderSentences(const std::vector<std::string_view>& sentences) {
  std::string out;
  for (std::string_view sentence : sentences) {
    out += '[';
    out += Visible(sentence);
    out += ']';
  }
  return out;
}

// A delimiter stays at the end of the sentence it closes, and the next sentence starts at the very
// next byte, whatever that is. In "a.\r\nb?\r\nc" the CR after "a." is a sentence of its own, the
// LF opens "\nb?", the second CR stands alone again, and "\nc" is dropped because no delimiter
// follows it.
TEST(SentenceSplit, CutsAfterEveryCarriageReturnFullStopAndQuestionMark) {
  struct Case {
    const char* name;
    // A view with the sv suffix carries its length, so the case with a NUL inside is passed whole;
    // a plain C string would end at the NUL.
    std::string_view text;
    const char* sentences;  // each in brackets, escaped as Visible does
  };
  const Case kCases[] = {
      {"empty text", ""sv, ""},
      {"no delimiter at all", "cats are animals"sv, ""},
      {"one sentence", "cats are animals."sv, "[cats are animals.]"},
      {"question", "are cats animals?"sv, "[are cats animals?]"},
      {"second sentence keeps its leading space", "a. b?"sv, "[a.][ b?]"},
      {"line break: CR ends, LF starts the next", "a.\r\nb?\r\nc"sv, "[a.][\\r][\\nb?][\\r]"},
      {"line without full stop ends at its CR", "Tom is a cat\r\n\r\nis tom a cat?"sv,
       "[Tom is a cat\\r][\\n\\r][\\nis tom a cat?]"},
      {"text after the last delimiter is dropped", "a.b?c\rd\ne"sv, "[a.][b?][c\\r]"},
      {"lone LF is no delimiter", "a\nb."sv, "[a\\nb.]"},
      {"other punctuation is no delimiter", "cats! dogs; birds: fish, x"sv, ""},
      {"each full stop of an ellipsis ends a sentence", "cats..."sv, "[cats.][.][.]"},
      {"full stop inside a number", "pi is 3.14\r\n"sv, "[pi is 3.][14\\r]"},
      {"NUL is an ordinary character", "a\0b.c"sv, "[a\\x00b.]"},
      {"trailing CR LF gives a CR sentence", "x.\r\n"sv, "[x.][\\r]"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string_view> sentences;
    SplitSentences(c.text, sentences);
    EXPECT_EQ(RenderSentences(sentences), c.sentences) << "text: " << Visible(c.text);
  }
}

// An edit looks for the marker only among the lines it touched: a line counts when it starts in
// [from, to], wherever in a line `from` falls.
TEST(AnswersMarker, TheFirstMarkerLineIsLookedForAmongTheLinesThatStartInARange) {
  // The first marker line is ended by a bare CR, and the last one by the end of the text. Between
  // them stands a line that shares the marker's first twelve bytes and then differs, so a
  // comparison of the beginning alone would stop there.
  const std::string marker(kAnswersMarker);
  const std::string text = "a.\n" + marker + "\rb.\r\n" + marker.substr(0, 12) + "X\n" + marker;
  // The three bytes before it are "a.\n".
  const std::size_t first = 3;
  // The text ends with the marker, so its start is found by counting back from the end.
  const std::size_t second = text.size() - marker.size();
  constexpr std::size_t kNone = std::string_view::npos;
  struct Case {
    const char* name;
    std::size_t from;
    std::size_t to;
    std::size_t found;
  };
  const Case kCases[] = {
      {"the whole text", 0, text.size(), first},
      {"a range that ends where the marker line starts", 0, first, first},
      {"a range that ends before it", 0, first - 1, kNone},
      {"from inside the first marker line", first + 1, text.size(), second},
      {"from inside the line before the second", second - 3, second, second},
      {"a lookalike line is passed over", first + marker.size(), second - 1, kNone},
      {"an empty range at the text's end", text.size(), text.size(), kNone},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // The upper bound limits where a line may start, not where it ends: with both the bound and
    // the marker line at `first`, the marker is found although its bytes lie beyond the bound. A
    // start one byte into that line passes it over and finds the second.
    EXPECT_EQ(FirstAnswersMarkerLine(text, c.from, c.to), c.found);
  }
}

// A caller that uses one list for several texts has to empty it first, since the split adds behind
// the sentences already there.
TEST(SentenceSplit, AppendsToWhatTheListHolds) {
  std::vector<std::string_view> sentences{"old"};
  SplitSentences("a.b.", sentences);
  EXPECT_EQ(RenderSentences(sentences), "[old][a.][b.]");
}

// What a new engine holds after one run over a text: the rules are rendered as their words.
TEST(SentenceReader, FilesEachSentenceAsStatementOrQuestion) {
  struct Case {
    const char* name;
    // A view, so that NUL bytes inside a text survive. Some literals below are cut in two after a
    // hex escape because the next letter, as the "c" of "cats" after \xA0, is itself a hex digit
    // and would be taken into the escape.
    std::string_view text;
    const char* words;      // Words, joined by "|"
    const char* facts;      // Facts as rules of words
    const char* questions;  // Questions as rules of words
    const char* texts;      // QuestionTexts, each in brackets
  };
  // Word 0 is "?" even for an empty text. Link words get an index but are left out of the rule, so
  // "is the?" becomes an empty question. Blank and empty differ: a sentence of only a line break
  // files nothing, while a lone "." files an empty statement and a lone "?" an empty question. A
  // marker line is skipped and reading goes on behind it, but in capitals it is read as an
  // ordinary statement.
  const Case kCases[] = {
      {"run command text of two lines and the marker",
       "Cats are animals.\r\nare cats animals?\r\n--------answers---------"sv, "?|cats|are|animals",
       "(cats animals)", "(cats animals)", "[\\nare cats animals?]"},
      {"two sentences on one line", "cats are animals. dogs are animals."sv,
       "?|cats|are|animals|dogs", "(cats animals) (dogs animals)", "", ""},
      {"line without full stop, empty line, question", "Tom is a cat\r\n\r\nis tom a cat?"sv,
       "?|tom|is|a|cat", "(tom cat)", "(tom cat)", "[\\nis tom a cat?]"},
      {"last line without delimiter is not read", "cats are animals\r\ndogs bark"sv,
       "?|cats|are|animals", "(cats animals)", "", ""},
      {"full stop inside a number ends a sentence", "pi is 3.14\r\n"sv, "?|pi|is|3|14",
       "(pi 3) (14)", "", ""},
      {"ellipsis gives two empty statements", "cats are animals..."sv, "?|cats|are|animals",
       "(cats animals) () ()", "", ""},
      {"comma and exclamation mark belong to words", "Cats, dogs are pets!\r\n"sv,
       "?|cats,|dogs|are|pets!", "(cats, dogs pets!)", "", ""},
      {"statement of one content word", "it is."sv, "?|it|is", "(it)", "", ""},
      {"question of link words only", "is the?"sv, "?|is|the", "", "()", "[is the?]"},
      {"lone question mark on the first line", "?"sv, "?", "", "()", "[?]"},
      {"lone question mark on a later line", "cats are animals.\r\n?"sv, "?|cats|are|animals",
       "(cats animals)", "()", "[\\n?]"},
      {"space before the question mark", "are cats animals ?"sv, "?|are|cats|animals", "",
       "(cats animals)", "[are cats animals ?]"},
      {"a word that stands twice gives two entries", "a cat is a cat."sv, "?|a|cat|is", "(cat cat)",
       "", ""},
      {"tab joins characters into one word", "cats\tare animals."sv, "?|cats\\tare|animals",
       "(cats\\tare animals)", "", ""},
      {"control characters are trimmed from words",
       "cats \x01"
       "are\x01 animals."sv,
       "?|cats|are|animals", "(cats animals)", "", ""},
      {"NUL inside a word belongs to it", "cats\0dogs are animals."sv,
       "?|cats\\x00dogs|are|animals", "(cats\\x00dogs animals)", "", ""},
      {"bytes of 128 and above are not trimmed",
       "\xA0"
       "cats are animals.\xA0."sv,
       "?|\xA0"
       "cats|are|animals|\xA0",
       "(\xA0"
       "cats animals) (\xA0)",
       "", ""},
      {"capitals: same words, question text as typed", "CATS ARE Animals.\r\nAre cats animals?"sv,
       "?|cats|are|animals", "(cats animals)", "(cats animals)", "[\\nAre cats animals?]"},
      {"link words in any case", "Is IS iS does DO?"sv, "?|is|does|do", "", "()",
       "[Is IS iS does DO?]"},
      {"all eleven link words", "is are be mean means a the to does do."sv,
       "?|is|are|be|mean|means|a|the|to|does|do", "()", "", ""},
      {"link words only at whole-word match", "isa arent tom."sv, "?|isa|arent|tom",
       "(isa arent tom)", "", ""},
      {"marker line of a plain string list is skipped",
       "cats are animals.\r\n--------answers---------\r\nx - yes\r\n"sv,
       "?|cats|are|animals|x|-|yes", "(cats animals) (x - yes)", "", ""},
      {"marker is compared with its case", "--------ANSWERS---------\r\n"sv,
       "?|--------answers---------", "(--------answers---------)", "", ""},
      {"marker with surrounding blanks is skipped", "  --------answers---------  \r\n"sv, "?", "",
       "", ""},
      {"empty text", ""sv, "?", "", "", ""},
      {"empty lines only", "\r\n\r\n\r\n"sv, "?", "", "", ""},
      {"statement after a question on the same line", "cats? dogs."sv, "?|cats|dogs", "(dogs)",
       "(cats)", "[cats?]"},
      {"letters outside A to Z keep their case in Words", "Ärzte are people. are ÄRZTE people?"sv,
       "?|Ärzte|are|people", "(Ärzte people)", "(Ärzte people)", "[ are ÄRZTE people?]"},
      {"a long sentence numbers its new words in the order they stand",
       "One two Three four five six seven eight Nine ten ÄRZTE two eleven are twelve One "
       "thirteen ärzte Fourteen x x."sv,
       "?|one|two|three|four|five|six|seven|eight|nine|ten|Ärzte|eleven|are|twelve|thirteen|"
       "fourteen|x",
       "(one two three four five six seven eight nine ten Ärzte two eleven twelve one thirteen "
       "Ärzte fourteen x x)",
       "", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Reasoner engine;
    std::string report;
    // Run also answers the questions. The report is not looked at here, only what reading left in
    // the engine.
    engine.Run(c.text, report);
    EXPECT_EQ(RenderWords(engine), c.words) << "Words differ";
    EXPECT_EQ(RenderList(engine, engine.Facts), c.facts) << "Facts differ";
    EXPECT_EQ(RenderList(engine, engine.Questions), c.questions) << "Questions differ";
    // The question's text is the sentence as it stood, with its leading LF or space and its
    // capitals, although its rule is made of folded words.
    EXPECT_EQ(RenderQuestionTexts(engine), c.texts) << "QuestionTexts differ";
  }
}

// Unicode case folding applies to words that are valid UTF-8; Words keeps the form read first.
TEST(SentenceReader, VocabularyLookupIgnoresCase) {
  struct Case {
    const char* name;
    std::string_view text;
    const char* words;
    const char* facts;
    const char* questions;
  };
  // The last case shows the limit. The bytes C4 and E4 alone are not valid UTF-8, so the two
  // spellings become two words, and the question's rule differs from the statement's in its first
  // entry, though "RZTE" is still folded to "rzte".
  const Case kCases[] = {
      {"A to Z fold to one index", "Cats are animals. are CATS ANIMALS?"sv, "?|cats|are|animals",
       "(cats animals)", "(cats animals)"},
      {"UTF-8 umlaut: lower case read first", "ärzte are people. are Ärzte people?"sv,
       "?|ärzte|are|people", "(ärzte people)", "(ärzte people)"},
      {"UTF-8 umlaut: capital read first", "Ärzte are people. are ärzte people?"sv,
       "?|Ärzte|are|people", "(Ärzte people)", "(Ärzte people)"},
      {"UTF-8 Greek", "ΣΟΦΙΑ is wisdom. is σοφια wisdom?"sv, "?|ΣΟΦΙΑ|is|wisdom", "(ΣΟΦΙΑ wisdom)",
       "(ΣΟΦΙΑ wisdom)"},
      {"Windows-1252 bytes fold only A to Z", "\xC4rzte are people. are \xE4RZTE people?"sv,
       "?|\xC4rzte|are|people|\xE4rzte", "(\xC4rzte people)", "(\xE4rzte people)"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Reasoner engine;
    std::string report;
    engine.Run(c.text, report);
    EXPECT_EQ(RenderWords(engine), c.words) << "Words differ";
    EXPECT_EQ(RenderList(engine, engine.Facts), c.facts) << "Facts differ";
    EXPECT_EQ(RenderList(engine, engine.Questions), c.questions) << "Questions differ";
  }
}

TEST(SentenceReader, EveryRuleIsAPlainRuleAndEachQuestionTextRefersToItsRule) {
  Reasoner engine;
  std::string report;
  // Gives two statements and three questions. "is a." and "is the?" hold link words alone, so one
  // rule of each kind is empty and the loops over its words pass it by.
  engine.Run("cats are animals. is a. are cats animals? is the? dogs?"sv, report);
  ASSERT_EQ(engine.Facts.size(), 2u);
  ASSERT_EQ(engine.Questions.size(), 3u);
  // The two lists run in parallel: the loop below reads both at the same index, so a difference in
  // size has to stop the test here.
  ASSERT_EQ(engine.QuestionTexts.size(), engine.Questions.size());
  for (const StatementRef statement : engine.Facts) {
    // Each entry of a filed rule has to be an index into Words, from 0 to Count() - 1, because
    // rendering looks words up by it.
    for (WordIndex word : statement.Items) {
      EXPECT_GE(word, 0) << "a statement";
      EXPECT_LT(word, engine.Words.Count()) << "a statement";
    }
  }
  for (std::size_t i = 0; i < engine.Questions.size(); ++i) {
    SCOPED_TRACE("question " + std::to_string(i));
    // typeid ignores references and const, so this asks for the element type to be Rule itself and
    // not some type derived from it.
    EXPECT_EQ(typeid(engine.Questions[i]), typeid(Rule));
    // Compared entry by entry, so the check holds whether or not both refer to the same storage.
    EXPECT_TRUE(std::ranges::equal(engine.QuestionTexts[i].Rule, engine.Questions[i].Items));
    for (WordIndex word : engine.Questions[i].Items) {
      EXPECT_GE(word, 0);
      EXPECT_LT(word, engine.Words.Count());
    }
  }
}

// An offset points to the sentence's first byte as the split cuts it, not to its first word, so
// the space or LF before the first word counts as part of the question.
TEST(SentenceReader, KeepsTheByteOffsetOfEachQuestion) {
  Reasoner engine;
  std::string report;
  const std::string text = "cats are animals. are cats animals?\r\nx.\r\nis x y?";
  engine.Run(text, report);
  // The loop and the checks below use both entries, so a wrong count must end the test first.
  ASSERT_EQ(engine.QuestionOffsets.size(), 2u);
  // Each offset is where the question's sentence, as kept in QuestionTexts, starts in the text.
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE("question " + std::to_string(i));
    EXPECT_EQ(text.substr(engine.QuestionOffsets[i], engine.QuestionTexts[i].Text.size()),
              engine.QuestionTexts[i].Text);
  }
  // The first sentence fills bytes 0 to 16, so the question starts with the space at 17.
  EXPECT_EQ(engine.QuestionOffsets[0], 17u);
  // The CR at 39 closes a blank sentence, and the question starts with the LF at 40, one byte
  // before "is".
  EXPECT_EQ(engine.QuestionOffsets[1], 40u);
}

// Compile on the same sentences twice doubles the statements and questions. The caller who wants a
// fresh reading has to start with an empty engine.
TEST(SentenceReader, CompileAppendsAndEmptiesNothing) {
  Reasoner engine;
  // The lone CR is a blank sentence, as the split gives it for a line break, and must file
  // nothing.
  const std::vector<std::string_view> sentences{"cats are animals.", "\r", "\nare cats animals?"};
  engine.Compile(sentences);
  engine.Compile(sentences);
  // The second call finds the three words again and gives them no new entries, but puts another
  // "?" at the end, at index 4.
  EXPECT_EQ(RenderWords(engine), "?|cats|are|animals|?");
  EXPECT_EQ(RenderList(engine, engine.Facts), "(cats animals) (cats animals)");
  EXPECT_EQ(RenderList(engine, engine.Questions), "(cats animals) (cats animals)");
  EXPECT_EQ(RenderQuestionTexts(engine), "[\\nare cats animals?][\\nare cats animals?]");
}

TEST(SentenceReader, CompileSplitsWordsAtInnerFullStopsAndQuestionMarks) {
  // A list made by hand may hold sentences that the split would have cut: every "." and "?" in a
  // sentence is a word delimiter, and a "?" anywhere makes it a question.
  struct Case {
    const char* name;
    const char* sentence;
    const char* rule;
    bool question;
  };
  // No closing delimiter is needed here: "are cats? pets" is read to its end and keeps "pets",
  // which SplitSentences would have dropped as text after the last delimiter.
  const Case kCases[] = {
      {"inner full stop", "Cats.dogs are pets.", "(cats dogs pets)", false},
      {"inner question mark", "cats?dogs are pets.", "(cats dogs pets)", true},
      {"question mark not at the end", "are cats? pets", "(cats pets)", true},
      {"tab joins, full stop splits", "cats\tare.animals", "(cats\\tare animals)", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Reasoner engine;
    engine.Compile({c.sentence});
    // The expected list must hold exactly one rule before it is rendered, and the check on the
    // other list further down shows that the sentence was not filed as both.
    ASSERT_EQ(c.question ? engine.Questions.size() : engine.Facts.size(), 1u);
    EXPECT_EQ(c.question ? RenderList(engine, engine.Questions) : RenderList(engine, engine.Facts),
              c.rule);
    EXPECT_EQ(c.question ? engine.Facts.size() : engine.Questions.size(), 0u);
  }
}

// Everything the reader leaves in the engine, written out: each word with its number, each
// statement with its offset, each question with its offset and sentence.
std::string RenderRead(const Reasoner& engine) {
  std::string out = "words:";
  // Writing the numbers, not just the words, is what lets a comparison of two readings catch a
  // vocabulary that holds the same words in another order.
  for (std::int32_t w = 0; w < engine.Words.Count(); ++w) {
    out += ' ' + std::to_string(w) + '=' + Visible(engine.Words[w]);
  }
  out += "\nfacts:";
  for (std::size_t f = 0; f < engine.Facts.size(); ++f) {
    // FactOffsets runs parallel to Facts. Rules are written as raw indices, so two readings agree
    // only if their numbering agrees too.
    out += " @" + std::to_string(engine.FactOffsets[f]) + '(';
    for (const WordIndex word : engine.Facts[f].Items) out += ' ' + std::to_string(word);
    out += ')';
  }
  out += "\nquestions:";
  for (std::size_t q = 0; q < engine.Questions.size(); ++q) {
    out += " @" + std::to_string(engine.QuestionOffsets[q]) + '[' +
           Visible(engine.QuestionTexts[q].Text) + "](";
    for (const WordIndex word : engine.Questions.Words(q)) out += ' ' + std::to_string(word);
    out += ')';
  }
  return out;
}

// Reads the text in a new engine and returns all that reading left as one string, so that readings
// with different thread counts can be compared directly. With one job it gives the reference for
// the others.
std::string ReadOnThreads(std::string_view text, unsigned jobs) {
  Reasoner engine;
  RunControl control;
  control.Jobs = jobs;
  control.ReadPartBytes = 1;  // every text is split, however small
  // The answers go to a callback that drops them, since only the reading is compared.
  engine.Run(
      text, [](std::span<const QuestionAnswer>) {}, &control);
  return RenderRead(engine);
}

TEST(SentenceReader, ReadingOnSeveralThreadsGivesWhatOneThreadGives) {
  // Forty pairs such as "Word0 is " and then "end." make 364 bytes without an inner delimiter, but
  // only nine distinct words, so the same words come back all along the sentence.
  const std::string longSentence = [] {
    std::string sentence;
    for (int i = 0; i < 40; ++i) sentence += "Word" + std::to_string(i % 7) + " is ";
    return sentence + "end.";
  }();
  struct Case {
    const char* name;
    std::string text;
  };
  // Numbering is the hard part. In "alpha beta. gamma delta. delta epsilon? zeta alpha. ..." one
  // thread numbers alpha 1, beta 2, gamma 3, delta 4, epsilon 5 and zeta 6. A part that starts at
  // "zeta alpha." meets zeta first and alpha second, yet zeta must end as 6 and alpha as 1, and
  // the rules read in that part must carry those numbers.
  const std::vector<Case> cases = {
      {"empty", ""},
      {"one sentence", "Cats are animals."},
      {"no delimiter at all", "cats are animals"},
      {"words shared across the parts",
       "Cats are animals. Dogs are animals. animals are things? cats are things? Dogs bark."},
      {"a word first met in a later part is numbered after the earlier parts' words",
       "alpha beta. gamma delta. delta epsilon? zeta alpha. epsilon eta. theta gamma?"},
      {"question marks only", "a? b? c? d? a? b?"},
      {"line breaks", "cats are animals\r\ndogs are animals\r\n\r\nanimals is life?\r\nx\r\n"},
      {"bare line feeds and carriage returns", "one two\rthree\nfour.\r\rfive?\n\nsix."},
      {"the marker and its neighbours",
       "cats are animals.\r\n--------answers---------\r\ncats are animals? - yes\r\n"
       "dogs are animals? - maybe\r\n"},
      {"words that fold beyond ASCII",
       "Straße is Weg. STRASSE is weg? Ärger is ärger. ÄRGER mean Σίσυφος? σίσυφοσ is ΣΊΣΥΦΟΣ."},
      {"a sentence longer than a part", "short one. " + longSentence + " Word3 is Word6?"},
      {"repeated questions", "x is y? x is y. x is y? y is z? x is y?"},
      {"trailing words with no delimiter", "cats are animals. dogs"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Blank lines put before the text move every cut across every byte of it; each blank line is
    // a blank sentence, which the reader skips.
    for (std::size_t pad = 0; pad <= c.text.size(); ++pad) {
      const std::string text = std::string(pad, '\r') + c.text;
      // Read anew for each padding, because the blank lines in front shift the offsets of
      // statements and questions by their number.
      const std::string alone = ReadOnThreads(text, 1);
      // Different thread counts cut the same text at different places, and with five there are
      // more joins between parts to get right.
      for (const unsigned jobs : {2u, 3u, 5u}) {
        SCOPED_TRACE("padding " + std::to_string(pad) + ", " + std::to_string(jobs) + " threads");
        EXPECT_EQ(ReadOnThreads(text, jobs), alone);
      }
    }
  }
}

TEST(SentenceReader, ReadingOnSeveralThreadsGivesWhatOneThreadGivesWhenMostWordsAreNew) {
  // Repeated words first, then a long chain of names, where each statement brings a new word: a
  // part's thread that finds most of its words new leaves the rest of its part to the merge.
  std::string text;
  // This block is 540,000 bytes long and holds three distinct words, so a thread that reads inside
  // it soon finds nothing new.
  for (int i = 0; i < 30000; ++i) text += "Cats are animals. ";
  // Statement i links n(i) to n(i + 1), so after the first one each brings exactly one new name.
  // Read alone, n0 gets 4, "is" 5 and n1 6, and from there on a name's index is its number plus 5.
  for (int i = 0; i < 60000; ++i) {
    text.append("n").append(std::to_string(i)).append(" is n");
    text.append(std::to_string(i + 1)).append(".\r\n");
  }
  // These questions at the very end use words from the start of both blocks: n5 and n7 must come
  // out as 10 and 12, cats and animals as 1 and 3, however far from them the last part begins.
  text += "n5 is n7? cats are animals?";
  const auto read = [&text](unsigned jobs) {
    Reasoner engine;
    RunControl control;
    control.Jobs = jobs;
    // A part size of 65,536 bytes is large enough for a thread to see many words before it judges
    // its part. The repeated block alone is more than eight times as long, so the text is well
    // above the size below which one thread reads it.
    control.ReadPartBytes = std::size_t{64} << 10;
    engine.Run(
        text, [](std::span<const QuestionAnswer>) {}, &control);
    return RenderRead(engine);
  };
  // The text does not change between the thread counts, so one reference serves them all.
  const std::string alone = read(1);
  for (const unsigned jobs : {2u, 3u, 8u}) {
    SCOPED_TRACE(std::to_string(jobs) + " threads");
    EXPECT_TRUE(read(jobs) == alone);  // not EXPECT_EQ: the texts are megabytes long
  }
}

TEST(SentenceReader, ASmallTextIsNotSplit) {
  // Below the part size the reader stays on one thread; the result is the same either way, so this
  // only guards that a default run of a small text still reads it whole.
  Reasoner engine;
  RunControl control;
  // Several threads are allowed but the part size keeps its default, unlike in the tests above,
  // which set it.
  control.Jobs = 4;
  engine.Run(
      "cats are animals. cats are animals?", [](std::span<const QuestionAnswer>) {}, &control);
  // The question finds the words of the statement again, so the vocabulary ends at 3. "are" has
  // index 2 but is a link word and stands in neither rule. The question begins at byte 17, with
  // the space after the full stop.
  EXPECT_EQ(RenderRead(engine),
            "words: 0=? 1=cats 2=are 3=animals\nfacts: @0( 1 3)\nquestions: @17[ cats are "
            "animals?]( 1 3)");
}

}  // namespace

}  // namespace mirvak
