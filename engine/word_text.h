// The text of one scanned word: the bytes in a fixed buffer inside the
// object, so that taking, copying and comparing words touches no heap. A
// word longer than the buffer (a long string constant or directive) moves
// to the heap, whole: words are never cut. The buffer always holds the size
// rounded up to a multiple of eight, for conversions eight bytes at a time.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/copy_bytes.h"

namespace quorlin {

class WordText {
 public:
  // Words up to this length stay in the object.
  static constexpr size_t FixedSize = 248;
  static_assert(FixedSize >= 16);

  WordText() = default;
  WordText(std::string_view s) { assign(s); }
  WordText(const WordText& o) { assign(o.view()); }
  WordText& operator=(const WordText& o) {
    if (this != &o) assign(o.view());
    return *this;
  }
  WordText& operator=(std::string_view s) { return assign(s); }

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const char* data() const { return data_; }
  char* data() { return data_; }
  char operator[](size_t i) const { return data_[i]; }
  char& operator[](size_t i) { return data_[i]; }
  // The buffer's first byte, with no test for an empty text: for an empty
  // one some byte written before (every buffer starts zeroed).
  char front() const { return data_[0]; }
  char back() const { return data_[size_ - 1]; }
  const char* begin() const { return data_; }
  const char* end() const { return data_ + size_; }
  std::string_view view() const { return {data_, size_}; }
  operator std::string_view() const { return view(); }
  operator std::string() const { return std::string(view()); }

  void clear() { size_ = 0; }
  WordText& assign(std::string_view s) {
    // Several words are made from parts of others: copy through a move.
    if (s.size() > capacity_) Grow(s.size());
    CopyBytes(data_, s.data(), s.size());
    size_ = static_cast<uint32_t>(s.size());
    return *this;
  }
  WordText& assign(size_t n, char c) {
    if (n > capacity_) Grow(n);
    std::memset(data_, c, n);
    size_ = static_cast<uint32_t>(n);
    return *this;
  }
  // The same for bytes readable sixteen at a time (the source with its
  // zeros after it, a word's buffer, a table entry): a short word is one
  // move of sixteen bytes, which every buffer has room for.
  WordText& AssignPadded(const char* s, size_t n) {
    if (n > 16) return assign(std::string_view(s, n));
    char t[16];
    std::memcpy(t, s, 16);
    std::memcpy(data_, t, 16);
    size_ = static_cast<uint32_t>(n);
    return *this;
  }
  void push_back(char c) {
    if (size_ == capacity_) Grow(size_ + 1);
    data_[size_++] = c;
  }
  WordText& append(std::string_view s) {
    // What is appended may lie in the buffer that growing replaces.
    std::unique_ptr<char[]> old;
    if (size_ + s.size() > capacity_) old = Grow(size_ + s.size());
    CopyBytes(data_ + size_, s.data(), s.size());
    size_ += static_cast<uint32_t>(s.size());
    return *this;
  }
  WordText& append(const char* p, size_t n) { return append(std::string_view(p, n)); }
  // n bytes to be written at data() after the call; their former contents
  // are not kept beyond the old size.
  char* Resize(size_t n) {
    if (n > capacity_) Grow(n);
    size_ = static_cast<uint32_t>(n);
    return data_;
  }
  // The same for at most sixteen bytes, which every buffer has room for.
  char* ResizeSmall(size_t n) {
    size_ = static_cast<uint32_t>(n);
    return data_;
  }
  void swap(WordText& o) {
    WordText t(std::move(*this));
    *this = std::move(o);
    o = std::move(t);
  }
  // Exchanges the two texts by their buffers, copying no byte: afterwards
  // each may use the other's fixed buffer, so both must live as long as the
  // other (members of one object).
  void SwapBuffers(WordText& o) noexcept {
    // The fields that say where the bytes are, exchanged as one block.
    constexpr size_t n = offsetof(WordText, fixed_);
    char* const x = reinterpret_cast<char*>(this);
    char* const y = reinterpret_cast<char*>(&o);
#if defined(__SSE2__)
    if constexpr (n == 32) {
      const __m128i x0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(x));
      const __m128i x1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(x + 16));
      const __m128i y0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(y));
      const __m128i y1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(y + 16));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(x), y0);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(x + 16), y1);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(y), x0);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(y + 16), x1);
      return;
    }
#endif
    char a[n], b[n];
    std::memcpy(a, x, n);
    std::memcpy(b, y, n);
    std::memcpy(x, b, n);
    std::memcpy(y, a, n);
  }
  WordText(WordText&& o) noexcept { Take(o); }
  ~WordText() { delete[] heap_; }
  WordText& operator=(WordText&& o) noexcept {
    if (this != &o) Take(o);
    return *this;
  }

  friend bool operator==(const WordText& a, std::string_view b) { return a.view() == b; }
  friend bool operator==(const WordText& a, const WordText& b) { return a.view() == b.view(); }
  friend bool operator==(const WordText& a, const char* b) { return a.view() == std::string_view(b); }
  friend bool operator==(const WordText& a, const std::string& b) { return a.view() == std::string_view(b); }

 private:
  // Room for n bytes, the contents kept; returns the heap buffer replaced.
  std::unique_ptr<char[]> Grow(size_t n);
  void Take(WordText& o) noexcept {
    // Bytes in a fixed buffer are copied into this one's.
    if (o.data_ != o.heap_) {
      std::memcpy(slot_, o.data_, o.size_);
      data_ = slot_;
      capacity_ = FixedSize;
      delete[] heap_;
      heap_ = nullptr;
    } else {
      delete[] heap_;
      heap_ = o.heap_;
      o.heap_ = nullptr;
      data_ = heap_;
      capacity_ = o.capacity_;
      o.data_ = o.slot_;
      o.capacity_ = FixedSize;
    }
    size_ = o.size_;
    o.size_ = 0;
  }

  char* data_ = fixed_;
  uint32_t size_ = 0;
  uint32_t capacity_ = FixedSize;
  char* heap_ = nullptr;  // owned
  // The fixed buffer this text has the use of: its own, or another's since
  // SwapBuffers. It holds the bytes unless they are on the heap.
  char* slot_ = fixed_;
  char fixed_[FixedSize] = {};
};

// SwapBuffers moves the fields before the fixed buffer as bytes.
static_assert(std::is_standard_layout_v<WordText>);

std::ostream& operator<<(std::ostream& os, const WordText& w);

}  // namespace quorlin
