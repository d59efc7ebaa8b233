// Starts quorlin --lsp for Pascal documents: Format Document and Format
// Selection then ask the server, which answers with line edits.
'use strict';
const vscode = require('vscode');
const { LanguageClient } = require('vscode-languageclient/node');

let client;

function activate(context) {
  const config = vscode.workspace.getConfiguration('quorlin');
  const serverOptions = { command: config.get('path', 'quorlin'), args: ['--lsp'] };
  const clientOptions = {
    documentSelector: [{ scheme: 'file', language: 'pascal' }, { scheme: 'untitled', language: 'pascal' }],
    initializationOptions: config.get('options', {}),
  };
  client = new LanguageClient('quorlin', 'Quorlin', serverOptions, clientOptions);
  context.subscriptions.push(client);
  return client.start();
}

function deactivate() {
  return client ? client.stop() : undefined;
}

module.exports = { activate, deactivate };
