/*
 * Keeps string and 32-bit number values under backslash-separated key paths, in memory and in one
 * text file laid out as a registry export. Loading turns the file's bytes into UTF-16 lines and
 * fills the single shared store; saving formats the whole store again and replaces the file. A key
 * handle holds just a path and a note of whether it wrote something, so reads and writes look the
 * key up in the store each time. Closing a handle that wrote triggers the save, and a failed save
 * leaves the store marked as changed so that a later one tries again. The store is plain shared
 * state, so calls must not overlap between threads.
 */
#include "platform/registry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <map>
#include <unordered_map>
#include <vector>

#include "platform/code_page.h"
#include "platform/file_system_internal.h"

namespace platform {

namespace {

constexpr std::string_view kHeader = "Windows Registry Editor Version 5.00";

enum class ValueType { String, Dword };

// Only the field that matches the type has meaning: text for String, number for Dword. An empty
// name is the key's default value, written as @ in the file.
struct Value {
  std::u16string name;
  ValueType type = ValueType::String;
  std::u16string text;
  uint32_t number = 0;
};

struct Key {
  std::u16string path;        // as first created
  std::vector<Value> values;  // in the order they were first written
  // Holds positions, not pointers, so it must be rebuilt whenever a value is removed from the
  // middle of the list.
  std::unordered_map<std::u16string, size_t> byName;  // upper-cased name -> index in values
};

struct Store {
  std::filesystem::path file;
  // The sorted order matters: KeyExists finds children by it, and the file is written in it. Map
  // entries also stay where they are when others are added, which the parser relies on while it
  // holds a pointer to the current key.
  std::map<std::u16string, Key> keys;  // by upper-cased path: key paths ignore case
  // Set by changes in memory and cleared once the file holds them.
  bool dirty = false;
  // The file on disk held lines that could not be read (or could not be read at all): the
  // first save keeps a copy of it beside the new one.
  bool keepDamagedCopy = false;
  // A failed save was reported; the next failure is not, until a save succeeds again.
  bool saveFailureShown = false;
};

Store store;

std::u16string KeyIndex(std::u16string_view path) { return UpperCase(path); }

bool HasControlCharacter(std::u16string_view text) {
  for (char16_t c : text) {
    if (c < 0x20 || c == 0x7F) return true;
  }
  return false;
}

// A text the quoted form cannot carry back whole: a line break would end the line, and UTF-8
// has no form for an unpaired surrogate.
bool NeedsHexForm(std::u16string_view text) {
  if (HasControlCharacter(text)) return true;
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    // A high surrogate followed by a low one is a whole character and both are stepped over, as in
    // D83D DE00. Either one alone falls to the next test and forces the hex form.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      return true;
    }
  }
  return false;
}

// Key paths: no empty names, no control characters, no brackets that would end the header line.
bool IsValidKeyPath(std::u16string_view path) {
  if (path.empty() || path.front() == u'\\' || path.back() == u'\\') return false;
  if (path.find(u"\\\\") != std::u16string_view::npos) return false;
  if (path.find(u']') != std::u16string_view::npos) return false;
  return !HasControlCharacter(path);
}

// The pointer goes into key.values, so it holds only until a value is added to or removed from
// that key.
Value* FindValue(Key& key, std::u16string_view name) {
  auto it = key.byName.find(UpperCase(name));
  return it == key.byName.end() ? nullptr : &key.values[it->second];
}

Key* FindKey(std::u16string_view path) {
  auto it = store.keys.find(KeyIndex(path));
  return it == store.keys.end() ? nullptr : &it->second;
}

// A key exists when it was created or when a key below it exists.
bool KeyExists(std::u16string_view path) {
  std::u16string index = KeyIndex(path);
  if (store.keys.count(index) != 0) return true;
  // With the backslash added, "A\B" is not taken to exist merely because "A\BC" does. The first
  // path not below "A\B\" in sort order must start with it if a child exists, so one lookup is
  // enough.
  index += u'\\';
  auto child = store.keys.lower_bound(index);
  return child != store.keys.end() && child->first.compare(0, index.size(), index) == 0;
}

