#!/usr/bin/env python3
"""Seeds for the language server's fuzzer: whole sessions, framed, over the
golden inputs. Usage: lsp_seeds.py GOLDEN_DIR OUT_DIR"""
import json
import pathlib
import sys

golden, out = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])


def frame(message):
    body = json.dumps(message).encode()
    return b"Content-Length: %d\r\n\r\n" % len(body) + body


for i, source in enumerate(sorted(golden.glob("*.pas"))):
    text = source.read_bytes().decode("utf-8", "replace")
    encodings = ["utf-8"] if i % 2 else ["utf-16"]
    lines = text.split("\n")
    messages = [
        {"jsonrpc": "2.0", "id": 1, "method": "initialize",
         "params": {"capabilities": {"general": {"positionEncodings": encodings}}}},
        {"jsonrpc": "2.0", "method": "initialized", "params": {}},
        {"jsonrpc": "2.0", "method": "textDocument/didOpen",
         "params": {"textDocument": {"uri": "file:///f.pas", "languageId": "pascal", "version": 1, "text": text}}},
        {"jsonrpc": "2.0", "method": "textDocument/didChange",
         "params": {"textDocument": {"uri": "file:///f.pas", "version": 2},
                    "contentChanges": [{"range": {"start": {"line": len(lines) // 2, "character": 1},
                                                  "end": {"line": len(lines) // 2, "character": 3}},
                                        "text": "x := 1;\n"}]}},
        {"jsonrpc": "2.0", "id": 2, "method": "textDocument/rangeFormatting",
         "params": {"textDocument": {"uri": "file:///f.pas"},
                    "range": {"start": {"line": 1, "character": 0}, "end": {"line": 3, "character": 0}}}},
    ]
    (out / (source.stem + ".lsp")).write_bytes(bytes([i % 256]) + b"".join(frame(m) for m in messages))
