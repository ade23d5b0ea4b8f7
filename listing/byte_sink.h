// ByteSink is where an OutputStream's bytes finally go: a file descriptor in
// the program, a string in tests. A sink on a console that takes characters
// rather than bytes (a Windows console) is also handed the names the user
// gave, to show them as characters.
#ifndef VEMRA32_LISTING_BYTE_SINK_H_
#define VEMRA32_LISTING_BYTE_SINK_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace vemra32 {

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // Writes all `size` bytes; returns 0, or the errno of the failed write.
  virtual int write(const char* data, std::size_t size) = 0;
  // True where names are to be shown through showCharacters; elsewhere they
  // go to write() as bytes (os::nameForOutput).
  virtual bool takesCharacters() { return false; }
  // REQUIRES: takesCharacters(). Shows `text`, UTF-8, as characters; returns
  // 0, or the errno of the failed write.
  virtual int showCharacters(std::string_view text) { return write(text.data(), text.size()); }
};

// Writes to a descriptor it does not own, all bytes or an error (os::writeAll).
class FdSink : public ByteSink {
 public:
  explicit FdSink(int fd) : fd_(fd) {}
  int write(const char* data, std::size_t size) override;
  bool takesCharacters() override;
  int showCharacters(std::string_view text) override;

 private:
  int fd_;
};

// Appends to a string it does not own.
class StringSink : public ByteSink {
 public:
  explicit StringSink(std::string* out) : out_(out) {}
  int write(const char* data, std::size_t size) override {
    out_->append(data, size);
    return 0;
  }

 private:
  std::string* out_;
};

}  // namespace vemra32

#endif  // VEMRA32_LISTING_BYTE_SINK_H_
