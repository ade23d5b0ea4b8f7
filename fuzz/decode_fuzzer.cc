// Fuzz target: arbitrary bytes as input, decoded as DOS text by the program's
// reader and decoder, and by the serial decoder, each checked against a small
// model of the rules written out byte by byte here: a Ctrl-Z ends the input, a
// CR is dropped and the byte after it taken as it is, a line feed ends a record
// and is removed, and a record holds at most 4095 bytes. Every byte the rules
// keep must reach exactly one record, in input order. The same bytes as a
// view of a file must give the same entries, or be given up for reading.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/settings.h"
#include "input/decode_records.h"
#include "input/dos_text.h"
#include "input/input_reader.h"
#include "records/ordering.h"
#include "tests/reference/ordering_oracle.h"

namespace vemra32 {
namespace {

// The records the rules give, as views into `kept` (which the model fills and
// which must outlive them). The model is the oracle, not code under test, so
// it is left out of the coverage.
__attribute__((no_sanitize("coverage"))) std::vector<std::string_view> modelRecords(
    std::string_view raw, std::vector<char>& kept) {
  kept.resize(raw.size());
  std::vector<std::string_view> records;
  std::size_t start = 0;  // of the record being stored, in `kept`
  std::size_t end = 0;
  bool afterCarriageReturn = false;
  for (char byte : raw) {
    if (byte == CtrlZ) break;
    if (byte == '\r' && !afterCarriageReturn) {
      afterCarriageReturn = true;
      continue;
    }
    afterCarriageReturn = false;
    if (byte == '\n') {
      records.emplace_back(kept.data() + start, end - start);
      start = end;
      continue;
    }
    kept[end++] = byte;
    if (end - start == MaxPieceBytes) {
      records.emplace_back(kept.data() + start, end - start);
      start = end;
    }
  }
  if (end != start) records.emplace_back(kept.data() + start, end - start);
  return records;
}

[[noreturn]] void fail(const char* what, std::size_t record) {
  std::fprintf(stderr, "decoding differs from the model: %s (record %zu)\n", what, record);
  std::abort();
}

// The records must be the model's, in order, and must not overlap in the text.
void check(std::string_view text, std::span<const LineRef> lines,
           const std::vector<std::string_view>& expected) {
  if (lines.size() != expected.size()) fail("number of records", lines.size());
  std::uint64_t end = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].offset() < end) fail("records overlap", i);
    end = lines[i].offset() + lines[i].length();
    if (end > text.size()) fail("record beyond the text", i);
    if (lines[i].in(text) != expected[i]) fail("record bytes", i);
  }
}

// Reads `raw` the way the program reads its input: from a descriptor, up to
// the first Ctrl-Z.
void readLikeTheProgram(std::string_view raw, TextStore& store) {
  int fd = memfd_create("decode_fuzzer", MFD_CLOEXEC);
  if (fd < 0) std::abort();
  if (!raw.empty() && write(fd, raw.data(), raw.size()) != static_cast<ssize_t>(raw.size())) {
    std::abort();
  }
  if (lseek(fd, 0, SEEK_SET) != 0 ||
      readUntil(fd, CtrlZ, store, ThreadBudget::forThisProcess()) != 0)
    std::abort();
  close(fd);
}

// The group of an entry made under `settings` that groupsByFirstKeyByte:
// the first key byte, counted from the other end in reverse order.
std::size_t groupOf(const SortEntry& entry, const Settings& settings) {
  auto byte = static_cast<std::size_t>(entry.head >> 56);
  return settings.reverseOrder ? 255 - byte : byte;
}

// The entries of `lines` in the order decodeEntries makes them: in input
// order, or grouped by first key byte where the settings allow it.
std::vector<SortEntry> expectedEntries(std::string_view text, std::span<const LineRef> lines,
                                       const Settings& settings) {
  std::vector<SortEntry> entries;
  for (LineRef line : lines) entries.push_back(entryOf(text, line, settings));
  if (!groupsByFirstKeyByte(settings)) return entries;
  std::stable_sort(entries.begin(), entries.end(), [&](const SortEntry& a, const SortEntry& b) {
    return groupOf(a, settings) < groupOf(b, settings);
  });
  return entries;
}

