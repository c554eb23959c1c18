// The reasoner: reads a text into its statements and questions and answers the questions.
//
// Its work is spread over rooms of its own: the reader (Reader.cpp) files the sentences straight
// from the text into flat storage (engine/RuleLists.h) and the words into one arena
// (engine/Vocabulary.h); the literal model (LiteralModel.cpp: RuleMatches, FindFacts, Expand,
// Judge) states what an answer is, record by record; the answering (Answering.cpp) gets the same
// verdicts through the verdict search (engine/VerdictSearch.h) on one thread or several. How the
// text is cut into sentences and words is engine/Syntax.h; what a rule and a verdict are is
// engine/Rule.h.
//
// Invariants after every run:
//  - QuestionTexts and QuestionOffsets have one entry per question, and entry i is question i's.
//  - Every entry of a rule of Facts and Questions is an index into Words (never the wildcard).
//  - Words only grows; an index names the same word for the life of the engine.
// The engine raises nothing of its own: every text is valid input.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/OffsetList.h"
#include "engine/Rule.h"
#include "engine/RuleLists.h"
#include "engine/RunControl.h"
#include "engine/Syntax.h"
#include "engine/Vocabulary.h"

namespace mirvak {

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

  // Reads `text` into Facts, FactOffsets and Questions as a run reads it (the run's reader, on
  // `control`'s threads for a large text), after Clear. For an engine kept from one text to the
  // next: Words keeps its words and the reader's index of them, and the questions' sentences are
  // copied, so that `text` may change or go once Read returns.
  void Read(std::string_view text, const RunControl* control = nullptr);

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
  // statement, the rewritten rule, its markers, a HierarchyStepMarker, then the rewritten rule's
  // own expansion. A rewritten rule equal to one on the path from `rule` down to it, or longer than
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
  bool Run(std::string_view text, std::string& report,
           std::vector<QuestionAnswer>* answers = nullptr, const RunControl* control = nullptr);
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
