// The documents a language client has opened: their text as the client
// holds it, kept up to date by whole or incremental changes.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "app/text_positions.h"

namespace quorlin {

struct LspDocument {
  std::string Text;
  int64_t Version = 0;
};

// One change of didChange: the whole text, or a range of it replaced.
struct LspChange {
  bool Whole = true;
  TextPosition Start, End;
  std::string Text;
};

class LspDocuments {
 public:
  void Open(const std::string& uri, std::string text, int64_t version) { documents_[uri] = {std::move(text), version}; }
  // False for a document that is not open.
  bool Change(const std::string& uri, int64_t version, const LspChange& change, PositionEncoding encoding);
  void Close(const std::string& uri) { documents_.erase(uri); }
  // Null for a document that is not open.
  const LspDocument* Find(const std::string& uri) const;

 private:
  std::map<std::string, LspDocument, std::less<>> documents_;
};

// The path of a file URI ("file:///a/b%20c.pas" is "/a/b c.pas"); empty
// for any other kind of URI.
std::string PathOfUri(std::string_view uri);

}  // namespace quorlin