// Whether a text up to its first Ctrl-Z is plain: a line feed right after
// each of its carriage returns.
__attribute__((no_sanitize("coverage"))) bool modelPlain(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) return false;
  }
  return true;
}

// The first pass over `raw` as a view of a file must give it up, writing
// nothing, where it is not plain before its first Ctrl-Z, and otherwise end
// its text there and make the entries decodeEntries makes.
void checkView(std::string_view raw, const Settings& settings, const DecodedEntries& read) {
  std::string view(raw);
  std::optional<EntryDecoder> viewed =
      EntryDecoder::ofView(view.data(), view.size(), ThreadBudget::forThisProcess(), settings);
  if (view != raw) fail("bytes written to a view", 0);
  const std::string_view text = raw.substr(0, raw.find(CtrlZ));
  if (viewed.has_value() != modelPlain(text)) fail("view given up", 0);
  if (!viewed) return;
  if (viewed->textSize() != text.size()) fail("end of a view's text", viewed->textSize());
  DecodedEntries made = viewed->decode();
  if (made.torn) fail("torn view", 0);
  const RawVector<SortEntry>& entries = made.records.entries;
  if (entries.size() != read.records.entries.size()) fail("number of viewed entries", 0);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const SortEntry& expected = read.records.entries[i];
    if (entries[i].head != expected.head || entries[i].place != expected.place) {
      fail("viewed entry", i);
    }
  }
  if (made.records.groups != read.records.groups) fail("viewed groups", 0);
}

// Entries made while decoding must be those made from the decoded records,
// under settings that find the key in different ways, and grouped ones must
// say where their groups begin.
void checkEntries(std::string_view raw, std::string_view text, std::span<const LineRef> lines) {
  Settings reverse;
  reverse.reverseOrder = 1;
  Settings byField;
  byField.skipFields = 1;
  Settings numeric;
  numeric.numericKeys = 1;
  for (const Settings& settings : {Settings{}, reverse, byField, numeric}) {
    TextStore store;
    readLikeTheProgram(raw, store);
    DecodedEntries made =
        decodeEntries(store.data(), store.size(), ThreadBudget::forThisProcess(), settings);
    if (made.torn) fail("torn entries", 0);
    checkView(raw, settings, made);
    const RawVector<SortEntry>& entries = made.records.entries;
    if (entries.size() != lines.size()) fail("number of entries", entries.size());
    std::vector<SortEntry> expected = expectedEntries(text, lines, settings);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      SortEntry entry = entries[i];
      if (entry.head != expected[i].head || entry.place != expected[i].place) fail("entry", i);
    }
    const std::vector<std::size_t>& groups = made.records.groups;
    if (groups.size() != (groupsByFirstKeyByte(settings) ? 257 : 0)) fail("groups", groups.size());
    if (groups.empty()) continue;
    std::vector<std::size_t> starts(257, 0);
    for (const SortEntry& e : expected) ++starts[groupOf(e, settings) + 1];
    std::partial_sum(starts.begin(), starts.end(), starts.begin());
    for (std::size_t g = 0; g < groups.size(); ++g) {
      if (groups[g] != starts[g]) fail("group start", g);
    }
  }
}

}  // namespace
}  // namespace vemra32

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vemra32;
  std::string_view raw(reinterpret_cast<const char*>(data), size);
  std::vector<char> kept;
  std::vector<std::string_view> expected = modelRecords(raw, kept);

  TextStore store;
  readLikeTheProgram(raw, store);
  DecodedLines decoded = decodeLines(store.data(), store.size(), ThreadBudget::forThisProcess());
  if (decoded.torn) fail("torn lines", 0);
  std::span<const LineRef> lines = decoded.lines;
  check(store.view(), lines, expected);
  checkEntries(raw, store.view(), lines);

  DecodedInput serial = decodeSerially(std::string(raw));
  check(serial.text, serial.lines, expected);
  return 0;
}
