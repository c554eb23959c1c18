// A taxonomy as a Prolog program, so that SWI-Prolog can answer its questions side by side with
// `mirvak`.
//
// The translation takes only documents of the taxonomy's form: one sentence a line, each a
// statement "x are y." or a question "are x y?", x and y words of lower-case letters and digits
// that are no link words, and no cycle among the statements. For such a document every rule has
// two words and the engine's verdict of a question is the first marker met by rewriting it depth
// first; the program computes that same first marker (its comments say how), so its answers and
// `mirvak`'s must agree question for question. Anything else is refused rather than translated
// into a program that means something else.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace mirvak {

struct PrologProgram {
  std::string Text;  // consults as it stands; `answer_all` prints one verdict word a question
  std::size_t Statements = 0;
  std::size_t Questions = 0;
};

// False, with the reason in `error`, for a document outside the taxonomy's form.
bool TranslateTaxonomy(std::string_view document, PrologProgram& program, std::string& error);

// The verdict of a line that the program prints ("yes", "sometimes" or "maybe") or of an answer
// line of `mirvak --answers` ("are x y? - yes"): 'y', 's' or 'm'; '\0' for any other line.
char VerdictOfLine(std::string_view line);

}  // namespace mirvak
