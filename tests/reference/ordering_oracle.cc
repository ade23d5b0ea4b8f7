/*
 * Produces two listings of the same raw bytes and can also judge a listing by itself. One path
 * hands the bytes to sortText; the other decodes them serially into a text and line positions,
 * feeds each record to a RecordTree and walks it. Both write through an unbuffered OutputStream
 * into a string, so a caller can compare them byte for byte. checkPermutation needs no second
 * listing: it asks whether the listed lines are the records that should be there, not whether
 * their order is right.
 */
#include "tests/reference/ordering_oracle.h"

#include <algorithm>
#include <functional>

#include "front/sort_text.h"
#include "input/dos_text.h"
#include "listing/byte_sink.h"
#include "listing/output_stream.h"
#include "tests/reference/record_tree.h"
#include "tests/reference/tree_listing.h"

namespace vemra32 {

namespace {

// Without a Ctrl-Z, find returns npos, which min turns into the full size, so nothing is cut.
void cutAtCtrlZ(std::string& raw) { raw.resize(std::min(raw.find(CtrlZ), raw.size())); }

// The records of decoded `text` in input order, cut on the calling thread.
LineList splitLines(std::string_view text) {
  LineList lines;
  forEachRecord(text, [&lines](std::size_t offset, std::size_t length) {
    lines.emplace_back(offset, static_cast<std::uint32_t>(length));
  });
  return lines;
}

}  // namespace

DecodedInput decodeSerially(std::string raw) {
  cutAtCtrlZ(raw);
  raw.resize(dropCarriageReturns(raw.data(), raw.size()));
  LineList lines = splitLines(raw);
  // The lines hold offsets, not pointers, so they stay right when the text moves into the result.
  return {std::move(raw), std::move(lines)};
}

// The listings are written unbuffered: the bytes do not depend on the
// buffering, and small buffers keep every fuzz run cheap.
std::string listFast(std::string raw, const Settings& settings, ThreadBudget budget) {
  cutAtCtrlZ(raw);
  std::string listing;
  StringSink sink(&listing);
  {
    OutputStream out(sink, Buffering::None);
    sortText(raw.data(), raw.size(), settings, budget, out);
  }
  return listing;
}

std::string listByTree(const DecodedInput& input, const Settings& settings) {
  std::string listing;
  StringSink sink(&listing);
  {
    OutputStream out(sink, Buffering::None);
    RecordTree tree(settings);
    // Input order matters: the first record of a key is the one that later equals chain behind.
    for (LineRef line : input.lines) tree.insertLine(line.in(input.text));
    listRecords(tree.root(), settings, out);
  }
  return listing;
}

std::vector<std::string_view> listedLines(std::string_view listing, const Settings& settings) {
  std::vector<std::string_view> result;
  std::size_t indent = settings.virusList ? 2 : 0;
  while (!listing.empty()) {
    std::size_t end = listing.find("\r\n");
    if (end == std::string_view::npos) end = listing.size();
    // min guards a line shorter than the indent. With virusList, "  ab" CR LF has end 4 and yields
    // "ab"; a final "c" without a line end has end 1 and yields an empty view.
    result.push_back(listing.substr(std::min(indent, end), end - std::min(indent, end)));
    listing.remove_prefix(std::min(end + 2, listing.size()));
  }
  return result;
}

std::string checkPermutation(std::string_view listing, const DecodedInput& input,
                             const Settings& settings) {
  // The lines are compared as multisets of 64-bit hashes: sorting numbers is
  // much cheaper than sorting lines, and a collision that hides a lost or
  // altered line is vanishingly unlikely.
  std::hash<std::string_view> hash;
  std::vector<std::size_t> accepted;
  for (LineRef line : input.lines) {
    std::string_view bytes = line.in(input.text);
    if (!settings.virusList || bytes.find(":\\") == std::string_view::npos) {
      accepted.push_back(hash(bytes));
    }
  }
  std::vector<std::size_t> listed;
  for (std::string_view line : listedLines(listing, settings)) listed.push_back(hash(line));
  // Sorting makes == a multiset comparison and is also what std::includes requires.
  std::sort(accepted.begin(), accepted.end());
  std::sort(listed.begin(), listed.end());
  if (!settings.uniqueOnly) {
    return listed == accepted ? "" : "the listed lines are not the accepted records";
  }
  // includes counts repeats: a line listed twice must have been accepted twice.
  if (!std::includes(accepted.begin(), accepted.end(), listed.begin(), listed.end())) {
    return "a listed line is not among the accepted records";
  }
  // Every listed hash is known to be accepted by now, so a difference here can only mean an empty
  // listing.
  if (listed.empty() != accepted.empty()) return "records were accepted but none is listed";
  return "";
}

std::string describeOptions(const Settings& settings) {
  std::string options;
  auto add = [&options](std::string_view option) {
    if (!options.empty()) options += ' ';
    options += option;
  };
  if (settings.skipFields != 0) add(std::string("+").append(std::to_string(settings.skipFields)));
  if (settings.numericKeys) add("-n");
  if (settings.passwordKeys) add("-p");
  if (settings.reverseOrder) add("-r");
  if (settings.uniqueOnly) add("-u");
  if (settings.virusList) add("-v");
  return options.empty() ? "(none)" : options;
}

}  // namespace vemra32
