/*
 * Answers an editor's requests about its open documents, with one thread reading the input and one
 * doing all the rest. Read turns input into Incoming items and Push queues them; Serve pops each
 * one and passes messages to Handle, which sends notifications to HandleNotification and requests
 * to Answer. A request gets its answer from a document brought up to date first, while an edit
 * only puts a uri in due_ for PublishDue to work off later. The queue and the cancel bookkeeping
 * are shared under mutex_, and two atomic flags let the reader stop an update the main thread is
 * in. Requests are refused before initialize and after shutdown.
 */
#include "cli/LanguageServer.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "cli/JsonRpc.h"
#include "cli/LanguageFeatures.h"
#include "cli/OpenDocument.h"
#include "document/Platform.h"

namespace mirvak {

namespace {

// Announced as the change kind in the initialize answer: 2 asks the client for edits by range.
// HandleNotification still takes a change without a range, as a new whole text.
constexpr int kTextSyncIncremental = 2;
constexpr std::size_t kMaxCancelsKept = 1024;

// What the reader hands the main thread: a message, an error to answer at once, or the end.
struct Incoming {
  enum class Kind { Message, Error, End };
  // End is the default, so a plain Incoming{} is the end marker that Read pushes last.
  Kind What = Kind::End;
  Json Message;
  RpcError Code = RpcError::ParseError;
  std::string Problem;
};

Json ErrorResponse(const Json& id, RpcError code, const std::string& message) {
  return Json{{"jsonrpc", "2.0"},
              {"id", id},
              {"error", {{"code", static_cast<int>(code)}, {"message", message}}}};
}

// The "text" of `object`, moved out of it: a whole document is not copied.
std::string TakeText(Json& object) { return std::move(object.at("text").get_ref<std::string&>()); }

// A missing or mistyped member throws a Json exception: Handle turns it into InvalidParams for a
// request and drops it for a notification.
TextPosition PositionFrom(const Json& position) {
  return TextPosition{position.at("line").get<std::size_t>(),
                      position.at("character").get<std::size_t>()};
}

// Thrown by Answer and caught in Handle. Neither this nor Cancelled derives from std::exception,
// so each needs a handler of its own there.
struct UnknownMethod {};
struct Cancelled {};

// A request whose parameters are not what the method takes.
struct BadParams : std::exception {
  explicit BadParams(std::string message) : Message(std::move(message)) {}
  const char* what() const noexcept override { return Message.c_str(); }
  std::string Message;
};

class LanguageServer {
 public:
  int Serve();

 private:
  void Read();
  void Push(Incoming incoming);
  Incoming Pop();
  bool QueueEmpty();

  void Send(const Json& message);
  void Notify(const std::string& method, Json params);
  // Handles one message; returns the exit status once the server is to end. A notification's
  // text is moved out of the message rather than copied.
  std::optional<int> Handle(Json& message);
  Json Answer(const std::string& method, const Json& params);
  void HandleNotification(const std::string& method, Json& params);

  OpenDocument& DocumentOf(const Json& params);
  // Brings the document's answers up to date for a request; false when it was cancelled.
  bool BringUpToDate(OpenDocument& document);
  void PublishDue();
  void Publish(const std::string& uri, OpenDocument& document);

  // Guards queue_, cancelled_ and current_, which both threads use.
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<Incoming> queue_;
  std::set<std::string> cancelled_;  // ids (as JSON text) of requests cancelled before an answer
  std::string current_;              // the id of the request being answered, as JSON text
  // Set by the reader when the cancelled id equals current_, and handed to the update made for
  // that request. Atomic, because the update runs without holding mutex_.
  std::atomic<bool> cancelCurrent_{false};
  // Set by each Push and handed to the updates made by PublishDue, so that a new message stops
  // them. A cancel is not pushed and leaves it alone.
  std::atomic<bool> interruptIdle_{false};

  // From here on the members belong to the main thread alone and need no lock; Read must not touch
  // them.
  bool initialized_ = false;
  bool shutDown_ = false;
  std::map<std::string, std::unique_ptr<OpenDocument>> documents_;
  std::set<std::string> due_;  // documents whose diagnostics wait for an update
};

void LanguageServer::Push(Incoming incoming) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(std::move(incoming));
  }
  interruptIdle_ = true;
  ready_.notify_one();
}

Incoming LanguageServer::Pop() {
  std::unique_lock<std::mutex> lock(mutex_);
  // The predicate covers both a wakeup without cause and an item pushed before the wait began,
  // whose notify nobody heard.
  ready_.wait(lock, [this] { return !queue_.empty(); });
  Incoming incoming = std::move(queue_.front());
  queue_.pop_front();
  return incoming;
}