Key& AddKey(std::u16string_view path) {
  // A key that is already there keeps the spelling it was created with and does not mark the store
  // as changed.
  auto [it, added] = store.keys.try_emplace(KeyIndex(path));
  if (added) {
    it->second.path = std::u16string(path);
    store.dirty = true;
  }
  return it->second;
}

// ---------------------------------------------------------------------------------------------
// Reading

// The text of a file: UTF-16 little-endian when it starts with its byte-order mark (as regedit
// writes it), otherwise UTF-8 (with Windows-1252 for bytes that are not).
std::u16string DecodeFile(const std::string& bytes) {
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
      static_cast<unsigned char>(bytes[1]) == 0xFE) {
    std::u16string text;
    text.reserve(bytes.size() / 2);
    // Joins two bytes low first, so 41 00 gives 0x0041. An odd byte at the end is dropped.
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
      text += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                    (static_cast<unsigned char>(bytes[i + 1]) << 8));
    }
    return text;
  }
  std::string_view view = bytes;
  if (view.substr(0, 3) == "\xEF\xBB\xBF") view.remove_prefix(3);
  return NarrowToWide(view);
}

std::vector<std::u16string> SplitLines(std::u16string_view text) {
  std::vector<std::u16string> lines;
  size_t start = 0;
  // A line break at the very end adds no empty last line: "a\r\nb\r\n" gives just "a" and "b". A
  // line may end in LF alone or in CR LF.
  while (start < text.size()) {
    size_t end = text.find(u'\n', start);
    if (end == std::u16string_view::npos) end = text.size();
    std::u16string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == u'\r') line.remove_suffix(1);
    lines.emplace_back(line);
    start = end + 1;
  }
  return lines;
}

// A quoted text starting at text[i] == '"', with \\ and \" unescaped; i moves past the closing
// quote. False when the text is not closed or holds another escape.
bool ParseQuoted(std::u16string_view text, size_t& i, std::u16string& out) {
  if (i >= text.size() || text[i] != u'"') return false;
  out.clear();
  for (++i; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c == u'"') {
      ++i;
      return true;
    }
    if (c == u'\\') {
      // A backslash before anything but a backslash or a quote makes the text unreadable rather
      // than being kept as it stands.
      if (i + 1 >= text.size() || (text[i + 1] != u'\\' && text[i + 1] != u'"')) return false;
      c = text[++i];
    }
    out += c;
  }
  return false;
}

int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

bool ParseDword(std::u16string_view digits, uint32_t& out) {
  // Eight digits of four bits fill the number exactly, so the shift below cannot push digits out.
  // Fewer are accepted: "a" reads as 10, just like "0000000a".
  if (digits.empty() || digits.size() > 8) return false;
  out = 0;
  for (char16_t c : digits) {
    int d = HexDigit(c);
    if (d < 0) return false;
    out = (out << 4) | static_cast<uint32_t>(d);
  }
  return true;
}

// "41,00,42,00,00,00": the bytes of a hex value.
bool ParseHexBytes(std::u16string_view text, std::vector<uint8_t>& bytes) {
  bytes.clear();
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
    // Each byte needs two digits. An empty text gives no bytes and still succeeds, and so does one
    // that ends right after a comma.
    if (i + 1 >= text.size()) return false;
    int high = HexDigit(text[i]);
    int low = HexDigit(text[i + 1]);
    if (high < 0 || low < 0) return false;
    bytes.push_back(static_cast<uint8_t>(high * 16 + low));
    i += 2;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
    if (i < text.size()) {
      if (text[i] != u',') return false;
      ++i;
    }
  }
  return true;
}

