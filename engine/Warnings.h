// Warnings about sentences that mislead: each is read as the user meant something else.
//
// The check reads the text exactly as a run does (the same split, the same rules), so a warning
// is about the very rule a run would use. It changes nothing and answers no question. Found:
//  - a statement with no content words (an extra period, "is a."): it settles every question;
//  - a statement of one word: it settles every rule that begins or ends with that word;
//  - a statement that rewrites its first word into something that holds that word again and
//    more, directly or through other statements: searches through it grow without end;
//  - a question with no content words: it is always answered maybe.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace mirvak {

class Reasoner;

enum class WarningKind { EmptyStatement, OneWordStatement, GrowingStatement, EmptyQuestion };

struct Warning {
  std::size_t Offset = 0;  // of the sentence's first character above a space, in the text
  WarningKind Kind = WarningKind::EmptyStatement;
  std::string Message;  // UTF-8 when the text is
};

// The warnings of the sentences of `text` (the text a run reads: the lines joined by CR LF), in
// the order of the text.
std::vector<Warning> FindSentenceWarnings(std::string_view text);
// The same from `engine` right after it has read `text` (Run or Compile over it), from the rules it
// holds instead of reading the text once more: what a run costs again, on a large document.
std::vector<Warning> FindSentenceWarnings(const Reasoner& engine, std::string_view text);

}  // namespace mirvak
