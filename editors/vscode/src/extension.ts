// Starts `mirvak lsp` for Mirvak documents: files ending in .mirvak, and plain text files that
// already hold an answers marker line, which become Mirvak documents when they open.
import * as vscode from 'vscode';
import { LanguageClient, LanguageClientOptions, ServerOptions } from 'vscode-languageclient/node';

// The run command's marker line, found as it finds it: a whole line, without regard to case.
const answersMarker = /^--------answers---------$/im;

let client: LanguageClient | undefined;

function takeTextWithAnswers(document: vscode.TextDocument): void {
  if (document.languageId === 'plaintext' && answersMarker.test(document.getText())) {
    void vscode.languages.setTextDocumentLanguage(document, 'mirvak');
  }
}

export function activate(context: vscode.ExtensionContext): Promise<void> {
  const program = vscode.workspace.getConfiguration('mirvak').get<string>('path', 'mirvak');
  const serverOptions: ServerOptions = { command: program, args: ['lsp'] };
  const clientOptions: LanguageClientOptions = {
    documentSelector: [{ language: 'mirvak' }],
  };
  client = new LanguageClient('mirvak', 'Mirvak', serverOptions, clientOptions);
  vscode.workspace.textDocuments.forEach(takeTextWithAnswers);
  context.subscriptions.push(vscode.workspace.onDidOpenTextDocument(takeTextWithAnswers));
  return client.start();
}

export function deactivate(): Promise<void> | undefined {
  return client?.stop();
}