bool LanguageServer::QueueEmpty() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!queue_.empty()) return false;
  // Cleared under the lock that found the queue empty: a message pushed later sets the flag again,
  // after this line, so its request to stop is not wiped out. With messages waiting the flag stays
  // as it is.
  interruptIdle_ = false;
  return true;
}

void LanguageServer::Read() {
  // A failed read is passed on as 0 bytes, whatever had been counted.
  MessageReader reader([](char* buffer, std::size_t size) {
    std::size_t read = 0;
    return ReadStandardInputSome(buffer, size, read).Ok() ? read : 0;
  });
  for (;;) {
    FramedMessage framed = reader.Next();
    Incoming incoming;
    switch (framed.What) {
      case FramedMessage::Kind::End:
        Push(Incoming{});
        return;
      case FramedMessage::Kind::Malformed:
        incoming.What = Incoming::Kind::Error;
        incoming.Code = RpcError::ParseError;
        incoming.Problem = framed.Problem;
        break;
      case FramedMessage::Kind::TooLarge:
        incoming.What = Incoming::Kind::Error;
        incoming.Code = RpcError::InvalidRequest;
        incoming.Problem = framed.Problem;
        break;
      case FramedMessage::Kind::Message: {
        // With exceptions switched off, bad JSON comes back as a discarded value, which becomes an
        // error item instead of an exception on this thread.
        Json message = Json::parse(framed.Body, nullptr, false);
        if (message.is_discarded()) {
          incoming.What = Incoming::Kind::Error;
          incoming.Code = RpcError::ParseError;
          incoming.Problem = "the message is not JSON";
          break;
        }
        if (message.is_object() && message.value("method", "") == "$/cancelRequest" &&
            message.contains("params") && message["params"].is_object() &&
            message["params"].contains("id")) {
          // Ids are compared as JSON text, so the number 7 and the string "7", whose text keeps
          // its quotes, stay different requests.
          const std::string id = message["params"]["id"].dump();
          std::lock_guard<std::mutex> lock(mutex_);
          // A cancel that comes after its request was answered is kept for nothing; the oldest
          // such ones go, so a long session's cancels cost a bounded memory.
          if (cancelled_.size() >= kMaxCancelsKept) cancelled_.erase(cancelled_.begin());
          cancelled_.insert(id);
          if (id == current_) cancelCurrent_ = true;
          // Goes on to the next message without queueing this one: in the queue, the cancel would
          // be seen only after the request it is meant to stop.
          continue;
        }
        incoming.What = Incoming::Kind::Message;
        incoming.Message = std::move(message);
        break;
      }
    }
    Push(std::move(incoming));
  }
}

void LanguageServer::Send(const Json& message) {
  // Text that is not valid UTF-8 gets replacement characters instead of making dump throw, which
  // would escape Serve, since responses are sent outside the try block in Handle. Only the main
  // thread sends, so frames cannot mix.
  WriteStandardOutput(FrameMessage(message.dump(-1, ' ', false, Json::error_handler_t::replace)));
}

void LanguageServer::Notify(const std::string& method, Json params) {
  Send(Json{{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}});
}

int LanguageServer::Serve() {
  std::thread reader(&LanguageServer::Read, this);
  int status = 0;
  for (;;) {
    Incoming incoming = Pop();
    // The end of the input leaves the status at 0; only an exit message can make it 1.
    if (incoming.What == Incoming::Kind::End) break;
    if (incoming.What == Incoming::Kind::Error) {
      Send(ErrorResponse(nullptr, incoming.Code, incoming.Problem));
    } else if (const std::optional<int> end = Handle(incoming.Message)) {
      status = *end;
      break;
    }
    // Publishing waits for an empty queue, so three edits queued together are all applied before
    // one update is made for them.
    if (QueueEmpty()) PublishDue();
  }
  // After exit the reader may still wait on an input that the client has not closed; the process
  // ends it as it ends.
  reader.detach();
  return status;
}

