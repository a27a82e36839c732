// A small JSON writer for the runner's trace and state files: keys in the
// order written, floats with enough digits to read back exactly.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

class JsonWriter {
 public:
  JsonWriter& BeginObject() { return Open('{'); }
  JsonWriter& EndObject() { return Close('}'); }
  JsonWriter& BeginArray() { return Open('['); }
  JsonWriter& EndArray() { return Close(']'); }

  JsonWriter& Key(std::string_view key) {
    Separate();
    String(key);
    out_ += ':';
    afterKey_ = true;
    return *this;
  }

  JsonWriter& Value(std::int64_t value) {
    Separate();
    out_ += std::to_string(value);
    return *this;
  }
  JsonWriter& Value(int value) { return Value(static_cast<std::int64_t>(value)); }
  JsonWriter& Value(bool value) {
    Separate();
    out_ += value ? "true" : "false";
    return *this;
  }
  JsonWriter& Value(float value) { return Real(value, "%.9g"); }
  JsonWriter& Value(double value) { return Real(value, "%.17g"); }
  JsonWriter& Value(std::string_view text) {
    Separate();
    String(text);
    return *this;
  }
  JsonWriter& Value(const char* text) { return Value(std::string_view(text)); }
  // A fixed-size text field of a record: up to its first zero byte and never
  // past its end; bytes from 0x80 up are written as \u00XX so the JSON stays valid.
  JsonWriter& FieldText(const char* field, size_t size) {
    Separate();
    std::string text;
    for (size_t i = 0; i < size && field[i] != 0; ++i) text += field[i];
    String(text, true);
    return *this;
  }

  template <typename T>
  JsonWriter& Field(std::string_view key, T value) {
    return Key(key).Value(value);
  }

  const std::string& Text() const { return out_; }

 private:
  JsonWriter& Open(char bracket) {
    Separate();
    out_ += bracket;
    first_ = true;
    return *this;
  }
  JsonWriter& Close(char bracket) {
    out_ += bracket;
    first_ = false;
    return *this;
  }
  void Separate() {
    if (afterKey_) {
      afterKey_ = false;
      return;
    }
    if (!first_ && !out_.empty()) out_ += ',';
    first_ = false;
  }
  template <typename T>
  JsonWriter& Real(T value, const char* format) {
    Separate();
    if (!std::isfinite(value)) {
      out_ += "null";
      return *this;
    }
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, format, static_cast<double>(value));
    out_ += buffer;
    return *this;
  }
  void String(std::string_view text, bool escapeHigh = false) {
    out_ += '"';
    for (char c : text) {
      const auto byte = static_cast<unsigned char>(c);
      if (c == '"' || c == '\\') {
        out_ += '\\';
        out_ += c;
      } else if (byte < 0x20 || (escapeHigh && byte >= 0x80)) {
        char escape[8];
        std::snprintf(escape, sizeof escape, "\\u%04x", byte);
        out_ += escape;
      } else {
        out_ += c;
      }
    }
    out_ += '"';
  }

  std::string out_;
  bool first_ = true;
  bool afterKey_ = false;
};
