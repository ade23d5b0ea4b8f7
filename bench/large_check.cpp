// Independent check of a large sort: reads the input and the output of a
// whole-line byte-order sort and verifies that the output has as many lines,
// the same multiset of lines (order-free sums of 64-bit line hashes) and is
// in ascending unsigned byte order. Output lines may end in CR LF, input
// lines in LF. Written apart from vemra32's code on purpose.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

struct Summary {
  std::uint64_t lines = 0;
  std::uint64_t hashSum = 0;
  std::uint64_t hashXor = 0;
  std::uint64_t outOfOrder = 0;
};

std::uint64_t hashLine(const std::string& line) {
  std::uint64_t hash = 1469598103934665603ull;
  for (unsigned char byte : line) hash = (hash ^ byte) * 1099511628211ull;
  hash ^= hash >> 31;
  hash *= 0x9e3779b97f4a7c15ull;
  return hash ^ (hash >> 29);
}

bool summarize(const char* path, bool dropCr, Summary& summary) {
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return false;
  static char buffer[1 << 20];
  std::setvbuf(file, nullptr, _IOFBF, 1 << 22);
  std::string line, previous;
  bool havePrevious = false;
  auto finish = [&] {
    if (dropCr && !line.empty() && line.back() == '\r') line.pop_back();
    ++summary.lines;
    std::uint64_t hash = hashLine(line);
    summary.hashSum += hash;
    summary.hashXor ^= hash;
    if (havePrevious && line < previous) ++summary.outOfOrder;  // unsigned byte order
    previous.swap(line);
    havePrevious = true;
    line.clear();
  };
  std::size_t got;
  bool pending = false;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    const char* at = buffer;
    const char* end = buffer + got;
    while (at < end) {
      const char* newline = static_cast<const char*>(std::memchr(at, '\n', end - at));
      if (newline == nullptr) {
        line.append(at, end);
        pending = true;
        break;
      }
      line.append(at, newline);
      finish();
      pending = false;
      at = newline + 1;
    }
  }
  if (pending && !line.empty()) finish();
  std::fclose(file);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s INPUT OUTPUT\n", argv[0]);
    return 2;
  }
  Summary input, output;
  if (!summarize(argv[1], false, input) || !summarize(argv[2], true, output)) {
    std::perror("open");
    return 2;
  }
  bool ok = input.lines == output.lines && input.hashSum == output.hashSum &&
            input.hashXor == output.hashXor && output.outOfOrder == 0;
  std::printf("lines: input %llu, output %llu\n", (unsigned long long)input.lines,
              (unsigned long long)output.lines);
  std::printf("line multiset checksum: input %016llx/%016llx, output %016llx/%016llx\n",
              (unsigned long long)input.hashSum, (unsigned long long)input.hashXor,
              (unsigned long long)output.hashSum, (unsigned long long)output.hashXor);
  std::printf("neighbour pairs out of order: %llu\n", (unsigned long long)output.outOfOrder);
  std::printf("%s\n", ok ? "CHECK OK" : "CHECK FAILED");
  return ok ? 0 : 1;
}