std::optional<int> LanguageServer::Handle(Json& message) {
  if (!message.is_object()) {
    Send(ErrorResponse(nullptr, RpcError::InvalidRequest, "a message is a JSON object"));
    return std::nullopt;
  }
  // Only the presence of the key counts: a message whose id is null is still handled as a request.
  const bool isRequest = message.contains("id");
  if (!message.contains("method") || !message["method"].is_string()) {
    // A response to a request of the server's: it sends none that wait for one.
    if (!isRequest || message.contains("result") || message.contains("error")) return std::nullopt;
    Send(ErrorResponse(message["id"], RpcError::InvalidRequest, "a request names its method"));
    return std::nullopt;
  }
  const std::string method = message["method"].get<std::string>();
  // A reference, not a copy: didOpen's parameters hold the whole document.
  Json noParams = Json::object();
  Json& params = message.contains("params") ? message["params"] : noParams;
  if (!isRequest) {
    // Tested before initialized_, so exit also ends a server that was never initialized, with
    // status 1.
    if (method == "exit") return shutDown_ ? 0 : 1;
    if (!initialized_) return std::nullopt;  // dropped, as the protocol asks
    try {
      HandleNotification(method, params);
    } catch (const std::exception&) {
      // A notification is never answered, not even with an error.
    }
    return std::nullopt;
  }
  const Json& id = message["id"];
  const std::string idText = id.dump();
  {
    // The look into cancelled_ and the setting of current_ share one lock. A cancel therefore
    // comes either before, and is found in the set, or after, and matches current_; between two
    // separate locks it could be missed by both.
    std::lock_guard<std::mutex> lock(mutex_);
    if (cancelled_.erase(idText) != 0) {
      Send(ErrorResponse(id, RpcError::RequestCancelled, "the request was cancelled"));
      return std::nullopt;
    }
    current_ = idText;
    // A flag left over from the request before would otherwise stop this one's update.
    cancelCurrent_ = false;
  }
  Json response;
  if (!initialized_ && method != "initialize") {
    response = ErrorResponse(id, RpcError::ServerNotInitialized,
                             "the server is not initialized: initialize comes first");
  } else if (shutDown_) {
    response = ErrorResponse(id, RpcError::InvalidRequest, "the server is shut down");
  } else {
    // The order of the handlers matters: Json::exception, BadParams and std::out_of_range all
    // derive from std::exception, and behind its handler they would be reported as InternalError
    // instead of InvalidParams.
    try {
      response = Json{{"jsonrpc", "2.0"}, {"id", id}, {"result", Answer(method, params)}};
    } catch (const UnknownMethod&) {
      response = ErrorResponse(id, RpcError::MethodNotFound, "no such method: " + method);
    } catch (const Cancelled&) {
      response = ErrorResponse(id, RpcError::RequestCancelled, "the request was cancelled");
    } catch (const BadParams& problem) {
      response = ErrorResponse(id, RpcError::InvalidParams, problem.Message);
    } catch (const Json::exception& problem) {
      response = ErrorResponse(id, RpcError::InvalidParams, problem.what());
    } catch (const std::out_of_range& problem) {
      response = ErrorResponse(id, RpcError::InvalidParams, problem.what());
    } catch (const std::exception& problem) {
      response = ErrorResponse(id, RpcError::InternalError, problem.what());
    }
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Empty text matches no id, since even an empty string id is dumped as two quotes. A cancel
    // that came during the answer also left its id in cancelled_, so that is taken out too; if it
    // came too late to stop the update, the finished result is still sent.
    current_.clear();
    cancelled_.erase(idText);
  }
  Send(response);
  return std::nullopt;
}

Json LanguageServer::Answer(const std::string& method, const Json& params) {
  if (method == "initialize") {
    // Opens the gate in Handle for other requests and lets notifications through from now on.
    initialized_ = true;
    return Json{
        {"capabilities",
         {{"positionEncoding", "utf-16"},
          {"textDocumentSync",
           {{"openClose", true}, {"change", kTextSyncIncremental}, {"save", {{"includeText", false}}}}},
          {"hoverProvider", true},
          {"completionProvider", Json::object()},
          {"definitionProvider", true},
          {"referencesProvider", true},
          {"renameProvider", true},
          {"documentSymbolProvider", true},
          {"codeActionProvider", {{"codeActionKinds", Json::array({"source"})}}},
          {"codeLensProvider", {{"resolveProvider", false}}},
          {"inlayHintProvider", true},
          {"executeCommandProvider", {{"commands", Json::array({kShowAnswerCommand})}}}}},
        {"serverInfo", {{"name", "mirvak"}, {"version", MIRVAK_VERSION}}}};
  }
  if (method == "shutdown") {
    shutDown_ = true;
    return nullptr;
  }
  // Any command is answered with null, without a look at its name or arguments.
  if (method == "workspace/executeCommand") return nullptr;
  const auto known = [&method](const char* name) { return method == name; };
  // Checked before the parameters are read, so an unknown method gets MethodNotFound even when it
  // names no document, and costs no update.
  if (!(known("textDocument/hover") || known("textDocument/completion") ||
        known("textDocument/definition") || known("textDocument/references") ||
        known("textDocument/rename") || known("textDocument/documentSymbol") ||
        known("textDocument/codeAction") || known("textDocument/codeLens") ||
        known("textDocument/inlayHint"))) {
    throw UnknownMethod{};
  }
  const std::string uri = params.at("textDocument").at("uri").get<std::string>();
  OpenDocument& document = DocumentOf(params);
  // Has to come before the branches below, which answer from the document as this leaves it.
  if (!BringUpToDate(document)) throw Cancelled{};
  if (method == "textDocument/hover") {
    return HoverAt(document, PositionFrom(params.at("position")));
  }
  if (method == "textDocument/completion") {
    return CompletionAt(document, PositionFrom(params.at("position")));
  }
  if (method == "textDocument/definition") {
    return DefinitionAt(document, uri, PositionFrom(params.at("position")));
  }
  if (method == "textDocument/references") {
    return ReferencesAt(document, uri, PositionFrom(params.at("position")));
  }
  if (method == "textDocument/rename") {
    std::optional<FeatureProblem> problem;
    Json edit = RenameAt(document, uri, PositionFrom(params.at("position")),
                         params.at("newName").get<std::string>(), problem);
    // The edit is dropped and the problem's message goes to the client as InvalidParams.
    if (problem) throw BadParams(problem->Message);
    return edit;
  }
  if (method == "textDocument/documentSymbol") return SymbolsOf(document);
  if (method == "textDocument/codeAction") return CodeActionsOf(document, uri);
  if (method == "textDocument/codeLens") return CodeLensesOf(document);
  // Reached for inlayHint only because the other known methods have returned above. A method added
  // to the known list without a branch of its own would be answered with inlay hints.
  return InlayHintsOf(document);
}

