// What the language server answers about one open document, as the protocol's JSON: diagnostics,
// answers as inlay hints and code lenses, hover, completion, definitions, references, rename,
// symbols and the code action that writes the answers.
//
// Every feature reads a document whose live answers are up to date (OpenDocument::Live().Update
// has finished since the last edit) and changes nothing. The wording is the system's own: the
// warnings of `mirvak --check`, the notes of `mirvak` on questions cut short, explanations as
// `mirvak --explain` gives them, and the document that `mirvak --in-place` would write.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "cli/OpenDocument.h"

namespace mirvak {

using Json = nlohmann::json;

// The command of the answers' code lenses; running it does nothing.
inline constexpr const char* kShowAnswerCommand = "mirvak.answer";

// A request the document cannot answer as asked: the message for the client.
struct FeatureProblem {
  std::string Message;
};

Json DiagnosticsOf(const OpenDocument& document);
Json InlayHintsOf(const OpenDocument& document);
Json CodeLensesOf(const OpenDocument& document);
Json HoverAt(const OpenDocument& document, TextPosition position);
Json CompletionAt(const OpenDocument& document, TextPosition position);
Json DefinitionAt(const OpenDocument& document, const std::string& uri, TextPosition position);
Json ReferencesAt(const OpenDocument& document, const std::string& uri, TextPosition position);
// Null when there is no word at `position`; a problem when `newName` is not one word of content.
Json RenameAt(const OpenDocument& document, const std::string& uri, TextPosition position,
              const std::string& newName, std::optional<FeatureProblem>& problem);
Json SymbolsOf(const OpenDocument& document);
// "Write answers": the whole text replaced by what `mirvak --in-place` would write.
Json CodeActionsOf(const OpenDocument& document, const std::string& uri);

}  // namespace mirvak