// REG_SZ (hex(1)) and REG_DWORD (hex(4)) in their hex forms.
bool ParseHexValue(std::u16string_view data, Value& value) {
  std::vector<uint8_t> bytes;
  if (data.substr(0, 7) == u"hex(1):") {
    // UTF-16 units take two bytes each, so an odd number of bytes is refused.
    if (!ParseHexBytes(data.substr(7), bytes) || bytes.size() % 2 != 0) return false;
    value.type = ValueType::String;
    value.text.clear();
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
      value.text += static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
    }
    // The one NUL that ends the text; a NUL within it is part of it.
    if (!value.text.empty() && value.text.back() == 0) value.text.pop_back();
    return true;
  }
  if (data.substr(0, 7) == u"hex(4):") {
    if (!ParseHexBytes(data.substr(7), bytes) || bytes.size() != 4) return false;
    value.type = ValueType::Dword;
    // The lowest byte comes first: 0a,00,00,00 gives 10. The top byte is widened to unsigned
    // before its shift because 80 or more moved up by 24 bits does not fit a signed int.
    value.number = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (uint32_t(bytes[3]) << 24);
    return true;
  }
  return false;
}

// One value line: "name"="text", "name"=dword:0000000a, or @=... for the default value.
bool ParseValueLine(std::u16string_view line, Value& value) {
  size_t i = 0;
  if (!line.empty() && line[0] == u'@') {
    value.name.clear();
    i = 1;
  } else if (!ParseQuoted(line, i, value.name)) {
    return false;
  }
  if (i >= line.size() || line[i] != u'=') return false;
  std::u16string_view data = line.substr(i + 1);
  if (!data.empty() && data[0] == u'"') {
    size_t j = 0;
    value.type = ValueType::String;
    // The closing quote must be the last character of the line; anything after it makes the line
    // unreadable.
    return ParseQuoted(data, j, value.text) && j == data.size();
  }
  if (data.substr(0, 6) == u"dword:") {
    value.type = ValueType::Dword;
    return ParseDword(data.substr(6), value.number);
  }
  return ParseHexValue(data, value);
}

// Replaces a value in place or appends a new one, so a repeated name keeps its first position and
// spelling and takes the last data and type.
void SetValue(Key& key, Value value) {
  if (Value* existing = FindValue(key, value.name)) {
    value.name = std::move(existing->name);  // the name keeps its first spelling
    *existing = std::move(value);
  } else {
    key.byName.emplace(UpperCase(value.name), key.values.size());
    key.values.push_back(std::move(value));
  }
}

// Reads the lines into the store; returns false when any line had to be skipped.
bool ParseRegistryText(std::u16string_view text) {
  std::vector<std::u16string> lines = SplitLines(text);
  bool clean = true;
  Key* key = nullptr;
  size_t first = 0;
  while (first < lines.size() && lines[first].empty()) ++first;
  // Another first line counts as damage but is not skipped: the loop below still tries it as a key
  // or value line, so a file that has merely lost its header keeps its contents.
  if (first < lines.size() && (WideToNarrow(lines[first]) == kHeader ||
                               lines[first] == u"REGEDIT4")) {
    ++first;
  } else if (first < lines.size()) {
    clean = false;
  }
  for (size_t n = first; n < lines.size(); ++n) {
    std::u16string line = lines[n];
    // A hex value may go on over several lines, each ending in a backslash.
    while (!line.empty() && line.back() == u'\\' && line.find(u"=hex") != std::u16string::npos &&
           n + 1 < lines.size()) {
      line.pop_back();
      std::u16string_view next = lines[++n];
      while (!next.empty() && (next.front() == u' ' || next.front() == u'\t')) next.remove_prefix(1);
      line += next;
    }
    // Blank lines and comments are no damage, but they are not stored either, so the next save
    // writes the file without them.
    if (line.empty() || line[0] == u';') continue;
    if (line[0] == u'[') {
      std::u16string_view path = std::u16string_view(line).substr(1);
      // A header starting with [- stands for deleting a key in this format; it is not carried out
      // here and counts as damage.
      if (path.empty() || path.back() != u']' || path[0] == u'-' ||
          !IsValidKeyPath(path.substr(0, path.size() - 1))) {
        key = nullptr;  // the values under a broken header belong to no key
        clean = false;
        continue;
      }
      key = &AddKey(path.substr(0, path.size() - 1));
      continue;
    }
    Value value;
    // A value line before the first good header has no key to go to and is skipped as damage.
    if (key == nullptr || !ParseValueLine(line, value)) {
      clean = false;
      continue;
    }
    SetValue(*key, std::move(value));
  }
  return clean;
}

