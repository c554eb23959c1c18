// `mirvak lsp`: a language server (Language Server Protocol 3.17) over standard input and output.
//
// One thread reads and frames the messages (cli/JsonRpc.h) and queues them; the main thread takes
// them in order, keeps the open documents (cli/OpenDocument.h) and answers (cli/LanguageFeatures.h).
// The reader also hears $/cancelRequest at once: a request cancelled before it is answered gets
// RequestCancelled, and one whose answers are being brought up to date stops that update. Edits
// only mark a document; its answers are brought up to date and its diagnostics published once no
// message waits, so a burst of keystrokes costs one update, and a message that arrives meanwhile
// stops that update in favour of the newer text.
//
// Bad input is answered and never fatal: a malformed header or body is an error response with a
// null id, an unknown method MethodNotFound, a request before initialize ServerNotInitialized. The
// server ends when its input ends or at exit (status 0 after shutdown, 1 without).
#pragma once

namespace mirvak {

// Serves over standard input and output until the input ends or the client says exit; returns
// the process's exit status.
int RunLanguageServer();

}  // namespace mirvak
