// VS Code's own protocol library (vscode-jsonrpc and
// vscode-languageserver-protocol, pinned in package-lock.json) against
// quorlin --lsp: capabilities, a formatting request, a range request,
// incremental changes, a refused document, and a broken message followed
// by a good one. Usage: node vscode_client.js QUORLIN WORKDIR
'use strict';
const assert = require('assert');
const childProcess = require('child_process');
const fs = require('fs');
const path = require('path');
const rpc = require('vscode-jsonrpc/node');
const lsp = require('vscode-languageserver-protocol');

const [quorlin, work] = process.argv.slice(2);

// An empty assembler dictionary in the server's directory: a block of two
// instructions is then joined, and the safety check refuses it.
fs.writeFileSync(path.join(work, 'BASM.WRD'), '');
fs.copyFileSync(path.join(path.dirname(quorlin), 'TPASCAL7.WRD'), path.join(work, 'TPASCAL7.WRD'));
fs.mkdirSync(path.join(work, '.git'), { recursive: true });

// Edits applied as a client does: every range in the old text, from the last.
function applied(text, edits) {
  const starts = [0];
  for (let i = 0; i < text.length; i++) if (text[i] === '\n') starts.push(i + 1);
  const offset = (p) => Math.min(p.line < starts.length ? starts[p.line] + p.character : text.length, text.length);
  const sorted = edits.map((e) => [offset(e.range.start), offset(e.range.end), e.newText]).sort((a, b) => b[0] - a[0]);
  for (const [from, to, newText] of sorted) text = text.slice(0, from) + newText + text.slice(to);
  return text;
}

async function main() {
  const server = childProcess.spawn(quorlin, ['--lsp'], { cwd: work, stdio: ['pipe', 'pipe', 'inherit'] });
  const errors = [];
  const logger = { error: (m) => errors.push(m), warn: () => {}, info: () => {}, log: () => {} };
  const connection = rpc.createMessageConnection(
    new rpc.StreamMessageReader(server.stdout), new rpc.StreamMessageWriter(server.stdin), logger);
  connection.listen();

  const init = await connection.sendRequest(lsp.InitializeRequest.type, {
    processId: process.pid, rootUri: 'file://' + work, capabilities: { general: { positionEncodings: ['utf-16'] } },
    initializationOptions: { reserved_words: 'upper' },
  });
  const caps = init.capabilities;
  assert.strictEqual(caps.positionEncoding, 'utf-16');
  assert.strictEqual(caps.textDocumentSync.change, lsp.TextDocumentSyncKind.Incremental);
  assert.strictEqual(caps.textDocumentSync.openClose, true);
  assert.strictEqual(caps.documentFormattingProvider, true);
  assert.strictEqual(caps.documentRangeFormattingProvider, true);
  await connection.sendNotification(lsp.InitializedNotification.type, {});

  const uri = 'file://' + path.join(work, 'p.pas');
  let text = "program p;\nbegin\n  s:='caf\u00e9 \u{1F600}'; x:=1;\n  Y := 2;\nz:=3\nend.\n";
  await connection.sendNotification(lsp.DidOpenTextDocumentNotification.type,
    { textDocument: { uri, languageId: 'pascal', version: 1, text } });
  const whole = "PROGRAM\n  P;\n\nBEGIN\n  S := 'caf\u00e9 \u{1F600}';\n  X := 1;\n  Y := 2;\n  Z := 3\nEND.\n";
  const format = () => connection.sendRequest(lsp.DocumentFormattingRequest.type,
    { textDocument: { uri }, options: { tabSize: 2, insertSpaces: true } });

  let edits = await format();
  assert.strictEqual(applied(text, edits), whole);
  assert.ok(edits.every((e) => !(e.range.start.line <= 3 && e.range.end.line > 3)), 'an edit covers the unchanged line');

  // Lines 3 and 4 (from 1) selected: line 4 is formatted already.
  edits = await connection.sendRequest(lsp.DocumentRangeFormattingRequest.type,
    { textDocument: { uri }, range: { start: { line: 2, character: 0 }, end: { line: 4, character: 0 } }, options: { tabSize: 2, insertSpaces: true } });
  assert.strictEqual(applied(text, edits), "program p;\nbegin\n  S := 'caf\u00e9 \u{1F600}';\n  X := 1;\n  Y := 2;\nz:=3\nend.\n");

  // Incremental changes, after the character of two UTF-16 units on line 3.
  const changes = [
    { range: { start: { line: 2, character: 19 }, end: { line: 2, character: 20 } }, text: '7' },
    { range: { start: { line: 4, character: 0 }, end: { line: 4, character: 1 } }, text: 'w' },
  ];
  await connection.sendNotification(lsp.DidChangeTextDocumentNotification.type,
    { textDocument: { uri, version: 2 }, contentChanges: changes });
  text = "program p;\nbegin\n  s:='caf\u00e9 \u{1F600}'; x:=7;\n  Y := 2;\nw:=3\nend.\n";
  edits = await format();
  assert.strictEqual(applied(text, edits), whole.replace('X := 1', 'X := 7').replace('Z := 3', 'W := 3'));

  // A document the safety check refuses: an error with the reason, no edit.
  const refusedUri = 'file://' + path.join(work, 'asm.pas');
  await connection.sendNotification(lsp.DidOpenTextDocumentNotification.type, {
    textDocument: { uri: refusedUri, languageId: 'pascal', version: 1, text: 'begin\n  asm\n    mov ax, 1\n    int 21h\n  end;\nend.\n' },
  });
  await assert.rejects(connection.sendRequest(lsp.DocumentFormattingRequest.type, { textDocument: { uri: refusedUri }, options: { tabSize: 2, insertSpaces: true } }),
    (e) => e.code === lsp.LSPErrorCodes.RequestFailed && /controllo dei simboli/.test(e.message));

  // A broken message, then a good one: the server answers the first with an
  // error without an id and goes on.
  server.stdin.write('Content-Length: 9\r\n\r\n{"broken"');
  edits = await format();
  assert.strictEqual(applied(text, edits), whole.replace('X := 1', 'X := 7').replace('Z := 3', 'W := 3'));
  assert.ok(errors.some((m) => /-32700/.test(m)), 'no parse error came back: ' + errors.join('\n'));

  await connection.sendRequest(lsp.ShutdownRequest.type);
  const ended = new Promise((resolve) => server.on('exit', (code) => resolve(code)));
  await connection.sendNotification(lsp.ExitNotification.type);
  assert.strictEqual(await ended, 0);
  connection.dispose();
  console.log('vscode client: all checks passed');
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
