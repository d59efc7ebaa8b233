/*
 * Applies a client's changes to the stored text and turns file URIs into paths. Change edits the
 * text in place, so the changes of one notification have to come in order, each placed in the text
 * the one before it left. PathOfUri works on its argument alone.
 */
#include "app/lsp_documents.h"

#include <algorithm>

namespace quorlin {

bool LspDocuments::Change(const std::string& uri, int64_t version, const LspChange& change, PositionEncoding encoding) {
  const auto found = documents_.find(uri);
  if (found == documents_.end()) return false;
  LspDocument& d = found->second;
  d.Version = version;
  if (change.Whole) {
    d.Text = change.Text;
    return true;
  }
  const TextPositions positions(d.Text, encoding);
  const int64_t from = positions.Offset(change.Start);
  // An end before the start becomes an empty range, so the new text is inserted at the start and
  // the length below can't be negative.
  const int64_t to = std::max(from, positions.Offset(change.End));
  d.Text.replace(static_cast<size_t>(from), static_cast<size_t>(to - from), change.Text);
  return true;
}

const LspDocument* LspDocuments::Find(const std::string& uri) const {
  const auto found = documents_.find(uri);
  return found == documents_.end() ? nullptr : &found->second;
}

std::string PathOfUri(std::string_view uri) {
  constexpr std::string_view Scheme = "file://";
  if (uri.size() < Scheme.size() || uri.substr(0, Scheme.size()) != Scheme) return {};
  uri.remove_prefix(Scheme.size());
  // "file://host/path": only the local host's paths are ours.
  const size_t slash = uri.find('/');
  if (slash == std::string_view::npos || (slash > 0 && uri.substr(0, slash) != "localhost")) return {};
  uri.remove_prefix(slash);
  const auto hex = [](char c) {
    return c >= '0' && c <= '9'   ? c - '0'
           : c >= 'a' && c <= 'f' ? c - 'a' + 10
           : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                  : -1;
  };
  std::string path;
  for (size_t i = 0; i < uri.size(); ++i) {
    // "%20" gives 2 * 16 + 0 = 32, a space. An escape cut short or with a wrong digit stays as
    // written; "%3F" puts a "?" in the path, where a bare one ends it.
    if (uri[i] == '%' && i + 2 < uri.size() && hex(uri[i + 1]) >= 0 && hex(uri[i + 2]) >= 0) {
      path.push_back(static_cast<char>(hex(uri[i + 1]) * 16 + hex(uri[i + 2])));
      i += 2;
    } else if (uri[i] == '?' || uri[i] == '#') {
      break;
    } else {
      path.push_back(uri[i]);
    }
  }
  return path;
}

}  // namespace quorlin