// ---------------------------------------------------------------------------------------------
// Writing

std::string Quoted(std::u16string_view text) {
  std::string out = "\"";
  // Escaping byte by byte works on UTF-8, since the bytes of a longer character are all 0x80 or
  // above and cannot look like a quote or a backslash.
  for (char c : WideToNarrow(text)) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  out += '"';
  return out;
}

// Writes forms that ParseValueLine reads back, so the two must change together. A text "A", line
// feed, "B" becomes hex(1):41,00,0a,00,42,00,00,00.
std::string FormatValue(const Value& value) {
  std::string line = value.name.empty() ? "@" : Quoted(value.name);
  line += '=';
  // The longest piece is "dword:" with eight digits and the closing NUL, 15 characters.
  char buffer[16];
  if (value.type == ValueType::Dword) {
    std::snprintf(buffer, sizeof buffer, "dword:%08x", static_cast<unsigned>(value.number));
    line += buffer;
  } else if (NeedsHexForm(value.text)) {
    line += "hex(1):";
    std::u16string units = value.text;
    // ParseHexValue drops exactly one NUL at the end, so one is added here, even when the text
    // itself ends in a NUL.
    units += u'\0';
    for (size_t i = 0; i < units.size(); ++i) {
      std::snprintf(buffer, sizeof buffer, "%s%02x,%02x", i ? "," : "",
                    static_cast<unsigned>(units[i] & 0xFF), static_cast<unsigned>(units[i] >> 8));
      line += buffer;
    }
  } else {
    line += Quoted(value.text);
  }
  return line;
}

// A key without values still gets its header line, which is what makes it exist again after the
// next load.
std::string FormatStore() {
  std::string text(kHeader);
  text += "\r\n";
  for (const auto& [index, key] : store.keys) {
    text += "\r\n[" + WideToNarrow(key.path) + "]\r\n";
    for (const Value& value : key.values) text += FormatValue(value) + "\r\n";
  }
  return text;
}

// Missing is the normal first run and leaves nothing to preserve; TooLarge and Failed mean there
// is a file whose contents must be kept before a save replaces it.
enum class ReadResult { Read, Missing, TooLarge, Failed };

// A registry file larger than this is not a registry this program wrote.
constexpr off_t kLargestRegistryFile = 16 << 20;

ReadResult ReadWholeFile(const std::filesystem::path& file, std::string& bytes) {
  // Without O_NONBLOCK, opening a named pipe would wait for a writer; this way the open returns
  // and the regular-file test below turns it down.
  int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return errno == ENOENT ? ReadResult::Missing : ReadResult::Failed;
  struct stat status {};
  bool ok = fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
  if (ok && status.st_size > kLargestRegistryFile) {
    close(fd);
    return ReadResult::TooLarge;
  }
  char buffer[65536];
  while (ok) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    bytes.append(buffer, static_cast<size_t>(n));
    // The size is checked again while reading because the file may grow after fstat.
    if (bytes.size() > static_cast<size_t>(kLargestRegistryFile)) {
      close(fd);
      return ReadResult::TooLarge;
    }
  }
  close(fd);
  return ok ? ReadResult::Read : ReadResult::Failed;
}

std::u16string FileText(const std::filesystem::path& file) { return NarrowToWide(file.string()); }

RegistryNoticeHandler noticeHandler = nullptr;
std::vector<std::u16string> waitingNotices;

// Problems met before a handler is set, such as during an early load, wait in the list until
// SetRegistryNoticeHandler delivers them.
void ShowRegistryProblem(std::u16string text) {
  if (noticeHandler) {
    noticeHandler(text);
  } else {
    waitingNotices.push_back(std::move(text));
  }
}

