/*
 * Prints the tree by an in-order walk that keeps its pending records in a vector instead of on the
 * call stack.
 */
#include "tests/reference/tree_listing.h"

#include <string_view>
#include <vector>

namespace vemra32 {

void listRecords(const SortRecord* root, const Settings& settings, OutputStream& out) {
  const bool reverse = settings.reverseOrder != 0;
  // Reversing swaps the subtrees only; a chain is still written in input order.
  auto before = [reverse](const SortRecord* r) { return reverse ? r->greater : r->less; };
  auto after = [reverse](const SortRecord* r) { return reverse ? r->less : r->greater; };
  std::string_view indent = settings.virusList ? "  " : "";

  // Holds the records whose first side is being walked. With root m, less a and greater z, m and a
  // are pushed, then a is written, then m, then z.
  std::vector<const SortRecord*> pending;
  const SortRecord* node = root;
  while (node != nullptr || !pending.empty()) {
    for (; node != nullptr; node = before(node)) pending.push_back(node);
    node = pending.back();
    pending.pop_back();
    out.writeLine(indent, node->text);
    if (!settings.uniqueOnly) {
      for (const SortRecord* equal = node->nextEqual; equal != nullptr; equal = equal->nextEqual) {
        out.writeLine(indent, equal->text);
      }
    }
    node = after(node);
  }
}

}  // namespace vemra32