void LanguageServer::HandleNotification(const std::string& method, Json& params) {
  if (method == "textDocument/didOpen") {
    Json& item = params.at("textDocument");
    const std::string uri = item.at("uri").get<std::string>();
    // Opening a uri that is already open replaces its document, and ends references to the old
    // one.
    documents_[uri] = std::make_unique<OpenDocument>(TakeText(item), item.value("version", 0L));
    due_.insert(uri);
  } else if (method == "textDocument/didChange") {
    OpenDocument& document = DocumentOf(params);
    // Changes are applied in the order of the array, each to the text the one before left. If the
    // first inserts "x" at the start of "ab", the second one's positions refer to "xab".
    for (Json& change : params.at("contentChanges")) {
      if (change.contains("range")) {
        const Json& range = change.at("range");
        document.Change(PositionFrom(range.at("start")), PositionFrom(range.at("end")),
                        change.at("text").get_ref<const std::string&>());
      } else {
        document.ChangeAll(TakeText(change));
      }
    }
    // A change that gives no version keeps the last one. Publish sends this number along with the
    // diagnostics.
    document.Version = params.at("textDocument").value("version", document.Version);
    due_.insert(params.at("textDocument").at("uri").get<std::string>());
  } else if (method == "textDocument/didClose") {
    const std::string uri = params.at("textDocument").at("uri").get<std::string>();
    documents_.erase(uri);
    due_.erase(uri);
    // Its warnings go with it.
    Notify("textDocument/publishDiagnostics", Json{{"uri", uri}, {"diagnostics", Json::array()}});
  }
  // initialized, didSave and the rest ask nothing of the server.
}

// The reference holds until the uri is closed or opened again; both happen on this same thread, so
// never in the middle of a request.
OpenDocument& LanguageServer::DocumentOf(const Json& params) {
  const std::string uri = params.at("textDocument").at("uri").get<std::string>();
  const auto found = documents_.find(uri);
  if (found == documents_.end()) throw BadParams("the document " + uri + " is not open");
  return *found->second;
}

bool LanguageServer::BringUpToDate(OpenDocument& document) {
  if (document.Live().UpToDate()) return true;
  // Watches cancelCurrent_ and not interruptIdle_: a request is owed an answer, so messages
  // arriving behind it do not stop its update, only its own cancel does.
  return document.Live().Update(&cancelCurrent_);
}

void LanguageServer::Publish(const std::string& uri, OpenDocument& document) {
  Notify("textDocument/publishDiagnostics",
         Json{{"uri", uri}, {"version", document.Version}, {"diagnostics", DiagnosticsOf(document)}});
}

void LanguageServer::PublishDue() {
  while (!due_.empty()) {
    // A copy, because erasing the set's entry destroys the string, and Publish still needs it.
    const std::string uri = *due_.begin();
    const auto found = documents_.find(uri);
    if (found == documents_.end()) {
      due_.erase(due_.begin());
      continue;
    }
    OpenDocument& document = *found->second;
    // A stopped update leaves its uri in due_, to be tried again when the queue is next found
    // empty. With a and b due and b's update stopped, a is published and b stays. A document that
    // a request has already brought up to date is published without another update.
    if (!document.Live().UpToDate() && !document.Live().Update(&interruptIdle_)) return;
    due_.erase(due_.begin());
    Publish(uri, document);
  }
}

}  // namespace

int RunLanguageServer() {
  // Every document sent is read, parsed, copied and checked in buffers of its size.
  KeepFreedMemoryForReuse();
  // The reader thread may still wait on the input when the server ends at exit, and it refers to
  // the server: so the server lives until the process ends, reachable from here.
  static LanguageServer* const server = new LanguageServer;
  // Blocks until the session is over. Main returns this status as the process's own.
  return server->Serve();
}

}  // namespace mirvak
