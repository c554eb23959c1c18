// `mirvak lsp` as an editor meets it: the real binary over real pipes, spoken to in the protocol's
// own framing, bad input included.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/cli/MirvakProcess.h"
#include "tests/cli/ServerProcess.h"

namespace mirvak {

namespace {

using nlohmann::json;

constexpr int kParseError = -32700;
constexpr int kInvalidRequest = -32600;
constexpr int kMethodNotFound = -32601;
constexpr int kServerNotInitialized = -32002;
constexpr int kRequestCancelled = -32800;

const std::string kUri = "file:///tmp/cats.mirvak";

json Request(int id, const std::string& method, json params = json::object()) {
  return json{{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", std::move(params)}};
}

json Notification(const std::string& method, json params = json::object()) {
  return json{{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}};
}

std::string Framed(const json& message) {
  const std::string body = message.dump();
  return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

json Position(int line, int character) { return json{{"line", line}, {"character", character}}; }

json Range(int line, int start, int endLine, int end) {
  return json{{"start", Position(line, start)}, {"end", Position(endLine, end)}};
}

json At(int line, int character) {
  return json{{"textDocument", {{"uri", kUri}}}, {"position", Position(line, character)}};
}

class LanguageServerTest : public ::testing::Test {
 protected:
  LanguageServerTest() : server_(MIRVAK_BINARY, {"lsp"}) {}

  void Initialize() {
    ASSERT_TRUE(server_.Send(Request(1, "initialize", {{"capabilities", json::object()}})));
    const std::optional<json> response = server_.ResponseTo(1);
    ASSERT_TRUE(response.has_value());
    ASSERT_TRUE(response->contains("result")) << response->dump();
    ASSERT_TRUE(server_.Send(Notification("initialized")));
  }

  void Open(const std::string& text) {
    ASSERT_TRUE(server_.Send(Notification(
        "textDocument/didOpen",
        {{"textDocument",
          {{"uri", kUri}, {"languageId", "mirvak"}, {"version", 1}, {"text", text}}}})));
  }

  // The result of a request, or the error when it failed.
  json Ask(int id, const std::string& method, json params) {
    EXPECT_TRUE(server_.Send(Request(id, method, std::move(params))));
    const std::optional<json> response = server_.ResponseTo(id);
    if (!response) {
      ADD_FAILURE() << "no response to " << method;
      return nullptr;
    }
    return response->contains("error") ? (*response)["error"] : (*response)["result"];
  }

  // The next response with a null id: the answer to a message that could not be read.
  int NextUnreadableError() {
    const std::optional<json> response = server_.ResponseTo(nullptr);
    if (!response || !response->contains("error")) return 0;
    return (*response)["error"]["code"].get<int>();
  }

  // The next diagnostics the server published, among the notifications kept or yet to come.
  json NextDiagnostics() {
    const auto isDiagnostics = [](const json& message) {
      return message.value("method", "") == "textDocument/publishDiagnostics";
    };
    for (auto at = server_.Notifications.begin(); at != server_.Notifications.end(); ++at) {
      if (isDiagnostics(*at)) {
        json params = (*at)["params"];
        server_.Notifications.erase(at);
        return params;
      }
    }
    for (;;) {
      const std::optional<json> message = server_.Next();
      if (!message) return nullptr;
      if (isDiagnostics(*message)) return (*message)["params"];
      server_.Notifications.push_back(*message);
    }
  }

  ServerProcess server_;
};

TEST_F(LanguageServerTest, ARequestBeforeInitializeIsRefusedAndExitAfterShutdownEndsWithZero) {
  EXPECT_EQ(Ask(5, "textDocument/hover", At(0, 0))["code"], kServerNotInitialized);
  Initialize();
  const json capabilities = Ask(2, "initialize", {{"capabilities", json::object()}})["capabilities"];
  EXPECT_EQ(capabilities["textDocumentSync"]["change"], 2);
  for (const char* provider : {"hoverProvider", "completionProvider", "definitionProvider",
                               "referencesProvider", "renameProvider", "documentSymbolProvider",
                               "codeActionProvider", "codeLensProvider", "inlayHintProvider"}) {
    EXPECT_TRUE(capabilities.contains(provider)) << provider;
  }
  EXPECT_EQ(Ask(3, "shutdown", nullptr), nullptr);
  ASSERT_TRUE(server_.Send(Notification("exit")));
  EXPECT_EQ(server_.Wait(), 0);
}

TEST_F(LanguageServerTest, ExitWithoutShutdownEndsWithOne) {
  Initialize();
  ASSERT_TRUE(server_.Send(Notification("exit")));
  EXPECT_EQ(server_.Wait(), 1);
}

// Each kind of bad input is answered, and the server goes on to answer the next request.
TEST_F(LanguageServerTest, BadInputIsAnsweredAndTheServerKeepsServing) {
  Initialize();
  Open("cats are animals.\nare cats animals?");
  struct Case {
    const char* name;
    std::string bytes;
    int code;
  };
  const std::string hover = Request(9, "textDocument/hover", At(0, 1)).dump();
  const Case kCases[] = {
      {"a header line without a colon", "Content-Length 12\r\n\r\n", kParseError},
      {"no Content-Length", "Content-Type: x\r\n\r\n", kParseError},
      {"a Content-Length that is not a number", "Content-Length: twelve\r\n\r\n", kParseError},
      {"a body that is not JSON", "Content-Length: 2\r\n\r\n{x", kParseError},
      // Too short: the body is cut, and its rest runs into the next header.
      {"a Content-Length too short",
       "Content-Length: " + std::to_string(hover.size() - 5) + "\r\n\r\n" + hover, kParseError},
      {"a message of more than the limit",
       "Content-Length: " + std::to_string((64u << 20) + 1) + "\r\n\r\n" +
           std::string((64u << 20) + 1, ' '),
       kInvalidRequest},
  };
  int id = 100;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(server_.Write(c.bytes));
    EXPECT_EQ(NextUnreadableError(), c.code);
    // The very next request is answered.
    const json result = Ask(++id, "textDocument/hover", At(0, 1));
    ASSERT_TRUE(result.is_object());
    EXPECT_NE(result["contents"]["value"].get<std::string>().find("cats"), std::string::npos)
        << result.dump();
  }
  EXPECT_EQ(Ask(++id, "textDocument/noSuchThing", json::object())["code"], kMethodNotFound);
  EXPECT_EQ(Ask(++id, "textDocument/hover", {{"position", 3}})["code"], -32602);
  server_.CloseInput();
  EXPECT_EQ(server_.Wait(), 0);
}

TEST_F(LanguageServerTest, ACancelledRequestIsAnsweredRequestCancelled) {
  Initialize();
  Open("cats are animals.\nare cats animals?");
  // The cancel is read before the request is taken, so the request is never worked on.
  ASSERT_TRUE(server_.Write(Framed(Notification("$/cancelRequest", {{"id", 7}})) +
                            Framed(Request(7, "textDocument/hover", At(0, 1)))));
  EXPECT_EQ(server_.ResponseTo(7).value()["error"]["code"], kRequestCancelled);
  // A cancel of a request already answered changes nothing.
  ASSERT_TRUE(server_.Send(Notification("$/cancelRequest", {{"id", 7}})));
  EXPECT_TRUE(Ask(8, "textDocument/hover", At(0, 1)).contains("contents"));
}

// Positions count UTF-16 code units: the cat is two (outside the BMP), the e with an accent one.
TEST_F(LanguageServerTest, PositionsCountUtf16CodeUnits) {
  Initialize();
  Open("\xF0\x9F\x90\xB1 are cats.\ncats are mammals.\nare \xF0\x9F\x90\xB1 mammals? are cats "
       "mammals? caf\xC3\xA9.");
  const json hints = Ask(2, "textDocument/inlayHint",
                         {{"textDocument", {{"uri", kUri}}}, {"range", Range(0, 0, 3, 0)}});
  ASSERT_EQ(hints.size(), 2u) << hints.dump();
  EXPECT_EQ(hints[0]["position"], Position(2, 15));
  EXPECT_EQ(hints[0]["label"], "- yes");
  EXPECT_EQ(hints[1]["position"], Position(2, 33));

  const json definition = Ask(3, "textDocument/definition", At(2, 21));
  ASSERT_EQ(definition.size(), 1u) << definition.dump();
  EXPECT_EQ(definition[0]["range"], Range(1, 0, 1, 17));

  const json rename = Ask(4, "textDocument/rename",
                          {{"textDocument", {{"uri", kUri}}}, {"position", Position(0, 8)},
                           {"newName", "kittens"}});
  std::vector<json> ranges;
  for (const json& edit : rename["changes"][kUri]) ranges.push_back(edit["range"]);
  EXPECT_EQ(ranges, (std::vector<json>{Range(0, 7, 0, 11), Range(1, 0, 1, 4), Range(2, 20, 2, 24)}));

  // An edit after the cat: "mammals" on line 2 becomes "animals", so neither question is yes.
  ASSERT_TRUE(server_.Send(Notification(
      "textDocument/didChange",
      {{"textDocument", {{"uri", kUri}, {"version", 2}}},
       {"contentChanges", json::array({{{"range", Range(1, 9, 1, 16)}, {"text", "animals"}}})}})));
  const json after = Ask(5, "textDocument/inlayHint",
                         {{"textDocument", {{"uri", kUri}}}, {"range", Range(0, 0, 3, 0)}});
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after[0]["label"], "- maybe");
  // The hover on the word after the accent finds it where the client counts it.
  const json hover = Ask(6, "textDocument/hover", At(2, 36));
  EXPECT_EQ(hover["range"], Range(2, 34, 2, 38)) << hover.dump();

  // A change without a range replaces the whole text.
  ASSERT_TRUE(server_.Send(Notification(
      "textDocument/didChange",
      {{"textDocument", {{"uri", kUri}, {"version", 3}}},
       {"contentChanges", json::array({{{"text", "caf\xC3\xA9s.\nare caf\xC3\xA9s?"}}})}})));
  const json replaced = Ask(7, "textDocument/inlayHint",
                            {{"textDocument", {{"uri", kUri}}}, {"range", Range(0, 0, 2, 0)}});
  ASSERT_EQ(replaced.size(), 1u);
  EXPECT_EQ(replaced[0]["position"], Position(1, 10));
  EXPECT_EQ(replaced[0]["label"], "- yes");
}

// A document opened whole comes as one long string: read as the JSON it is, escapes and all,
// whether its characters come as UTF-8 or as \u escapes, and refused as the JSON it is not.
TEST_F(LanguageServerTest, ALongDocumentIsReadWithItsEscapes) {
  Initialize();
  std::string text;
  for (int i = 0; text.size() < (1u << 17); ++i) {
    text += "word" + std::to_string(i) + " are \"things\"\tand\\more.\n";
  }
  text += "\xF0\x9F\x90\xB1 are caf\xC3\xA9s.\ncaf\xC3\xA9s are cats.\nare \xF0\x9F\x90\xB1 cats?";
  const int lastLine = static_cast<int>(std::count(text.begin(), text.end(), '\n'));
  const json open = Notification(
      "textDocument/didOpen",
      {{"textDocument", {{"uri", kUri}, {"languageId", "mirvak"}, {"version", 1}, {"text", text}}}});
  struct Case {
    const char* name;
    std::string body;
  };
  const std::string asUtf8 = open.dump();
  const std::string asEscapes = open.dump(-1, ' ', true);
  ASSERT_NE(asEscapes.find("\\ud83d\\udc31"), std::string::npos);
  const Case kCases[] = {{"characters as UTF-8", asUtf8}, {"characters as \\u escapes", asEscapes}};
  int id = 1;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(server_.Write("Content-Length: " + std::to_string(c.body.size()) + "\r\n\r\n" +
                              c.body));
    const json hints = Ask(++id, "textDocument/inlayHint",
                           {{"textDocument", {{"uri", kUri}}},
                            {"range", Range(0, 0, lastLine + 1, 0)}});
    ASSERT_EQ(hints.size(), 1u) << hints.dump();
    EXPECT_EQ(hints[0]["position"], Position(lastLine, 12));
    EXPECT_EQ(hints[0]["label"], "- yes");
    const json hover = Ask(++id, "textDocument/hover", At(0, 1));
    ASSERT_TRUE(hover.is_object());
  }
  // Where the JSON library would refuse a long string, the message is not JSON.
  struct Bad {
    const char* name;
    std::string from;
    std::string to;
  };
  const Bad kBad[] = {{"a lone high surrogate", "\\ud83d\\udc31", "\\ud83d"},
                      {"a lone low surrogate", "\\ud83d\\udc31", "\\udc31"},
                      {"an unknown escape", "\\t", "\\q"},
                      {"a raw control character", "\\t", "\t"},
                      {"a byte that starts no UTF-8 character", "\\ud83d\\udc31", "\xFF"},
                      {"an overlong UTF-8 form", "\\ud83d\\udc31", "\xC0\xAF"}};
  for (const Bad& bad : kBad) {
    SCOPED_TRACE(bad.name);
    std::string body = asEscapes;
    const std::size_t at = body.rfind(bad.from);
    ASSERT_NE(at, std::string::npos);
    body.replace(at, bad.from.size(), bad.to);
    ASSERT_TRUE(server_.Write("Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body));
    EXPECT_EQ(NextUnreadableError(), kParseError);
  }
}

// The hover on a question explains it as the window's Why panel does: in one sentence, then step
// by step.
TEST_F(LanguageServerTest, HoverOnAQuestionExplainsItInPlainWords) {
  Initialize();
  Open("cats are mammals.\nmammals are animals.\nare cats animals?\n");
  const json hover = Ask(2, "textDocument/hover", At(2, 5));
  const std::string markdown = hover["contents"]["value"].get<std::string>();
  EXPECT_NE(markdown.find("is answered **yes**"), std::string::npos) << markdown;
  EXPECT_NE(markdown.find("cats are mammals (line 1), and mammals are animals (line 2), so: yes"),
            std::string::npos)
      << markdown;
  EXPECT_NE(markdown.find("\n- "), std::string::npos) << markdown;
}

// An edit that joins a lone carriage return and a line feed into one line break.
TEST_F(LanguageServerTest, AnEditThatJoinsLineBreaksKeepsTheLinesOfTheClient) {
  Initialize();
  Open("cats are animals.\rare cats animals?\r\rdogs.");
  ASSERT_TRUE(server_.Send(Notification(
      "textDocument/didChange",
      {{"textDocument", {{"uri", kUri}, {"version", 2}}},
       {"contentChanges", json::array({{{"range", Range(3, 0, 3, 0)}, {"text", "\n"}}})}})));
  // The client now has "...\r\n" + "dogs.": line 3 is "dogs.".
  const json hover = Ask(2, "textDocument/hover", At(3, 1));
  EXPECT_EQ(hover["range"], Range(3, 0, 3, 4)) << hover.dump();
}

TEST_F(LanguageServerTest, DiagnosticsAreTheWarningsOfCheck) {
  const std::string text = "cats are animals.\nis a.\ncats.\nare the?\n";
  const ProcessResult check = RunProcess(MIRVAK_BINARY, {"--check", "--json"}, text, {});
  const json expected = json::parse(check.Out);
  Initialize();
  Open(text);
  const json published = NextDiagnostics();
  ASSERT_TRUE(published.is_object());
  EXPECT_EQ(published["uri"], kUri);
  const json& diagnostics = published["diagnostics"];
  ASSERT_EQ(diagnostics.size(), expected.size()) << diagnostics.dump() << "\n" << check.Out;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].dump());
    EXPECT_EQ(diagnostics[i]["message"], expected[i]["message"]);
    EXPECT_EQ(diagnostics[i]["code"], expected[i]["code"]);
    EXPECT_EQ(diagnostics[i]["severity"], 2);
    EXPECT_EQ(diagnostics[i]["range"]["start"],
              Position(expected[i]["line"].get<int>() - 1, expected[i]["column"].get<int>() - 1));
  }
}

// A question whose search was cut short is information, in the words of mirvak's note.
TEST_F(LanguageServerTest, AQuestionCutShortIsInformationWithTheNoteOfMirvak) {
  const std::string text = "x are x x.\nare x y?";
  const ProcessResult run = RunProcess(MIRVAK_BINARY, {"--answers"}, text, {});
  const std::string prefix = "<stdin>:2:1: note: ";
  ASSERT_TRUE(run.Err.starts_with(prefix)) << run.Err;
  Initialize();
  Open(text);
  const json diagnostics = NextDiagnostics()["diagnostics"];
  ASSERT_EQ(diagnostics.size(), 2u) << diagnostics.dump();
  EXPECT_EQ(diagnostics[0]["code"], "growing-statement");
  EXPECT_EQ(diagnostics[1]["severity"], 3);
  EXPECT_EQ(diagnostics[1]["code"], "cut-short");
  EXPECT_EQ(diagnostics[1]["message"], run.Err.substr(prefix.size(), run.Err.size() - prefix.size() - 1));
  EXPECT_EQ(diagnostics[1]["range"], Range(1, 0, 1, 8));
  const json hints = Ask(2, "textDocument/inlayHint",
                         {{"textDocument", {{"uri", kUri}}}, {"range", Range(0, 0, 2, 0)}});
  EXPECT_EQ(hints[0]["label"], "- maybe (cut short)");
}

// References are the word's every place in the sentences above the marker, as the reader matches
// it; the symbols group the statements by their first word and list the questions.
TEST_F(LanguageServerTest, ReferencesAndSymbols) {
  Initialize();
  Open("Cats are mammals. cats are pets.\nmammals are animals.\nare CATS animals?\n"
       "--------answers---------\n\nare CATS animals? - yes");
  std::vector<json> places;
  for (const json& location : Ask(2, "textDocument/references",
                                  {{"textDocument", {{"uri", kUri}}}, {"position", Position(2, 5)},
                                   {"context", {{"includeDeclaration", true}}}})) {
    places.push_back(location["range"]);
  }
  EXPECT_EQ(places, (std::vector<json>{Range(0, 0, 0, 4), Range(0, 18, 0, 22), Range(2, 4, 2, 8)}));

  const json symbols = Ask(3, "textDocument/documentSymbol", {{"textDocument", {{"uri", kUri}}}});
  ASSERT_EQ(symbols.size(), 3u) << symbols.dump();
  EXPECT_EQ(symbols[0]["name"], "cats");
  ASSERT_EQ(symbols[0]["children"].size(), 2u);
  EXPECT_EQ(symbols[0]["children"][1]["name"], "cats are pets.");
  EXPECT_EQ(symbols[1]["name"], "mammals");
  EXPECT_EQ(symbols[2]["name"], "are CATS animals?");
  EXPECT_EQ(symbols[2]["detail"], "yes");
  // A link word is no word to look up.
  EXPECT_EQ(Ask(4, "textDocument/definition", At(0, 6)), nullptr);
}

TEST_F(LanguageServerTest, WriteAnswersGivesWhatARunWrites) {
  const std::string text =
      "cats are mammals.\r\nmammals are animals.\r\nare cats animals?\r\n--------ANSWERS---------\r\nold";
  const ProcessResult run = RunProcess(MIRVAK_BINARY, {}, text, {});
  Initialize();
  Open(text);
  const json actions = Ask(2, "textDocument/codeAction",
                           {{"textDocument", {{"uri", kUri}}},
                            {"range", Range(0, 0, 0, 0)},
                            {"context", {{"diagnostics", json::array()}}}});
  ASSERT_EQ(actions.size(), 1u) << actions.dump();
  EXPECT_EQ(actions[0]["title"], "Write answers");
  const json& edit = actions[0]["edit"]["changes"][kUri][0];
  EXPECT_EQ(edit["range"], Range(0, 0, 4, 3));
  EXPECT_EQ(edit["newText"], run.Out);
}

}  // namespace

}  // namespace mirvak