// Tells of a failed save once, until a save succeeds again.
bool FailedSave(uint32_t error) {
  if (!store.saveFailureShown) {
    store.saveFailureShown = true;
    ShowRegistryProblem(u"The registry file " + FileText(store.file) +
                        u" could not be saved (error " + NarrowToWide(std::to_string(error)) +
                        u"): changed preferences last only until the program ends.");
  }
  // The false is for SaveRegistry to pass straight on to its caller.
  return false;
}

}  // namespace

void SetRegistryNoticeHandler(RegistryNoticeHandler handler) {
  noticeHandler = handler;
  if (!handler) return;
  // The list is moved out before the handler runs, so a handler that loads a registry or changes
  // the handler does not disturb the loop.
  std::vector<std::u16string> notices = std::move(waitingNotices);
  waitingNotices.clear();
  for (const std::u16string& text : notices) handler(text);
}

void LoadRegistry(const std::filesystem::path& file) {
  waitingNotices.clear();  // they told of the file read before
  store = Store{};
  store.file = file;
  if (file.empty()) return;
  std::string bytes;
  switch (ReadWholeFile(file, bytes)) {
    case ReadResult::Missing: return;
    case ReadResult::TooLarge:
      ShowRegistryProblem(u"The registry file " + FileText(file) +
                          u" is larger than 16 MB and was not read: every preference has its "
                          u"default value.  The file is kept as " + FileText(file) +
                          u".damaged when the preferences are next saved.");
      store.keepDamagedCopy = true;
      return;
    // Nothing is reported here, but the first save still has to copy the file aside before
    // replacing it.
    case ReadResult::Failed: store.keepDamagedCopy = true; return;
    case ReadResult::Read: break;
  }
  bool clean = ParseRegistryText(DecodeFile(bytes));
  store.keepDamagedCopy = !clean;
  // AddKey marked the store as changed while parsing, though the file already holds all that was
  // read. Without this reset, a mere load would lead to a rewrite.
  store.dirty = false;
}

const std::filesystem::path& RegistryFile() { return store.file; }

bool RegistryHasUnsavedChanges() { return store.dirty && !store.file.empty(); }

// Copies a damaged file aside first, then writes the new one, and clears the flags only after the
// write has succeeded. A failure at either step therefore leaves both the changes and the need for
// the copy in place for the next attempt.
bool SaveRegistry() {
  if (!store.dirty) return true;
  if (store.file.empty()) {
    store.dirty = false;  // an in-memory store
    return true;
  }
  if (store.keepDamagedCopy) {
    std::error_code error;
    std::filesystem::path copy = store.file;
    copy += ".damaged";
    if (std::filesystem::exists(store.file, error)) {
      std::filesystem::copy_file(store.file, copy,
                                 std::filesystem::copy_options::overwrite_existing, error);
      // Never overwrite the only copy of what could not be read.
      if (error) return FailedSave(internal::ErrorFromErrno(error.value()));
    }
  }
  std::error_code error;
  if (store.file.has_parent_path()) std::filesystem::create_directories(store.file.parent_path(), error);
  if (!internal::WriteHostFileAtomically(store.file, FormatStore(), 0600)) {
    return FailedSave(LastError());
  }
  store.dirty = false;
  store.keepDamagedCopy = false;
  store.saveFailureShown = false;
  return true;
}

// The source is emptied as Close would leave it, so only the new handle saves what was written.
// The explicit clear is needed because a moved-from string may still hold text.
RegistryKey::RegistryKey(RegistryKey&& other) noexcept
    : path_(std::move(other.path_)), written_(other.written_) {
  other.path_.clear();
  other.written_ = false;
}

RegistryKey& RegistryKey::operator=(RegistryKey&& other) noexcept {
  if (this != &other) {
    // Saves what this handle wrote before its path is replaced. The self-assignment test above
    // keeps the handle from closing itself and losing its path.
    Close();
    path_ = std::move(other.path_);
    written_ = other.written_;
    other.path_.clear();
    other.written_ = false;
  }
  return *this;
}

