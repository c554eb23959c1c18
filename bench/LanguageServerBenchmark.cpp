// mirvak_bench_lsp MIRVAK FILE [ROUNDS]: how quickly `mirvak lsp` answers an editor over a
// document (T: `mirvak_bench_generate T 1 FILE`), measured as a client sees it, over pipes.
//
//  - floor: a plain run, `mirvak --answers FILE`, its wall time (a process of its own);
//  - open: a server started, initialize, didOpen of FILE, until its diagnostics arrive (the
//    didOpen message is encoded before the clock starts: that is the editor's work);
//  - change: didChange of one statement (a word of it replaced), then an inlay hint request,
//    until both the diagnostics and the hints have arrived;
//  - hover on the last question, and completion of a word's first two letters.
// Each is the median of ROUNDS rounds (default 11); open is also given as a ratio to the floor.
// The targets: change <= 50 ms, hover <= 20 ms, completion <= 20 ms, open <= 2 x floor.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/ChildProcess.h"
#include "tests/cli/ServerProcess.h"

namespace mirvak {

namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

const std::string kUri = "file:///bench/T.mirvak";

double Milliseconds(Clock::duration elapsed) {
  return std::chrono::duration<double, std::milli>(elapsed).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

json Request(int id, const std::string& method, json params) {
  return json{{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", std::move(params)}};
}

json Notification(const std::string& method, json params) {
  return json{{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}};
}

json Position(std::size_t line, std::size_t character) {
  return json{{"line", line}, {"character", character}};
}

// Reads messages until diagnostics of `version` have come.
bool AwaitDiagnostics(ServerProcess& server, long version) {
  for (const json& message : server.Notifications) {
    if (message.value("method", "") == "textDocument/publishDiagnostics" &&
        message["params"].value("version", -1L) == version) {
      server.Notifications.clear();
      return true;
    }
  }
  server.Notifications.clear();
  for (;;) {
    const std::optional<json> message = server.Next();
    if (!message) return false;
    if (message->value("method", "") == "textDocument/publishDiagnostics" &&
        (*message)["params"].value("version", -1L) == version) {
      return true;
    }
  }
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace

int Main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "Usage: mirvak_bench_lsp MIRVAK FILE [ROUNDS]\n";
    return 2;
  }
  const std::string mirvak = argv[1];
  const std::string file = argv[2];
  const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 11;
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  const std::string text = bytes.str();
  const std::vector<std::string> lines = Lines(text);
  if (lines.empty()) {
    std::cerr << "mirvak_bench_lsp: " << file << " is empty\n";
    return 1;
  }

  ChildOptions quiet;
  quiet.CaptureOutput = false;
  std::vector<double> floor;
  for (int r = 0; r < rounds; ++r) {
    const ChildRun run = RunChild({mirvak, "--answers", file}, quiet);
    if (!run.Exited || run.ExitCode != 0) {
      std::cerr << "mirvak_bench_lsp: the plain run failed\n";
      return 1;
    }
    floor.push_back(run.WallSeconds * 1000);
  }

  std::vector<double> open;
  std::vector<double> change;
  std::vector<double> hover;
  std::vector<double> completion;
  // The statement edited: one in the middle, "x are y." with its last word replaced in turn.
  std::size_t statementLine = lines.size() / 2;
  while (statementLine < lines.size() && lines[statementLine].find(" are ") == std::string::npos) {
    ++statementLine;
  }
  std::size_t questionLine = lines.size() - 1;
  while (questionLine > 0 && lines[questionLine].find('?') == std::string::npos) --questionLine;
  const std::string& statement = lines[statementLine];
  const std::size_t wordStart = statement.rfind(' ') + 1;
  int id = 1;
  // The didOpen message is encoded once, before any clock starts: encoding it is the editor's
  // work, and the server's begins with its first byte.
  const std::string openBody =
      Notification("textDocument/didOpen",
                   {{"textDocument",
                     {{"uri", kUri}, {"languageId", "mirvak"}, {"version", 1}, {"text", text}}}})
          .dump();
  const std::string openFrame =
      "Content-Length: " + std::to_string(openBody.size()) + "\r\n\r\n" + openBody;
  for (int r = 0; r < rounds; ++r) {
    ServerProcess server(mirvak, {"lsp"});
    const Clock::time_point started = Clock::now();
    server.Send(Request(id, "initialize", {{"capabilities", json::object()}}));
    if (!server.ResponseTo(id++)) return 1;
    server.Send(Notification("initialized", json::object()));
    server.Write(openFrame);
    if (!AwaitDiagnostics(server, 1)) return 1;
    open.push_back(Milliseconds(Clock::now() - started));

    long version = 1;
    for (int k = 0; k < 3; ++k) {
      const std::string word = (k % 2 == 0) ? "zzzzzz" : statement.substr(wordStart, 6);
      const json range{{"start", Position(statementLine, wordStart)},
                       {"end", Position(statementLine, wordStart + 6)}};
      const Clock::time_point edited = Clock::now();
      server.Send(Notification(
          "textDocument/didChange",
          {{"textDocument", {{"uri", kUri}, {"version", ++version}}},
           {"contentChanges", json::array({{{"range", range}, {"text", word}}})}}));
      server.Send(Request(id, "textDocument/inlayHint",
                          {{"textDocument", {{"uri", kUri}}},
                           {"range", {{"start", Position(0, 0)},
                                      {"end", Position(lines.size(), 0)}}}}));
      if (!server.ResponseTo(id++) || !AwaitDiagnostics(server, version)) return 1;
      change.push_back(Milliseconds(Clock::now() - edited));

      const Clock::time_point hovered = Clock::now();
      server.Send(Request(id, "textDocument/hover",
                          {{"textDocument", {{"uri", kUri}}}, {"position", Position(questionLine, 5)}}));
      if (!server.ResponseTo(id++)) return 1;
      hover.push_back(Milliseconds(Clock::now() - hovered));

      const Clock::time_point completed = Clock::now();
      server.Send(Request(id, "textDocument/completion",
                          {{"textDocument", {{"uri", kUri}}}, {"position", Position(0, 2)}}));
      if (!server.ResponseTo(id++)) return 1;
      completion.push_back(Milliseconds(Clock::now() - completed));
    }
    server.Send(Request(id, "shutdown", nullptr));
    server.ResponseTo(id++);
    server.Send(Notification("exit", json::object()));
    server.Wait();
  }

  const double floorMs = Median(floor);
  std::printf("document: %s (%zu bytes, %zu lines), %d rounds, medians\n", file.c_str(),
              text.size(), lines.size(), rounds);
  std::printf("%-44s %10s %10s %8s\n", "measure", "ms", "target", "");
  const auto row = [](const char* name, double ms, double target) {
    std::printf("%-44s %10.1f %10.1f %8s\n", name, ms, target, ms <= target ? "met" : "missed");
  };
  std::printf("%-44s %10.1f\n", "plain run: mirvak --answers (floor)", floorMs);
  row("initialize + didOpen -> diagnostics", Median(open), 2 * floorMs);
  std::printf("%-44s %10.2f x floor\n", "  as a ratio", Median(open) / floorMs);
  row("didChange of a statement -> diagnostics+hints", Median(change), 50);
  row("hover on a question", Median(hover), 20);
  row("completion", Median(completion), 20);
  return 0;
}

}  // namespace mirvak

int main(int argc, char** argv) { return mirvak::Main(argc, argv); }