RegistryKey::~RegistryKey() { Close(); }

// Looks the value up afresh, so it sees what other handles wrote. A missing key, a missing value
// and a value of the other type all give nullopt; numbers are not converted to text.
std::optional<std::u16string> RegistryKey::ReadString(std::u16string_view name) const {
  Key* key = IsOpen() ? FindKey(path_) : nullptr;
  Value* value = key ? FindValue(*key, name) : nullptr;
  if (!value || value->type != ValueType::String) return std::nullopt;
  return value->text;
}

std::optional<uint32_t> RegistryKey::ReadDword(std::u16string_view name) const {
  Key* key = IsOpen() ? FindKey(path_) : nullptr;
  Value* value = key ? FindValue(*key, name) : nullptr;
  if (!value || value->type != ValueType::Dword) return std::nullopt;
  return value->number;
}

// A name with control characters is silently refused because names, unlike texts, have no hex form
// in the file. AddKey creates the key if it existed only through a key below it.
void RegistryKey::WriteString(std::u16string_view name, std::u16string_view text) {
  if (!IsOpen() || HasControlCharacter(name)) return;
  Value value;
  value.name = std::u16string(name);
  value.type = ValueType::String;
  value.text = std::u16string(text);
  SetValue(AddKey(path_), std::move(value));
  store.dirty = true;
  written_ = true;
}

void RegistryKey::WriteDword(std::u16string_view name, uint32_t number) {
  if (!IsOpen() || HasControlCharacter(name)) return;
  Value value;
  value.name = std::u16string(name);
  value.type = ValueType::Dword;
  value.number = number;
  // The whole value is replaced, so writing a number over a string changes its type as well.
  SetValue(AddKey(path_), std::move(value));
  store.dirty = true;
  written_ = true;
}

// Does nothing when the value is absent. The key itself stays, even after its last value has gone.
void RegistryKey::DeleteValue(std::u16string_view name) {
  Key* key = IsOpen() ? FindKey(path_) : nullptr;
  if (!key) return;
  auto found = key->byName.find(UpperCase(name));
  if (found == key->byName.end()) return;
  key->values.erase(key->values.begin() + static_cast<std::ptrdiff_t>(found->second));
  // Values after the removed one move down a place: deleting the first of three turns indexes 1
  // and 2 into 0 and 1, so the lookup table is built again.
  key->byName.clear();
  for (size_t i = 0; i < key->values.size(); ++i) {
    key->byName.emplace(UpperCase(key->values[i].name), i);
  }
  store.dirty = true;
  written_ = true;
}

// The names are copies in first-written order, so a caller may delete values while going through
// them. The default value appears as an empty name.
std::vector<std::u16string> RegistryKey::ValueNames() const {
  std::vector<std::u16string> names;
  if (Key* key = IsOpen() ? FindKey(path_) : nullptr) {
    for (const Value& value : key->values) names.push_back(value.name);
  }
  return names;
}

// The save covers the whole store, including changes made through other handles. Its result is not
// returned; a failure reaches the user through the notice. Closing twice is harmless because the
// path and the flag are cleared.
void RegistryKey::Close() {
  if (IsOpen() && written_) SaveRegistry();
  path_.clear();
  written_ = false;
}

RegistryKey CreateRegistryKey(std::u16string_view path) {
  RegistryKey key;
  if (!IsValidKeyPath(path)) return key;
  // Creating a key marks the store as changed but does not set written_, so closing the handle
  // without writing a value does not itself start a save; the key goes out with the next one.
  AddKey(path);
  key.path_ = std::u16string(path);
  return key;
}

// Never creates a key. A path known only through a key below it opens too; its reads find nothing
// until a first write adds the key itself.
RegistryKey OpenRegistryKey(std::u16string_view path) {
  RegistryKey key;
  if (!IsValidKeyPath(path) || !KeyExists(path)) return key;
  key.path_ = std::u16string(path);
  return key;
}

}  // namespace platform
